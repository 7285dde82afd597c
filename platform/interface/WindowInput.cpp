#include "interface/WindowInput.h"

#include <Message.h>
#include <View.h>
#include <Window.h>

#include "app/MessagePrivate.h"
#include "interface/ViewData.h"
#include "interface/WindowShortcuts.h"

#include <cstring>

namespace BPrivate {

namespace {

// With an origin of (10, 20), window point (15, 50) becomes (5, 30).
BPoint
to_view(const BView* view, BPoint windowPoint)
{
	return windowPoint - ViewPrivate::OriginInWindow(view);
}

} // namespace

WindowInput::WindowInput(BWindow* window) :
	fWindow(window),
	fFocus(NULL),
	fLastMouseView(NULL),
	fCapture(NULL),
	fCaptureOptions(0),
	fCaptureInside(false),
	fButtons(0)
{
}

// #pragma mark - pointer

void
WindowInput::MouseDown(BMessage* message)
{
	BPoint where;
	if (!_Track(message, B_PRIMARY_MOUSE_BUTTON, &where))
		return;
	fPressWhere = where;
	fCapture = NULL;
	if (BView* view = _PressTarget(where))
		view->MouseDown(_Localize(view, message, where));
}

void
WindowInput::MouseUp(BMessage* message)
{
	BPoint where;
	if (!_Track(message, 0, &where))
		return;
	// Picked before the capture ends, so that the masked view gets its release even when the
	// pointer is elsewhere.
	BView* view = _PressTarget(where);
	if (fButtons == 0)
		fCapture = NULL;
	if (view != NULL)
		view->MouseUp(_Localize(view, message, where));
}

void
WindowInput::MouseMoved(BMessage* message)
{
	BPoint where;
	if (!_Track(message, 0, &where))
		return;
	BMessage dragStorage;
	const BMessage* drag = NULL;
	if (message->FindMessage("be:drag_message", &dragStorage) == B_OK)
		drag = &dragStorage;

	// Read now, because _MoveOver overwrites fLastMouseView and _MoveCaptured needs the earlier
	// value.
	BView* old = fLastMouseView;
	BView* view = WindowPrivate::ViewAt(fWindow, where);
	_MoveOver(view, where, drag);
	_MoveCaptured(view, old, where, drag);
}

// The views under the pointer before and now hear of its exit and entry.
void
WindowInput::_MoveOver(BView* view, BPoint where, const BMessage* drag)
{
	BView* old = fLastMouseView;
	// Stored before the exit hook runs: if that hook gets this view removed, Forget clears the
	// field and the test below fails.
	fLastMouseView = view;
	if (old != NULL && old != view)
		old->MouseMoved(to_view(old, where), B_EXITED_VIEW, drag);
	// The exit may have removed views; look again before going on.
	if (view != NULL && fLastMouseView == view) {
		view->MouseMoved(to_view(view, where),
			view == old ? B_INSIDE_VIEW : B_ENTERED_VIEW, drag);
	}
}

// The view that masked the press hears of every move, wherever it is.
void
WindowInput::_MoveCaptured(BView* view, BView* old, BPoint where,
	const BMessage* drag)
{
	// Read after the hooks of _MoveOver, which may have ended or changed the capture.
	BView* capture = fCapture;
	if (capture == NULL || capture == view)
		return;
	BPoint local = to_view(capture, where);
	bool inside = capture->Bounds().Contains(local);
	bool wasInside = fCaptureInside;
	// Updated even when the return below sends nothing. When the pointer leaves the masked view,
	// _MoveOver reports the exit, this turns false, and the next move says B_OUTSIDE_VIEW.
	fCaptureInside = inside;
	// The pointer's own view had its say; a masked view that just saw its
	// exit there does not hear of it twice.
	if (capture == old)
		return;
	// An exit is reported from here when, say, the pointer goes from a child of the masked view
	// straight outside: the child was the old view, not the masked one.
	uint32 transit;
	if (inside)
		transit = wasInside ? B_INSIDE_VIEW : B_ENTERED_VIEW;
	else
		transit = wasInside ? B_EXITED_VIEW : B_OUTSIDE_VIEW;
	capture->MouseMoved(local, transit, drag);
}

// The view that masked the press, else the one under the pointer.
BView*
WindowInput::_PressTarget(BPoint where) const
{
	return fCapture != NULL ? fCapture : WindowPrivate::ViewAt(fWindow, where);
}

bool
WindowInput::_Track(const BMessage* message, int32 defaultButtons,
	BPoint* where)
{
	// An event without a point changes no state, and the callers drop it.
	if (message->FindPoint("where", where) != B_OK)
		return false;
	fLastWhere = *where;
	fButtons = (uint32)message->GetInt32("buttons", defaultButtons);
	return true;
}

BPoint
WindowInput::_Localize(BView* view, BMessage* message, BPoint where)
{
	BPoint local = to_view(view, where);
	// From here the message holds view coordinates, while fLastWhere stays in the window's. Call
	// this once per message, since AddPoint appends a value rather than replacing one.
	message->ReplacePoint("where", local);
	message->AddPoint("be:view_where", local);
	return local;
}

bool
WindowInput::Capture(BView* view, uint32 options)
{
	// Only within a press: the mask ends with the release.
	if (fButtons == 0)
		return false;
	fCapture = view;
	fCaptureOptions = options;
	// Starts from the last event's point, so that the first move reports the right transit.
	fCaptureInside = view->Bounds().Contains(to_view(view, fLastWhere));
	return true;
}

// #pragma mark - keys

void
WindowInput::KeyDown(BMessage* message)
{
	// Shortcuts come first, so the focus view never sees the key press of one; KeyUp has no such
	// filter.
	if (handle_window_shortcut(fWindow, fWindow->Flags(), message))
		return;
	const char* bytes = message->GetString("bytes", "");
	if (fFocus != NULL)
		fFocus->KeyDown(bytes, (int32)strlen(bytes));
	else
		fWindow->MessageReceived(message);
}

void
WindowInput::KeyUp(BMessage* message)
{
	const char* bytes = message->GetString("bytes", "");
	if (fFocus != NULL)
		fFocus->KeyUp(bytes, (int32)strlen(bytes));
}

// Calls no hook; the returned view lets the caller deal with the one that lost the focus.
BView*
WindowInput::SetFocus(BView* view)
{
	BView* old = fFocus;
	fFocus = view;
	return old;
}

void
WindowInput::ClearFocus(BView* view)
{
	if (fFocus == view)
		fFocus = NULL;
}

// #pragma mark - drops

void
WindowInput::Drop(BMessage* carrier)
{
	BMessage* dropped = new BMessage;
	if (carrier->FindMessage("be:drop", dropped) != B_OK) {
		delete dropped;
		return;
	}
	BPoint where;
	BPoint screenWhere;
	BPoint offset;
	carrier->FindPoint("where", &where);
	carrier->FindPoint("screen_where", &screenWhere);
	carrier->FindPoint("be:offset", &offset);
	BMessenger replyTo;
	carrier->FindMessenger("be:reply_to", &replyTo);

	// Only the node monitor reports changes on disk: a report that comes
	// as a drop is somebody's invention.
	if (dropped->what == B_NODE_MONITOR) {
		delete dropped;
		return;
	}

	// A drop is never a reply, whatever it says; it keeps the drag it is,
	// which its target's reply then answers.
	MessagePrivate drop(dropped);
	uint64 dragId = drop.DragId();
	drop.ClearDelivery();
	drop.SetDragId(dragId);
	drop.SetReplyTo(replyTo);
	drop.SetWasDelivered(true);
	drop.SetDropped(true, screenWhere, offset);

	BView* top = WindowPrivate::DataOf(fWindow)->topView;
	BView* view = WindowPrivate::ViewAt(fWindow, where);
	fLastWhere = where;
	if (view != NULL && view != top)
		view->MessageReceived(dropped);
	else
		fWindow->MessageReceived(dropped);
	delete dropped;
}

// The three are tested one by one, as they may be different views. With the capture gone, the rest
// of the press goes to whatever view is under the pointer.
void
WindowInput::Forget(const BView* root)
{
	if (ViewPrivate::InSubtree(root, fFocus))
		fFocus = NULL;
	if (ViewPrivate::InSubtree(root, fLastMouseView))
		fLastMouseView = NULL;
	if (ViewPrivate::InSubtree(root, fCapture))
		fCapture = NULL;
}

} // namespace BPrivate
