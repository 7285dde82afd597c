#ifndef _WINDOW_INPUT_H
#define _WINDOW_INPUT_H

// Where a window's pointer, keys and drops go, and what that routing keeps
// between two events: the focus, the view that masked the press, the last
// view under the pointer, the buttons held. Runs on the window's thread.

#include <Point.h>
#include <SupportDefs.h>

class BMessage;
class BView;
class BWindow;

namespace BPrivate {

class WindowInput {
public:
	explicit WindowInput(BWindow* window);

	void MouseDown(BMessage* message);
	void MouseUp(BMessage* message);
	void MouseMoved(BMessage* message);
	void KeyDown(BMessage* message);
	void KeyUp(BMessage* message);
	// A kMsgDrop carrier: its message goes to the view under the drop.
	void Drop(BMessage* carrier);

	BView* Focus() const { return fFocus; }
	// Makes view the focus; returns the view that had it.
	BView* SetFocus(BView* view);
	// Ends view's focus, if it has it.
	void ClearFocus(BView* view);

	// Gives the rest of the press to view (a mouse event mask); false when
	// no button is held.
	bool Capture(BView* view, uint32 options);

	// The pointer at the last event, in window coordinates.
	BPoint LastWhere() const { return fLastWhere; }
	// Where the press that is held began, in window coordinates; the last
	// event's point when no button is held. A drag takes hold of what lies
	// there, however far the pointer has moved before it starts.
	BPoint PressWhere() const
	{
		return fButtons != 0 ? fPressWhere : fLastWhere;
	}

	// The subtree of root leaves the window: nothing here may name it.
	void Forget(const BView* root);

private:
	// Notes the event's point and buttons; false when it has no point.
	bool _Track(const BMessage* message, int32 defaultButtons, BPoint* where);
	BView* _PressTarget(BPoint where) const;
	// Puts where in view's coordinates into message, as the hooks expect.
	BPoint _Localize(BView* view, BMessage* message, BPoint where);
	void _MoveOver(BView* view, BPoint where, const BMessage* drag);
	void _MoveCaptured(BView* view, BView* old, BPoint where,
		const BMessage* drag);

	BWindow* fWindow;
	BView* fFocus;
	BView* fLastMouseView; // deepest view under the pointer
	BView* fCapture; // the view that masked this press
	uint32 fCaptureOptions;
	bool fCaptureInside;
	BPoint fLastWhere;
	BPoint fPressWhere;
	uint32 fButtons;
};

} // namespace BPrivate

#endif
