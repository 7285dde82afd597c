#include "ThreadLock.h"

#include <OS.h>

#include <chrono>

namespace BPrivate {

status_t
ThreadLock::Lock(bigtime_t timeout)
{
	thread_id me = find_thread(NULL);
	std::unique_lock<std::mutex> guard(fMutex);
	if (fOwner == me) {
		fCount++;
		return B_OK;
	}
	auto isFree = [this] { return fOwner == -1; };
	if (timeout == B_INFINITE_TIMEOUT)
		fFree.wait(guard, isFree);
	else if (timeout <= 0) {
		if (!isFree())
			return B_WOULD_BLOCK;
	} else if (!fFree.wait_for(guard, std::chrono::microseconds(timeout), isFree))
		return B_TIMED_OUT;
	fOwner = me;
	fCount = 1;
	return B_OK;
}


void
ThreadLock::Unlock()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != find_thread(NULL) || fCount == 0)
		return;
	if (--fCount == 0) {
		fOwner = -1;
		fFree.notify_one();
	}
}


int32
ThreadLock::UnlockAll()
{
	std::lock_guard<std::mutex> guard(fMutex);
	if (fOwner != find_thread(NULL))
		return 0;
	int32 count = fCount;
	fCount = 0;
	fOwner = -1;
	fFree.notify_one();
	return count;
}


void
ThreadLock::Relock(int32 count)
{
	if (count <= 0)
		return;
	Lock();
	std::lock_guard<std::mutex> guard(fMutex);
	fCount += count - 1;
}


thread_id
ThreadLock::Owner() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner;
}


int32
ThreadLock::Count() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fCount;
}


bool
ThreadLock::IsOwnedByCaller() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fOwner != -1 && fOwner == find_thread(NULL);
}

} // namespace BPrivate
