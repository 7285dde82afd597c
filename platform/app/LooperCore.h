#ifndef _LOOPER_CORE_H
#define _LOOPER_CORE_H

#include "PortQueue.h"
#include "ThreadLock.h"
#include "support/ConditionVariable.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <string>

class BLooper;

namespace BPrivate {

// The part of a looper that outlives it: its lock and port. Messengers find
// it through the PortRegistry and may still hold it after the looper is
// deleted; they see fDead then and touch nothing else.
struct LooperCore {
	ThreadLock lock;
	std::shared_ptr<PortQueue> port;
	BLooper* looper = NULL;
	// For find_thread by name; guarded by the PortRegistry's mutex.
	std::string name;

	std::atomic<thread_id> thread{-1};
	std::atomic<bool> running{false};
	// Set by Quit: the loop ends after the message at hand.
	std::atomic<bool> quitting{false};
	// Set, with the lock held, when the looper is being deleted.
	std::atomic<bool> dead{false};

	// Signalled once the looper has been deleted.
	Mutex goneMutex;
	ConditionVariable goneChanged;
	bool gone GUARDED_BY(goneMutex) = false;

	void MarkGone()
	{
		{
			MutexLocker guard(goneMutex);
			gone = true;
		}
		goneChanged.NotifyAll();
	}

	void WaitGone()
	{
		MutexLocker guard(goneMutex);
		goneChanged.Wait(guard, [this]() REQUIRES(goneMutex) { return gone; });
	}

	bool WaitGone(bigtime_t timeout)
	{
		MutexLocker guard(goneMutex);
		return goneChanged.WaitFor(guard, std::chrono::microseconds(timeout),
			[this]() REQUIRES(goneMutex) { return gone; });
	}
};

} // namespace BPrivate

#endif
