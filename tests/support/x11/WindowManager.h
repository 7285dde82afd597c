#ifndef _WINDOW_MANAGER_H
#define _WINDOW_MANAGER_H

#include "ChildProcess.h"
#include "TempFolder.h"

#include <string>

// Openbox (Debian's package) on the X server that DISPLAY names, with
// Debian's default configuration, as a user's desktop has it: it reparents
// windows into frames, raises on click, minimises and keeps the EWMH
// properties (_NET_ACTIVE_WINDOW, _NET_CLIENT_LIST_STACKING, ...). Start
// returns once the manager owns the screen; the destructor stops it. Its
// log is kept in a folder of its own, removed with the object.
class WindowManager {
public:
	~WindowManager();

	// false, with a reason, when openbox did not take the screen in time.
	bool Start(std::string* error);
	void Stop();

private:
	TempFolder fLogFolder{"/tmp"};
	ChildProcess fProcess;
	bool fRunning = false;
};

#endif
