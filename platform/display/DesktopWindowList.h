#ifndef _DESKTOP_WINDOW_LIST_H
#define _DESKTOP_WINDOW_LIST_H

// The screen's windows: their frames as the screen knows them, their order
// on the screen, which one is under a point, and the way to their queues.

#include <Messenger.h>

#include "display/DisplayBackend.h"

#include <vector>

class BMessage;

namespace BPrivate {

struct DesktopWindow {
	int32 id;
	BMessenger messenger;
	DisplayWindowSettings settings;
	bool shown = false;
	// Shown, but the device does not show it (minimised by the window
	// manager): it takes no input.
	bool offScreen = false;
};

// Used under the screen's lock (Desktop::fLock).
class DesktopWindowList {
public:
	// A new window, behind all others; ids are unique within the process,
	// never reused.
	int32 Add(const BMessenger& messenger,
		const DisplayWindowSettings& settings);
	void Remove(int32 id);
	// NULL for an id without a window.
	DesktopWindow* Find(int32 id);

	// The front-most window shown on the screen whose frame holds where,
	// passing over skip; -1 for none.
	int32 WindowAt(BPoint where, int32 skip = -1) const;
	// The window under the event's pointer: the device's word, unless the
	// event is for the frames to place (DisplayInputEvent::byFrames).
	int32 WindowUnder(const DisplayInputEvent& event) const;
	// The front-most shown window other than skip; -1 for none.
	int32 FrontMostShown(int32 skip = -1) const;
	// The oldest shown window that is neither a menu nor a desktop layer;
	// -1 for none.
	int32 OldestMain() const;

	void BringToFront(int32 id);
	// The device's order stands (front to back): windows it shows move to
	// its order in front of those it does not, which are off the screen
	// until it shows them again.
	void Restack(const std::vector<int32>& stacking);
	std::vector<DesktopWindow> FrontToBack() const;

	// Hands message to the window's queue without waiting; mergeKey, for
	// motions, lets it replace the motion queued before it.
	bool Send(int32 id, BMessage* message, uint32 mergeKey = 0);

private:
	std::vector<DesktopWindow> fWindows; // back to front
	int32 fNextId = 1;
};

} // namespace BPrivate

#endif
