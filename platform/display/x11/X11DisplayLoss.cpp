#include "display/x11/X11DisplayLoss.h"

#include "app/Delivery.h"
#include "support/MutexLocker.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <OS.h>

#include <errno.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>

namespace BPrivate {

namespace {

// How long the application has to quit once the display is gone.
const bigtime_t kQuitGrace = 10000000;


// The end of a program that lost its display: what it printed is kept, the
// status says it failed.
void
exit_failing()
{
	fflush(NULL);
	_exit(1);
}


std::atomic<bool> sDisplayLost(false);


// The last of the exit hooks: registered as the library loads, before any
// the program adds (the screen's, the team port's), it runs once they have
// ended and joined their threads, and only then gives the failure status.
void
exit_failing_if_lost()
{
	if (sDisplayLost)
		exit_failing();
}


[[maybe_unused]] const int sExitStatusHook = atexit(&exit_failing_if_lost);

} // namespace


X11DisplayLoss::X11DisplayLoss() :
	fStopped(false)
{
}


X11DisplayLoss::~X11DisplayLoss()
{
	Stop();
}


bool
X11DisplayLoss::Lost(const std::string& displayName)
{
	fprintf(stderr, "%s: lost the connection to the X display \"%s\"\n",
		program_invocation_short_name, displayName.c_str());
	fflush(stderr);
	if (be_app == NULL)
		return false;
	sDisplayLost = true;
	// The event thread never waits on the application's queue.
	send_input(BMessage(B_QUIT_REQUESTED), be_app_messenger);
	fThread = std::thread(&X11DisplayLoss::WaitForExit, this);
	return true;
}


void
X11DisplayLoss::Stop()
{
	{
		MutexLocker locker(fLock);
		fStopped = true;
		fChanged.NotifyAll();
	}
	if (fThread.joinable())
		fThread.join();
}


void
X11DisplayLoss::WaitForExit()
{
	pthread_setname_np(pthread_self(), "display lost");
	MutexLocker locker(fLock);
	if (!fChanged.WaitFor(locker, std::chrono::microseconds(kQuitGrace),
			[this]() REQUIRES(fLock) { return fStopped; }))
		exit_failing();
}

} // namespace BPrivate
