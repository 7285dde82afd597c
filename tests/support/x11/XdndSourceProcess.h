#ifndef _XDND_SOURCE_PROCESS_H
#define _XDND_SOURCE_PROCESS_H

#include "ChildProcess.h"

#include <string>
#include <vector>

#include <xcb/xcb.h>

// The stand-in file manager that drags files onto a window (the helper
// program xdnd_source), driven one command at a time.
class XdndSourceProcess : public ChildProcess {
public:
	// Starts a drag onto window with the program's further options
	// ("--uri", URI, ...).
	bool Launch(xcb_window_t window, const std::vector<std::string>& options);
	// Sends command ("enter", "move X Y", "leave", "drop") and returns the
	// program's answer; "no answer" when none comes in time.
	std::string Command(const std::string& command, int timeoutMs = 20000);
};

#endif
