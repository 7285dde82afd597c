#ifndef _X11_DISPLAY_LOSS_H
#define _X11_DISPLAY_LOSS_H

#include "support/ConditionVariable.h"
#include "support/Mutex.h"

#include <string>
#include <thread>

namespace BPrivate {

// What becomes of a program whose X display went away: nothing can go on,
// so the application quits as on a quit request (every window ends its
// work) and the program ends with a failure, whatever main returns. A
// window that will not quit, or hangs, does not keep it alive: the
// `display lost` thread ends the process after a grace period unless the
// program's exit stops it first.
class X11DisplayLoss {
public:
	X11DisplayLoss();
	~X11DisplayLoss();

	// The connection to displayName broke (event thread): says so, and asks
	// the application to quit; false when there is none (a test's windows),
	// which leaves closing the windows to the caller.
	bool Lost(const std::string& displayName);
	// The program ends in time: the grace period's wait ends, joined.
	void Stop();

private:
	void WaitForExit();

	std::thread fThread;
	Mutex fLock;
	ConditionVariable fChanged;
	bool fStopped GUARDED_BY(fLock);
};

} // namespace BPrivate

#endif
