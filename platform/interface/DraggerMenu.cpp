#include "interface/DraggerMenu.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <string>
#include <vector>

namespace BPrivate {

namespace {

const float kItemHeight = 16;
const float kMenuWidth = 120;

struct MenuItem {
	const char* label;
	uint32 what;
};

class MenuView : public BView {
public:
	MenuView(BRect frame, const BMessenger& dragger, std::vector<MenuItem> items)
		:
		BView(frame, "menu", B_FOLLOW_ALL, B_WILL_DRAW),
		fDragger(dragger),
		fItems(items)
	{
		SetViewColor(make_color(240, 240, 240));
	}

	void AttachedToWindow() override
	{
		MakeFocus(true);
	}

	void Draw(BRect update) override
	{
		SetHighColor(make_color(96, 96, 96));
		StrokeRect(Bounds());
		SetHighColor(make_color(0, 0, 0));
		for (size_t i = 0; i < fItems.size(); i++)
			DrawString(fItems[i].label, BPoint(6, i * kItemHeight + 12));
	}

	void MouseUp(BPoint where) override
	{
		int32 index = (int32)(where.y / kItemHeight);
		if (Bounds().Contains(where) && index >= 0 && index < (int32)fItems.size())
			fDragger.SendMessage(fItems[index].what);
		Window()->PostMessage(B_QUIT_REQUESTED);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		if (numBytes == 1 && bytes[0] == B_ESCAPE)
			Window()->PostMessage(B_QUIT_REQUESTED);
	}

private:
	BMessenger fDragger;
	std::vector<MenuItem> fItems;
};

class MenuWindow : public BWindow {
public:
	MenuWindow(BRect frame)
		:
		BWindow(frame, "Replicant", B_BORDERED_WINDOW_LOOK,
			B_FLOATING_ALL_WINDOW_FEEL, B_NOT_MOVABLE | B_NOT_RESIZABLE
				| B_NOT_CLOSABLE | B_NOT_ZOOMABLE | B_NOT_MINIMIZABLE
				| B_WILL_ACCEPT_FIRST_CLICK)
	{
	}

	void WindowActivated(bool active) override
	{
		if (!active)
			PostMessage(B_QUIT_REQUESTED);
	}
};

} // namespace

void DraggerMenu::Show(const BMessenger& dragger, BPoint screenWhere,
	bool inShelf)
{
	std::vector<MenuItem> items = {{"About", kMsgDraggerAbout}};
	if (inShelf)
		items.push_back({"Remove replicant", kMsgDraggerRemove});
	BRect frame(screenWhere.x, screenWhere.y, screenWhere.x + kMenuWidth - 1,
		screenWhere.y + items.size() * kItemHeight - 1);
	MenuWindow* window = new MenuWindow(frame);
	window->AddChild(new MenuView(window->Bounds(), dragger, items));
	window->Show();
}

} // namespace BPrivate
