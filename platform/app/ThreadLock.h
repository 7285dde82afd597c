#ifndef _THREAD_LOCK_H
#define _THREAD_LOCK_H

#include <SupportDefs.h>

#include <list>

#include "support/ConditionVariable.h"

namespace BPrivate {

// A recursive lock owned by a thread, with timeouts: the lock of a looper.
// It is handed over in turn: the releasing thread gives it to the thread
// that has waited longest, so a looper taking it again for its next
// message queues behind a thread already waiting in Lock().
class CAPABILITY("looper lock") ThreadLock {
public:
	ThreadLock() = default;
	ThreadLock(const ThreadLock&) = delete;
	ThreadLock& operator=(const ThreadLock&) = delete;

	// B_OK, or B_TIMED_OUT when the lock did not come free in time
	// (B_WOULD_BLOCK for a timeout of 0).
	status_t Lock(bigtime_t timeout = B_INFINITE_TIMEOUT) TRY_ACQUIRE(B_OK);
	// Releases one level; does nothing for a thread that does not own it.
	void Unlock() RELEASE();
	// Releases every level held by the calling thread; returns how many.
	int32 UnlockAll() RELEASE();
	// Takes the lock again with the count UnlockAll returned.
	void Relock(int32 count) ACQUIRE();

	thread_id Owner() const;
	int32 Count() const;
	// The owner, if any, and the threads waiting.
	int32 CountRequests() const;
	bool IsOwnedByCaller() const;

private:
	struct Waiter {
		thread_id thread;
		ConditionVariable granted;
	};

	// With fMutex held: the lock goes to the first waiter, or comes free.
	void _HandOver() REQUIRES(fMutex);

	mutable Mutex fMutex;
	std::list<Waiter*> fWaiters GUARDED_BY(fMutex); // oldest first
	thread_id fOwner GUARDED_BY(fMutex) = -1;
	int32 fCount GUARDED_BY(fMutex) = 0;
};

} // namespace BPrivate

#endif
