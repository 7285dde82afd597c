#include <PopUpMenu.h>

#include <Errors.h>
#include <MenuItem.h>
#include <Message.h>
#include <Window.h>


#include "display/Desktop.h"
#include "interface/ViewData.h"
#include "support/ConditionVariable.h"

using BPrivate::ConditionVariable;
using BPrivate::Mutex;
using BPrivate::MutexLocker;

namespace {

const uint32 kMenuDone = 'PUdn';

} // namespace


struct BPopUpMenu::State {
	Mutex lock;
	ConditionVariable changed;
	// Set before the menu is shown, fixed from then on.
	bool deliver = false;
	bool async = false;
	bool autoDestruct = false;
	bool chosen = false; // an answer is on its way
	bool done = false; // the caller may go on
	BMenuItem* item GUARDED_BY(lock) = NULL;
};


namespace {

// The window a pop-up menu is shown in, for as long as it is shown.
class MenuWindow : public BWindow {
public:
	MenuWindow(BRect frame, BPopUpMenu* menu,
		std::shared_ptr<BPopUpMenu::State> state) :
		BWindow(frame, "menu", B_NO_BORDER_WINDOW_LOOK,
			(window_feel)BPrivate::kMenuWindowFeel,
			B_NOT_MOVABLE | B_NOT_CLOSABLE | B_NOT_RESIZABLE | B_NOT_ZOOMABLE
				| B_ASYNCHRONOUS_CONTROLS | B_WILL_ACCEPT_FIRST_CLICK),
		fMenu(menu),
		fState(state),
		fWasActive(false)
	{
	}

	~MenuWindow() override
	{
		// The caller's menu is not ours to delete, unless it said so.
		_Release();
		_Finish();
	}

	void DispatchMessage(BMessage* message, BHandler* handler) override
	{
		if (!_PassedOn(message))
			BWindow::DispatchMessage(message, handler);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kMenuDone) {
			// Here, outside the menu's own hooks, it can be taken away.
			_Release();
			_Finish();
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		BWindow::MessageReceived(message);
	}

	void WindowActivated(bool active) override
	{
		// Losing the focus it once had backs out, as a press elsewhere would.
		if (active)
			fWasActive = true;
		else if (fWasActive)
			Answer(NULL);
		BWindow::WindowActivated(active);
	}

	bool QuitRequested() override { return true; }

	// On this window's thread.
	void Answer(BMenuItem* item)
	{
		{
			MutexLocker guard(fState->lock);
			if (fState->chosen)
				return;
			fState->chosen = true;
			fState->item = item;
		}
		// Off the screen at once: a press that comes now is for what lies
		// below, not for a menu that only waits to go.
		Hide();
		PostMessage(kMenuDone);
	}

private:
	// A press (and its release) the screen sent before it saw the menu
	// hidden goes back to it, for the window below.
	bool _PassedOn(BMessage* message)
	{
		if (message == NULL
			|| (message->what != B_MOUSE_DOWN && message->what != B_MOUSE_UP))
			return false;
		{
			MutexLocker guard(fState->lock);
			if (!fState->chosen)
				return false;
		}
		BWindow::Data* data = BPrivate::WindowPrivate::DataOf(this);
		if (data->desktop != NULL && data->screenId >= 0)
			data->desktop->PassOn(data->screenId, *message);
		return true;
	}

	void _Release()
	{
		if (fMenu == NULL)
			return;
		if (!fState->async || !fState->autoDestruct) {
			if (fMenu->Window() == this)
				fMenu->RemoveSelf();
		}
		fMenu = NULL;
	}

	void _Finish()
	{
		MutexLocker guard(fState->lock);
		if (fState->done)
			return;
		fState->done = true;
		fState->changed.NotifyAll();
	}

	BPopUpMenu* fMenu;
	std::shared_ptr<BPopUpMenu::State> fState;
	bool fWasActive;
};

} // namespace


BPopUpMenu::BPopUpMenu(const char* name, bool radioMode, bool labelFromMarked,
	menu_layout layout) :
	BMenu(name, layout),
	fAutoDestruct(false)
{
	SetRadioMode(radioMode);
	SetLabelFromMarked(labelFromMarked);
}


BPopUpMenu::~BPopUpMenu()
{
}


BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway, bool async)
{
	return Go(where, deliversMessage, openAnyway, BRect(), async);
}


BMenuItem*
BPopUpMenu::Go(BPoint where, bool deliversMessage, bool openAnyway,
	BRect clickToOpen, bool async)
{
	if (Window() != NULL || CountItems() == 0)
		return NULL;

	std::shared_ptr<State> state = std::make_shared<State>();
	state->deliver = deliversMessage || async;
	state->async = async;
	state->autoDestruct = fAutoDestruct;
	fState = state;

	float width, height;
	GetPreferredSize(&width, &height);
	MoveTo(0, 0);
	ResizeTo(width, height);
	BRect frame = _PlaceOnScreen(where, width, height);
	MenuWindow* window = new MenuWindow(frame, this, state);
	window->AddChild(this);
	window->Show();
	if (async)
		return NULL;

	// The menu is the window's until it says it is done.
	MutexLocker guard(state->lock);
	state->changed.Wait(guard,
		[&]() REQUIRES(state->lock) { return state->done; });
	return state->item;
}


// Below and right of the point, unless that leaves the screen: then above
// it, or left of it, and never off the screen's left or top.
BRect
BPopUpMenu::_PlaceOnScreen(BPoint where, float width, float height)
{
	BRect frame(where.x, where.y, where.x + width, where.y + height);
	BPrivate::Desktop* desktop = BPrivate::Desktop::Get();
	if (desktop == NULL)
		return frame;
	BRect screen = desktop->Frame();
	if (!screen.IsValid())
		return frame;
	if (frame.right > screen.right)
		frame.OffsetBy(-(width + 1), 0);
	if (frame.bottom > screen.bottom)
		frame.OffsetBy(0, -(height + 1));
	if (frame.left < screen.left)
		frame.OffsetBy(screen.left - frame.left, 0);
	if (frame.top < screen.top)
		frame.OffsetBy(0, screen.top - frame.top);
	return frame;
}


void
BPopUpMenu::SetAsyncAutoDestruct(bool on)
{
	fAutoDestruct = on;
}


bool
BPopUpMenu::AsyncAutoDestruct() const
{
	return fAutoDestruct;
}


void
BPopUpMenu::AttachedToWindow()
{
	// Keys (Escape, arrows, Enter) come to the menu.
	MakeFocus(true);
}


void
BPopUpMenu::WindowActivated(bool active)
{
}


void
BPopUpMenu::_Chosen(BMenuItem* item)
{
	_Highlight(-1);
	std::shared_ptr<State> state = fState;
	MenuWindow* window = dynamic_cast<MenuWindow*>(Window());
	if (!state || window == NULL)
		return;
	if (item != NULL) {
		if (state->deliver)
			BMenu::_Chosen(item);
		else
			_MarkChosen(item);
	}
	window->Answer(item);
}
