#ifndef _WAYLAND_DRAG_SOURCE_H
#define _WAYLAND_DRAG_SOURCE_H

#include "ChildProcess.h"

#include <string>
#include <vector>

class SwayServer;
class WaylandInput;

// The stand-in file manager that drags files onto a window (the helper
// program wayland_drag_source): its window, a blue square of 100 x 100, is
// put at the output's (20, 20).
class WaylandDragSource : public ChildProcess {
public:
	// Starts it with the URIs it drags and waits until its window shows at
	// its place. Call with ASSERT_NO_FATAL_FAILURE.
	void Launch(SwayServer& server, const std::vector<std::string>& uris);
	// Presses on its window, moves to (x, y) on the output in steps, waits
	// until the window there takes the files and lets go, then moves back;
	// the source's last word ("finished copy", "cancelled", ...). Call with
	// ASSERT_NO_FATAL_FAILURE.
	void DropAt(WaylandInput& input, int x, int y, std::string* outcome);
};

#endif
