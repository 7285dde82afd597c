#ifndef _X11_INPUT_H
#define _X11_INPUT_H

#include "display/DisplayBackend.h"

#include <xcb/xcb.h>

namespace BPrivate {

class X11Keymap;
class X11Stacking;

// The server's pointer and key events as the screen's input: each for the
// window under the pointer with the point in it (the server's own word
// where it delivered the event there; with a button held, where the
// stacking finds the pointer), the root position beside it, keys through
// the keymap. On the event thread; all it learns goes to its listener, in
// device pixels.
class X11Input {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// The window of ours that is the server's window; -1 for none.
		virtual int32 IdFor(xcb_window_t window) = 0;
		// One of our pop-up menus is on the screen.
		virtual bool MenuShown() = 0;
		// The user pressed a button over window (one of ours: id) or typed
		// in it, at time.
		virtual void UserPressed(int32 id, xcb_window_t window,
			xcb_timestamp_t time)
			= 0;
		virtual void UserTyped(xcb_window_t window, xcb_timestamp_t time) = 0;
		// The pointer is at where on the root with buttons held.
		virtual void PointerAt(BPoint where, uint32 buttons,
			xcb_timestamp_t time)
			= 0;
		virtual void PostInput(DisplayInputEvent input) = 0;
	};

	X11Input(X11Keymap& keymap, X11Stacking& stacking, Listener* listener);

	void HandleButton(const xcb_button_press_event_t* event);
	void HandleMotion(const xcb_motion_notify_event_t* event);
	// Crossings tell where the pointer is as it comes from, or goes to, a
	// window of another program.
	void HandleCrossing(const xcb_enter_notify_event_t* event);
	void HandleKey(const xcb_key_press_event_t* event);

private:
	void PointerMoved(xcb_window_t window, bool left, int16 rootX, int16 rootY,
		int16 eventX, int16 eventY, uint16 state, xcb_timestamp_t time);
	// Which window of ours the pointer is over, and where in it: over
	// eventWindow at (eventX, eventY) when the server delivered the event
	// there for being under the pointer (routedByServer), else the stacking
	// finds it (a held button sends everything to the window pressed).
	void Route(DisplayInputEvent& input, bool routedByServer,
		xcb_window_t eventWindow, int16 eventX, int16 eventY);
	void PostPointer(DisplayInputEvent& input, xcb_timestamp_t time);

	X11Keymap& fKeymap;
	X11Stacking& fStacking;
	Listener* fListener;
};

} // namespace BPrivate

#endif
