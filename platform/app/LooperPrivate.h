#ifndef _LOOPER_PRIVATE_H
#define _LOOPER_PRIVATE_H

#include "LooperCore.h"

#include <Looper.h>

#include <memory>
#include <vector>

namespace BPrivate {

// What the platform's own loopers (the application, windows) need of a
// looper beyond its public API.
class LooperPrivate {
public:
	static std::shared_ptr<LooperCore> Core(const BLooper* looper);

	// Runs the loop on the calling thread until Quit; returns with the lock
	// held by that thread.
	static void Loop(BLooper* looper);

	// A B_QUIT_REQUESTED whose sender waits learns the verdict: a B_REPLY
	// with the bool "result".
	static void AnswerQuitRequest(BMessage* message, bool quit);

	// RemoveHandler for many handlers in one pass over the list (a window
	// whose views go all at once).
	static void RemoveHandlers(BLooper* looper,
		const std::vector<BHandler*>& handlers)
	{
		looper->_RemoveHandlers(handlers);
	}

	// Sets up the port (of portCapacity messages; the default for less
	// than one), the lock (held by the caller) and the registration.
	static void Init(BLooper* looper,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);

private:
	static void _Dispatch(BLooper* looper, BMessage* message);
};

} // namespace BPrivate

#endif
