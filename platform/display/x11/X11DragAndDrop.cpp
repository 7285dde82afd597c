#include "display/x11/X11DragAndDrop.h"

#include "display/x11/X11Stacking.h"

#include "display/DisplayScale.h"
#include "display/UriList.h"

#include <InterfaceDefs.h>

#include <algorithm>

namespace BPrivate {

X11DragAndDrop::X11DragAndDrop(X11Connection& connection,
	xcb_window_t utilityWindow, X11Stacking& stacking,
	const DisplayScale& scale, Listener* listener) :
	fUtilityWindow(utilityWindow),
	fStacking(stacking),
	fScale(scale),
	fListener(listener)
{
	fTarget.reset(new XdndTarget(connection, utilityWindow, this));
	fSource.reset(new XdndSource(connection, this));
	fDragImage.reset(new X11DragImage(connection));
	fSource->SetTransparent(fDragImage->Window());
	fStacking.SetTransparent(fDragImage->Window());
}


X11DragAndDrop::~X11DragAndDrop()
{
	fSource.reset();
	fTarget.reset();
	fDragImage.reset();
}


bool
X11DragAndDrop::HandleClientMessage(const xcb_client_message_event_t* event)
{
	return fSource->HandleClientMessage(event)
		|| fTarget->HandleClientMessage(event);
}


bool
X11DragAndDrop::HandlePropertyNotify(const xcb_property_notify_event_t* event)
{
	return fTarget->HandlePropertyNotify(event);
}


void
X11DragAndDrop::HandleSelectionRequest(
	const xcb_selection_request_event_t* event)
{
	fSource->HandleSelectionRequest(event);
}


void
X11DragAndDrop::HandleSelectionNotify(const xcb_selection_notify_event_t* event)
{
	fTarget->HandleSelectionNotify(event);
}


void
X11DragAndDrop::HandleDestroyNotify(xcb_window_t window)
{
	fTarget->HandleDestroyNotify(window);
}


void
X11DragAndDrop::PointerAt(BPoint where, uint32 buttons, xcb_timestamp_t time)
{
	fSource->PointerEvent(where, buttons, time);
	// The drag's picture follows the pointer until the release.
	if (buttons == 0)
		fDragImage->End();
	else
		fDragImage->Move(where);
}


bigtime_t
X11DragAndDrop::CheckTimeouts(bigtime_t now)
{
	// What a file manager answered shows in the drag's cursor.
	fDragImage->SetTakesDrop(fSource->TargetTakesDrop());
	fTarget->CheckTimeout(now);
	fSource->CheckTimeout(now);
	return std::min(fTarget->Deadline(), fSource->Deadline());
}


void
X11DragAndDrop::DragStarted(BRect frame, BPoint offset,
	const std::vector<uint32>& picture)
{
	// In device pixels; a picture is shown at scale 1 only, its outline
	// otherwise.
	int32 factor = fScale.Factor();
	BRect deviceFrame = fScale.FrameToDevice(frame);
	BPoint deviceOffset(offset.x * factor, offset.y * factor);
	fDragImage->Begin(deviceFrame, deviceOffset,
		factor == 1 ? picture : std::vector<uint32>());
	fDragImage->Move(deviceFrame.LeftTop() + deviceOffset);
}


bool
X11DragAndDrop::DragLeftWindows(const BMessage& message, BPoint where,
	BPoint offset)
{
	return fSource->Begin(message, fScale.PointToDevice(where), offset);
}


// #pragma mark - drops from other programs


void
X11DragAndDrop::DragMoved(xcb_window_t window, BPoint where)
{
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::EXTERNAL_DRAG_MOVED;
	input.hasScreenWhere = true;
	input.screenWhere = where;
	// The source found the window under the pointer: it is the target.
	input.windowId = fStacking.PointIn(window, where, &input.where)
		? fListener->IdFor(window)
		: -1;
	input.buttons = B_PRIMARY_MOUSE_BUTTON;
	input.message = std::make_shared<BMessage>(B_SIMPLE_DATA);
	fListener->PostInput(input);
}


void
X11DragAndDrop::DragExited(xcb_window_t window)
{
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::EXTERNAL_DRAG_EXITED;
	input.windowId = fListener->IdFor(window);
	fListener->PostInput(input);
}


bool
X11DragAndDrop::DragDropped(xcb_window_t window, BPoint where,
	const std::vector<BString>& paths)
{
	int32 id = fListener->IdFor(window);
	BPoint local;
	if (id < 0 || !fStacking.PointIn(window, where, &local))
		return false;

	std::shared_ptr<BMessage> message = make_refs_drop(paths);
	if (message->IsEmpty())
		return false;

	DisplayInputEvent input = DropEvent(id, where, &local);
	input.message = message;
	fListener->PostInput(input);
	return true;
}


bool
X11DragAndDrop::IsOwnWindow(xcb_window_t window)
{
	return window == fUtilityWindow || (fSource && window == fSource->Window())
		|| fListener->IdFor(window) >= 0;
}


// A drag from a window of another platform process: its message itself,
// which goes to the view under the pointer as a drop whose replies reach
// the source's handler.
bool
X11DragAndDrop::MessageDropped(xcb_window_t window, BPoint where,
	const std::shared_ptr<BMessage>& message, const BMessenger& replyTo,
	BPoint offset)
{
	int32 id = fListener->IdFor(window);
	BPoint local;
	if (id < 0 || !fStacking.PointIn(window, where, &local))
		return false;
	DisplayInputEvent input = DropEvent(id, where, &local);
	input.message = message;
	input.replyTo = replyTo;
	input.offset = offset;
	fListener->PostInput(input);
	return true;
}


DisplayInputEvent
X11DragAndDrop::DropEvent(int32 id, BPoint where, const BPoint* local)
{
	if (local == NULL)
		return DisplayInputEvent::OnScreen(DisplayInputEvent::EXTERNAL_DROP,
			where);
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::EXTERNAL_DROP;
	input.windowId = id;
	input.where = *local;
	input.hasScreenWhere = true;
	input.screenWhere = where;
	return input;
}


// #pragma mark - drags out to other programs


void
X11DragAndDrop::DropHere(xcb_window_t window, const BMessage& message,
	BPoint where, const BMessenger& replyTo, BPoint offset)
{
	// The window's place as this process knows it: no round trip, since
	// this may run on the screen's thread.
	int32 id = -1;
	BRect frame;
	BPoint local;
	bool known = fListener->PlaceOf(window, &id, &frame);
	if (known)
		local = where - frame.LeftTop();
	DisplayInputEvent input = DropEvent(known ? id : -1, where,
		known ? &local : NULL);
	input.message = std::make_shared<BMessage>(message);
	input.replyTo = replyTo;
	input.offset = offset;
	fListener->PostInput(input);
}


void
X11DragAndDrop::DeadlineChanged()
{
	fListener->DeadlineChanged();
}

} // namespace BPrivate
