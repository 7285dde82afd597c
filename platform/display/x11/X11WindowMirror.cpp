/*
 * Keeps two maps in step, one from our ids to window entries and one from server windows back to
 * ids. SetFrame queues the frames it requests, and TakeServerFrame checks each reported geometry
 * against that queue to tell our own requests from placements made by others. When a server window
 * is lost, ForgetServerWindow drops only the reverse mapping; the entry stays until Replace gives
 * it a successor or Remove takes it out.
 */
#include "display/x11/X11WindowMirror.h"

#include "display/x11/X11Window.h"

#include <math.h>

namespace BPrivate {

bool
X11WindowMirror::SameFrame(BRect a, BRect b)
{
	// Edges at 10.4 and 9.6 both round to 10 and match; 10.4 and 10.6 do not.
	return roundf(a.left) == roundf(b.left) && roundf(a.top) == roundf(b.top)
		&& roundf(a.right) == roundf(b.right)
		&& roundf(a.bottom) == roundf(b.bottom);
}


void
X11WindowMirror::Add(int32 id, const std::shared_ptr<X11Window>& window,
	BRect serverFrame, bool avoidsFocus)
{
	Entry& entry = fWindows[id];
	entry.window = window;
	entry.serverFrame = serverFrame;
	entry.avoidsFocus = avoidsFocus;
	// ID() is the key here, so the server window must exist before the call.
	fIds[window->ID()] = id;
}


std::shared_ptr<X11Window>
X11WindowMirror::Remove(int32 id)
{
	Entry* entry = EntryFor(id);
	if (entry == NULL)
		return std::shared_ptr<X11Window>();
	// Holds a reference of its own, because erasing the id destroys the entry.
	std::shared_ptr<X11Window> window = entry->window;
	fIds.erase(window->ID());
	fWindows.erase(id);
	return window;
}


bool
X11WindowMirror::Replace(int32 id, const std::shared_ptr<X11Window>& lost,
	const std::shared_ptr<X11Window>& window, BRect serverFrame)
{
	Entry* entry = EntryFor(id);
	if (entry == NULL || entry->window != lost)
		return false;
	entry->window = window;
	// These were asked of the lost window. Left queued, one could pass off a later move of the new
	// window as ours.
	entry->pendingFrames.clear();
	entry->serverFrame = serverFrame;
	fIds[window->ID()] = id;
	return true;
}


int32
X11WindowMirror::ForgetServerWindow(xcb_window_t window)
{
	auto found = fIds.find(window);
	if (found == fIds.end())
		return -1;
	int32 id = found->second;
	fIds.erase(found);
	if (Entry* entry = EntryFor(id))
		entry->window->ServerWindowGone();
	return id;
}


void
X11WindowMirror::Clear()
{
	fWindows.clear();
	fIds.clear();
}


X11WindowMirror::Entry*
X11WindowMirror::EntryFor(int32 id)
{
	auto found = fWindows.find(id);
	// The pointer holds until this id is erased or the map cleared.
	return found != fWindows.end() ? &found->second : NULL;
}


std::shared_ptr<X11Window>
X11WindowMirror::WindowFor(int32 id)
{
	Entry* entry = EntryFor(id);
	return entry != NULL ? entry->window : std::shared_ptr<X11Window>();
}


int32
X11WindowMirror::IdFor(xcb_window_t window) const
{
	auto found = fIds.find(window);
	return found == fIds.end() ? -1 : found->second;
}


std::vector<int32>
X11WindowMirror::Ids() const
{
	std::vector<int32> ids;
	for (const auto& entry : fWindows)
		ids.push_back(entry.first);
	return ids;
}


std::map<int32, xcb_window_t>
X11WindowMirror::ServerWindows() const
{
	std::map<int32, xcb_window_t> windows;
	for (const auto& entry : fWindows) {
		// One whose server window is gone is off the screen.
		if (xcb_window_t window = entry.second.window->ID())
			windows[entry.first] = window;
	}
	return windows;
}


std::vector<int32>
X11WindowMirror::DesktopLayers() const
{
	std::vector<int32> ids;
	for (const auto& entry : fWindows) {
		// Unlike ServerWindows(), this includes layers whose server window is gone.
		if (entry.second.window->IsDesktopLayer())
			ids.push_back(entry.first);
	}
	return ids;
}


bool
X11WindowMirror::MenuShown() const
{
	for (const auto& entry : fWindows) {
		if (entry.second.window->IsMenu() && entry.second.window->IsShown())
			return true;
	}
	return false;
}


void
X11WindowMirror::SetFrame(int32 id, BRect frame)
{
	Entry* entry = EntryFor(id);
	if (entry == NULL || SameFrame(entry->window->Frame(), frame))
		return;
	entry->pendingFrames.push_back(frame);
	// The 17th unconfirmed frame pushes out the oldest, whose late report may then count as a
	// foreign move.
	if (entry->pendingFrames.size() > 16)
		entry->pendingFrames.pop_front();
	entry->window->SetFrame(frame);
}


bool
X11WindowMirror::TakeServerFrame(int32 id, BRect frame, BRect* previous)
{
	Entry* found = EntryFor(id);
	if (found == NULL)
		return false;
	Entry& entry = *found;
	// A restack or a map reports the geometry the server had already.
	if (SameFrame(entry.serverFrame, frame))
		return false;
	entry.serverFrame = frame;
	// Searched from the oldest: with A, B, C pending, a report of B drops A and B and leaves C.
	for (auto pending = entry.pendingFrames.begin();
		 pending != entry.pendingFrames.end(); pending++) {
		if (SameFrame(*pending, frame)) {
			// One of our own requests arriving.
			entry.pendingFrames.erase(entry.pendingFrames.begin(), pending + 1);
			return false;
		}
	}
	// The server's word stands.
	entry.pendingFrames.clear();
	*previous = entry.window->Frame();
	if (SameFrame(*previous, frame))
		return false;
	// Only records the frame; no request goes back to the server.
	entry.window->FrameChanged(frame);
	return true;
}


bool
X11WindowMirror::TakeFocusWhenMapped(xcb_window_t window)
{
	Entry* entry = EntryFor(IdFor(window));
	if (entry == NULL || !entry->focusWhenMapped)
		return false;
	entry->focusWhenMapped = false;
	return true;
}

} // namespace BPrivate
