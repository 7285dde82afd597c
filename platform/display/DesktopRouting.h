#ifndef _DESKTOP_ROUTING_H
#define _DESKTOP_ROUTING_H

// Where the screen's pointer and keyboard go among its windows: the focus
// window (keys go there; a window is told as it gains or loses it), the
// clicks a press counts, a press a window gave back, and the pointer's
// messages as each window sees them.

#include <Point.h>
#include <SupportDefs.h>

#include "display/DesktopWindowList.h"

class BMessage;

namespace BPrivate {

// Used under the screen's lock (Desktop::fLock).
class DesktopRouting {
public:
	explicit DesktopRouting(DesktopWindowList& windows);

	int32 Focus() const { return fFocus; }
	void SetFocus(int32 id);
	// Window id goes: the front-most shown window left takes the focus if
	// it had it. A window hidden is told it lost it; one removed is not.
	void FocusLeaves(int32 id, bool removed);
	// A press gives its window the focus and, if raise (the device does not
	// stack windows itself), brings it to the front; a window that avoids
	// the focus takes neither.
	void Pressed(int32 id, bool raise);

	// The clicks a press of the buttons pressed at when and where (on the
	// screen) counts: one more than the press before it if that was of the
	// same buttons, close in time and place, else 1.
	int32 CountClicks(bigtime_t when, BPoint where, uint32 pressed);

	// A window that will not use a press or release it was sent gives it
	// back: the press goes to the window under the pointer without it,
	// which holds the press from then on (grabWindow, if fromId held it),
	// and the release follows the press.
	void PassOn(int32 fromId, BMessage& pointer, int32* grabWindow);
	// Forgets what concerned window id, once it has gone.
	void WindowGone(int32 id);

	// B_MOUSE_DOWN, B_MOUSE_UP or B_MOUSE_MOVED to windowId for the event
	// (its screenWhere set), with the buttons and modifiers held and drag,
	// the drag's message, or NULL.
	void SendPointer(uint32 what, int32 windowId,
		const DisplayInputEvent& event, uint32 buttons, uint32 modifiers,
		int32 clicks, const BMessage* drag);

private:
	uint32 _MotionKey(const DesktopWindow& window, BPoint where, uint32 buttons,
		bool drag) const;

	DesktopWindowList& fWindows;
	int32 fFocus = -1;

	bigtime_t fLastPressTime = 0;
	BPoint fLastPressPoint;
	uint32 fLastPressButtons = 0;
	int32 fClicks = 0;
	// The last press passed on: from the window that gave it back to the
	// one that took it.
	int32 fPassedFrom = -1;
	int32 fPassedTo = -1;
};

} // namespace BPrivate

#endif
