#include "display/DesktopWindowList.h"

#include "app/Delivery.h"

namespace BPrivate {

int32
DesktopWindowList::Add(const BMessenger& messenger,
	const DisplayWindowSettings& settings)
{
	DesktopWindow record;
	record.id = fNextId++;
	record.messenger = messenger;
	record.settings = settings;
	fWindows.push_back(record);
	return record.id;
}

void
DesktopWindowList::Remove(int32 id)
{
	for (auto it = fWindows.begin(); it != fWindows.end(); ++it) {
		if (it->id == id) {
			fWindows.erase(it);
			return;
		}
	}
}

DesktopWindow*
DesktopWindowList::Find(int32 id)
{
	for (DesktopWindow& window : fWindows) {
		if (window.id == id)
			return &window;
	}
	return NULL;
}

int32
DesktopWindowList::WindowAt(BPoint where, int32 skip) const
{
	for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
		if (it->id != skip && it->shown && !it->offScreen
			&& it->settings.frame.Contains(where))
			return it->id;
	}
	return -1;
}

int32
DesktopWindowList::WindowUnder(const DisplayInputEvent& event) const
{
	if (event.byFrames)
		return WindowAt(event.screenWhere);
	if (event.windowId < 0)
		return -1;
	for (const DesktopWindow& window : fWindows) {
		if (window.id == event.windowId && window.shown)
			return window.offScreen ? -1 : window.id;
	}
	// The device still names a window just hidden or removed here (a
	// closed menu): the one under it by the frames takes the event.
	return WindowAt(event.screenWhere);
}

int32
DesktopWindowList::FrontMostShown(int32 skip) const
{
	for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
		if (it->shown && it->id != skip)
			return it->id;
	}
	return -1;
}

int32
DesktopWindowList::OldestMain() const
{
	int32 main = -1;
	// Ids grow as windows are added: the smallest is the oldest.
	for (const DesktopWindow& window : fWindows) {
		int32 feel = window.settings.feel;
		if (window.shown && feel != kMenuWindowFeel
			&& feel != kDesktopWindowFeel && (main < 0 || window.id < main))
			main = window.id;
	}
	return main;
}

void
DesktopWindowList::BringToFront(int32 id)
{
	for (auto it = fWindows.begin(); it != fWindows.end(); ++it) {
		if (it->id == id) {
			DesktopWindow copy = *it;
			fWindows.erase(it);
			fWindows.push_back(copy);
			return;
		}
	}
}

void
DesktopWindowList::Restack(const std::vector<int32>& stacking)
{
	std::vector<DesktopWindow> unlisted;
	std::vector<DesktopWindow> listed;
	for (DesktopWindow& window : fWindows) {
		bool found = false;
		for (int32 id : stacking)
			found = found || id == window.id;
		window.offScreen = window.shown && !found;
		if (!found)
			unlisted.push_back(window);
	}
	for (auto id = stacking.rbegin(); id != stacking.rend(); ++id) {
		if (DesktopWindow* window = Find(*id))
			listed.push_back(*window);
	}
	fWindows = std::move(unlisted);
	fWindows.insert(fWindows.end(), listed.begin(), listed.end());
}

std::vector<DesktopWindow>
DesktopWindowList::FrontToBack() const
{
	return std::vector<DesktopWindow>(fWindows.rbegin(), fWindows.rend());
}

bool
DesktopWindowList::Send(int32 id, BMessage* message, uint32 mergeKey)
{
	DesktopWindow* window = Find(id);
	if (window == NULL)
		return false;
	// Never wait for a window, nor lose input to a full queue: a window
	// busy in a modal loop must not hold the screen up.
	return send_input(*message, window->messenger, mergeKey) == B_OK;
}

} // namespace BPrivate
