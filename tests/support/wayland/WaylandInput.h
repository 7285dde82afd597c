#ifndef _WAYLAND_INPUT_H
#define _WAYLAND_INPUT_H

#include "ChildProcess.h"

#include <string>

// The tests' pointer and keyboard on the compositor of WAYLAND_DISPLAY (the
// helper program wayland_input), driven one command at a time. Launch it
// before the program under test, so that its seat has both from the start.
class WaylandInput : public ChildProcess {
public:
	// The output's size in logical pixels, where the pointer moves; it
	// starts in the bottom right corner.
	bool Launch(int width = 1024, int height = 768);
	// Sends a command and waits until the compositor has handled it.
	bool Command(const std::string& command);

	bool MoveTo(int x, int y);
	// Moves to (x, y) and presses and releases the left button.
	bool Click(int x, int y);
	// The key whose keysym is named, with modifier ("ctrl") held.
	bool Key(const std::string& name, const std::string& modifier = "");
};

#endif
