#include "display/x11/X11Input.h"

#include "display/KeyboardMap.h"
#include "display/x11/X11Keymap.h"
#include "display/x11/X11Stacking.h"

namespace BPrivate {

X11Input::X11Input(X11Keymap& keymap, X11Stacking& stacking,
	Listener* listener) :
	fKeymap(keymap),
	fStacking(stacking),
	fListener(listener)
{
}


void
X11Input::HandleButton(const xcb_button_press_event_t* event)
{
	bool down = (event->response_type & 0x7f) == XCB_BUTTON_PRESS;
	uint32 button = X11Keymap::Button(event->detail);
	if (button == 0)
		return;
	// The state is the one before the event.
	uint32 before = X11Keymap::Buttons(event->state);
	uint32 buttons = down ? before | button : before & ~button;

	DisplayInputEvent input;
	input.kind = down ? DisplayInputEvent::BUTTON_DOWN
					  : DisplayInputEvent::BUTTON_UP;
	if (down) {
		fListener->UserPressed(fListener->IdFor(event->event), event->event,
			event->time);
	}
	input.hasScreenWhere = true;
	input.screenWhere = BPoint(event->root_x, event->root_y);
	input.buttons = buttons;
	input.modifiers = KeyboardMap::Modifiers(event->state);
	// A first press goes to the window clicked; everything after it, to
	// the window pressed until the last release.
	Route(input, down && before == 0, event->event, event->event_x,
		event->event_y);
	PostPointer(input, event->time);
}


void
X11Input::HandleMotion(const xcb_motion_notify_event_t* event)
{
	PointerMoved(event->event, false, event->root_x, event->root_y,
		event->event_x, event->event_y, event->state, event->time);
}


// Those of grabs (a window manager taking a click to raise) leave the
// pointer where it was.
void
X11Input::HandleCrossing(const xcb_enter_notify_event_t* event)
{
	if (event->mode != XCB_NOTIFY_MODE_NORMAL)
		return;
	bool left = (event->response_type & 0x7f) == XCB_LEAVE_NOTIFY;
	PointerMoved(event->event, left, event->root_x, event->root_y,
		event->event_x, event->event_y, event->state, event->time);
}


// With no button held the server sends pointer events to the window under
// the pointer, and a pointer that left it is over none of ours.
void
X11Input::PointerMoved(xcb_window_t window, bool left, int16 rootX, int16 rootY,
	int16 eventX, int16 eventY, uint16 state, xcb_timestamp_t time)
{
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::POINTER_MOVED;
	input.hasScreenWhere = true;
	input.screenWhere = BPoint(rootX, rootY);
	input.buttons = X11Keymap::Buttons(state);
	input.modifiers = KeyboardMap::Modifiers(state);
	if (left && input.buttons == 0)
		input.windowId = -1;
	else
		Route(input, input.buttons == 0, window, eventX, eventY);
	PostPointer(input, time);
}


void
X11Input::Route(DisplayInputEvent& input, bool routedByServer,
	xcb_window_t eventWindow, int16 eventX, int16 eventY)
{
	if (routedByServer) {
		input.windowId = fListener->IdFor(eventWindow);
		input.where = BPoint(eventX, eventY);
		return;
	}
	input.windowId = fStacking.WindowAt(input.screenWhere, &input.where);
}


void
X11Input::PostPointer(DisplayInputEvent& input, xcb_timestamp_t time)
{
	fListener->PointerAt(input.screenWhere, input.buttons, time);
	fListener->PostInput(input);
}


void
X11Input::HandleKey(const xcb_key_press_event_t* event)
{
	bool down = (event->response_type & 0x7f) == XCB_KEY_PRESS;
	char bytes[5];
	xcb_keysym_t keysym = fKeymap.Keysym(event->detail, event->state);
	if (!KeyboardMap::KeysymBytes(keysym, bytes))
		return;

	if (down)
		fListener->UserTyped(event->event, event->time);
	DisplayInputEvent input;
	input.kind = down ? DisplayInputEvent::KEY_DOWN : DisplayInputEvent::KEY_UP;
	// The X focus stays on the window a menu is for: while one is open,
	// the screen's focus (the menu) takes the key.
	input.windowId = fListener->MenuShown() ? -1
											: fListener->IdFor(event->event);
	input.modifiers = KeyboardMap::Modifiers(event->state);
	input.buttons = X11Keymap::Buttons(event->state);
	input.bytes = bytes;
	input.key = event->detail;
	// Server times are milliseconds of an unrelated clock: the screen's own
	// clock serves better (when stays 0).
	fListener->PostInput(input);
}

} // namespace BPrivate
