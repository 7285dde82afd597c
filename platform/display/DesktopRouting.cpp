#include "display/DesktopRouting.h"

#include <InterfaceDefs.h>
#include <Message.h>

#include "app/MessagePrivate.h"
#include "support/PrivateMessages.h"

namespace BPrivate {

namespace {

const bigtime_t kDoubleClickSpeed = 500000;
const float kDoubleClickDistance = 4;

} // namespace

DesktopRouting::DesktopRouting(DesktopWindowList& windows) :
	fWindows(windows)
{
}

void
DesktopRouting::SetFocus(int32 id)
{
	if (fFocus == id)
		return;
	int32 old = fFocus;
	fFocus = id;
	BMessage deactivated(kMsgActivated);
	deactivated.AddBool("active", false);
	BMessage activated(kMsgActivated);
	activated.AddBool("active", true);
	if (old >= 0)
		fWindows.Send(old, &deactivated);
	if (id >= 0)
		fWindows.Send(id, &activated);
}

void
DesktopRouting::FocusLeaves(int32 id, bool removed)
{
	if (fFocus != id)
		return;
	if (removed)
		fFocus = -1;
	else
		SetFocus(-1);
	int32 next = fWindows.FrontMostShown(id);
	if (next >= 0)
		SetFocus(next);
}

void
DesktopRouting::Pressed(int32 id, bool raise)
{
	DesktopWindow* window = fWindows.Find(id);
	if (window == NULL || window->settings.avoidsFocus)
		return;
	if (raise)
		fWindows.BringToFront(id);
	SetFocus(id);
}

int32
DesktopRouting::CountClicks(bigtime_t when, BPoint where, uint32 pressed)
{
	BPoint delta = where - fLastPressPoint;
	if (when - fLastPressTime <= kDoubleClickSpeed
		&& pressed == fLastPressButtons && delta.x <= kDoubleClickDistance
		&& delta.x >= -kDoubleClickDistance && delta.y <= kDoubleClickDistance
		&& delta.y >= -kDoubleClickDistance)
		fClicks++;
	else
		fClicks = 1;
	fLastPressTime = when;
	fLastPressPoint = where;
	fLastPressButtons = pressed;
	return fClicks;
}

void
DesktopRouting::PassOn(int32 fromId, BMessage& pointer, int32* grabWindow)
{
	BPoint screenWhere;
	if (pointer.FindPoint("screen_where", &screenWhere) != B_OK)
		return;
	int32 target = -1;
	if (pointer.what == B_MOUSE_DOWN) {
		target = fWindows.WindowAt(screenWhere, fromId);
		fPassedFrom = fromId;
		fPassedTo = target;
		// The rest of the press, not routed yet, goes there directly.
		if (*grabWindow == fromId)
			*grabWindow = target;
		Pressed(target, true);
	} else if (pointer.what == B_MOUSE_UP && fPassedFrom == fromId) {
		// Only the release of a press passed on: a lone one means nothing
		// to the window below.
		target = fPassedTo;
		if (pointer.GetInt32("buttons", 0) == 0)
			fPassedFrom = fPassedTo = -1;
	}
	DesktopWindow* window = fWindows.Find(target);
	if (window == NULL)
		return;
	pointer.ReplacePoint("where",
		screenWhere - window->settings.frame.LeftTop());
	fWindows.Send(target, &pointer);
}

void
DesktopRouting::WindowGone(int32 id)
{
	if (fPassedFrom == id || fPassedTo == id)
		fPassedFrom = fPassedTo = -1;
}

void
DesktopRouting::SendPointer(uint32 what, int32 windowId,
	const DisplayInputEvent& event, uint32 buttons, uint32 modifiers,
	int32 clicks, const BMessage* drag)
{
	DesktopWindow* window = fWindows.Find(windowId);
	if (window == NULL)
		return;
	// The device's own point in the window under the pointer: a frame kept
	// here may lag behind a window manager's move.
	BPoint where = !event.byFrames && windowId == event.windowId
		? event.where
		: event.screenWhere - window->settings.frame.LeftTop();
	BMessage message(what);
	message.AddInt64("when", event.when);
	message.AddPoint("where", where);
	message.AddPoint("screen_where", event.screenWhere);
	message.AddInt32("buttons", (int32)buttons);
	message.AddInt32("modifiers", (int32)modifiers);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	if (drag != NULL) {
		// The views it passes over see the drag; only its target may answer
		// it as the drag's.
		BMessage shown(*drag);
		MessagePrivate(&shown).SetDragId(0);
		message.AddMessage("be:drag_message", &shown);
	}
	fWindows.Send(windowId, &message,
		what == B_MOUSE_MOVED
			? _MotionKey(*window, where, buttons, drag != NULL)
			: 0);
}

// Motions to a window merge while it is busy as long as they carry the
// same buttons, the same drag or none, and stay on the same side of the
// window's edge: the newest position wins, no press, release, entry or exit
// of the window is merged away.
uint32
DesktopRouting::_MotionKey(const DesktopWindow& window, BPoint where,
	uint32 buttons, bool drag) const
{
	BRect bounds(0, 0, window.settings.frame.Width(),
		window.settings.frame.Height());
	uint32 key = 1;
	if (bounds.Contains(where))
		key |= 2;
	if (drag)
		key |= 4;
	return key | (buttons << 8);
}

} // namespace BPrivate
