/*
 * Paints the hint on an empty shelf and runs the pop-up menu. A secondary press builds the menu
 * and returns; the choice comes back later through MessageReceived(), which toggles the handles
 * itself and passes the mode switch and quitting on to the window. The window sets the shelf
 * pointer and clears it before deleting the shelf, so drawing has to allow for none.
 */
#include "ShelfView.h"

#include "ShelfWindow.h"

#include <Application.h>
#include <Dragger.h>
#include <Font.h>
#include <MenuItem.h>
#include <Message.h>
#include <PopUpMenu.h>
#include <Shelf.h>
#include <Window.h>

#include <cmath>

namespace {

const uint32 kMsgToggleHandles = 'shTH';
const uint32 kMsgQuit = 'shQT';

} // namespace

const char* ShelfView::kEmptyHint = "Drop a view's handle here";

ShelfView::ShelfView(BRect frame, rgb_color background, bool desktop) :
	BView(frame, "shelf container", B_FOLLOW_ALL, B_WILL_DRAW),
	fShelf(NULL),
	fDesktop(desktop)
{
	SetViewColor(background);
}

void
ShelfView::Draw(BRect updateRect)
{
	if (fShelf == NULL || fShelf->CountReplicants() > 0)
		return;
	// Grey on light, light on dark: readable, but not louder than the views.
	rgb_color background = ViewColor();
	// Dark means an average channel below 128: 51, 102, 152 sum to 305, under 384, so the hint is
	// light; white sums to 765 and gets the darker grey.
	bool dark = background.red + background.green + background.blue < 3 * 128;
	SetHighColor(dark ? make_color(210, 210, 210) : make_color(130, 130, 130));
	font_height height;
	GetFontHeight(&height);
	BRect bounds = Bounds();
	float x = floorf((bounds.Width() - StringWidth(kEmptyHint)) / 2);
	// The baseline that centres the text: with height 300, ascent 12 and descent 4 it is 154, so
	// the text spans 142 to 158.
	float y = floorf((bounds.Height() + height.ascent - height.descent) / 2);
	DrawString(kEmptyHint, BPoint(fmaxf(x, 4), y));
}

void
ShelfView::MouseDown(BPoint where)
{
	// Without a current message or a buttons field the press counts as primary, and no menu opens.
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (BMessage* current = Window()->CurrentMessage())
		buttons = current->GetInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) == 0)
		return;
	// Asynchronous: the window goes on drawing, the choice comes back here.
	BPopUpMenu* menu = new BPopUpMenu("Shelf", false, false);
	menu->AddItem(new BMenuItem(BDragger::AreDraggersDrawn() ? "Hide handles"
															 : "Show handles",
		new BMessage(kMsgToggleHandles)));
	menu->AddItem(
		new BMenuItem(fDesktop ? "Show in a window" : "Show as the desktop",
			new BMessage(ShelfWindow::kMsgSwitchMode)));
	menu->AddItem(new BMenuItem("Quit", new BMessage(kMsgQuit)));
	menu->SetTargetForItems(BMessenger(this));
	menu->SetAsyncAutoDestruct(true);
	menu->Go(ConvertToScreen(where), true, true, true);
}

void
ShelfView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgToggleHandles:
			// Asked again rather than taken from the menu's label, as the setting may have changed
			// while the menu was open.
			if (BDragger::AreDraggersDrawn())
				BDragger::HideAllDraggers();
			else
				BDragger::ShowAllDraggers();
			break;
		case ShelfWindow::kMsgSwitchMode:
			Window()->PostMessage(message);
			break;
		case kMsgQuit:
			// As the window's close button: the window saves, then the
			// application ends.
			Window()->PostMessage(B_QUIT_REQUESTED);
			break;
		default:
			BView::MessageReceived(message);
	}
}
