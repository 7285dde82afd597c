/*
 * Grants a recursive lock by direct hand-over. The owner, count and waiter list change under
 * fMutex, and the last release passes ownership straight to the oldest waiter, so no newcomer can
 * slip in between. UnlockAll and Relock pair up to give away and restore a nested hold.
 */
#include "ThreadLock.h"

#include <OS.h>

#include <chrono>

#include "support/MutexLocker.h"

namespace BPrivate {

status_t
ThreadLock::Lock(bigtime_t timeout)
{
	thread_id me = find_thread(NULL);
	MutexLocker guard(fMutex);
	if (fOwner == me) {
		fCount++;
		return B_OK;
	}
	if (fOwner == -1) {
		fOwner = me;
		fCount = 1;
		return B_OK;
	}
	if (timeout <= 0 && timeout != B_INFINITE_TIMEOUT)
		return B_WOULD_BLOCK;

	Waiter waiter{me, {}};
	auto position = fWaiters.insert(fWaiters.end(), &waiter);
	// The releasing thread makes us the owner before it wakes us.
	auto isMine = [this, me]() REQUIRES(fMutex) { return fOwner == me; };
	if (timeout == B_INFINITE_TIMEOUT)
		waiter.granted.Wait(guard, isMine);
	else if (!waiter.granted.WaitFor(guard, std::chrono::microseconds(timeout),
				 isMine)) {
		// Still listed here, because _HandOver unlinks a waiter only as it makes it the owner.
		// Left in, the entry would point into a finished stack frame.
		fWaiters.erase(position);
		return B_TIMED_OUT;
	}
	return B_OK;
}


void
ThreadLock::Unlock()
{
	MutexLocker guard(fMutex);
	if (fOwner != find_thread(NULL) || fCount == 0)
		return;
	if (--fCount == 0)
		_HandOver();
}


int32
ThreadLock::UnlockAll()
{
	MutexLocker guard(fMutex);
	if (fOwner != find_thread(NULL))
		return 0;
	int32 count = fCount;
	_HandOver();
	return count;
}


void
ThreadLock::_HandOver()
{
	if (fWaiters.empty()) {
		fOwner = -1;
		fCount = 0;
		return;
	}
	Waiter* next = fWaiters.front();
	fWaiters.pop_front();
	fOwner = next->thread;
	fCount = 1;
	// Notifying under fMutex keeps the Waiter, which lives on the waiting thread's stack, from
	// vanishing first.
	next->granted.NotifyOne();
}


void
ThreadLock::Relock(int32 count)
{
	if (count <= 0)
		return;
	Lock();
	MutexLocker guard(fMutex);
	// Lock() already counted one level: a saved count of 3 adds 2.
	fCount += count - 1;
}


thread_id
ThreadLock::Owner() const
{
	MutexLocker guard(fMutex);
	return fOwner;
}


int32
ThreadLock::Count() const
{
	MutexLocker guard(fMutex);
	return fCount;
}


int32
ThreadLock::CountRequests() const
{
	MutexLocker guard(fMutex);
	return (fOwner != -1 ? 1 : 0) + (int32)fWaiters.size();
}


bool
ThreadLock::IsOwnedByCaller() const
{
	MutexLocker guard(fMutex);
	return fOwner != -1 && fOwner == find_thread(NULL);
}

} // namespace BPrivate
