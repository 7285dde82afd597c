/*
 * Keeps the messages of one port in order of arrival, guarded by fMutex. Push, Wake and Close
 * change the state under the lock and then signal fChanged, on which Pop waits. Pop looks for a
 * message first, then for a wake, then for the closed state, so what is queued is still delivered
 * before either is reported.
 */
#include "PortQueue.h"

#include <Message.h>

#include <chrono>

namespace BPrivate {

PortQueue::~PortQueue()
{
	for (BMessage* message : fQueue)
		delete message;
}


status_t
PortQueue::Push(BMessage* message)
{
	{
		std::lock_guard<std::mutex> guard(fMutex);
		if (fClosed)
			return B_BAD_PORT_ID;
		fQueue.push_back(message);
	}
	fChanged.notify_one();
	return B_OK;
}


BMessage*
PortQueue::Pop(bigtime_t timeout, status_t* status)
{
	std::unique_lock<std::mutex> guard(fMutex);
	auto ready = [this] { return !fQueue.empty() || fWoken || fClosed; };
	// A timeout of 0 or less skips both waits and only looks at the present state.
	if (timeout == B_INFINITE_TIMEOUT)
		fChanged.wait(guard, ready);
	else if (timeout > 0)
		fChanged.wait_for(guard, std::chrono::microseconds(timeout), ready);

	if (!fQueue.empty()) {
		BMessage* message = fQueue.front();
		fQueue.pop_front();
		*status = B_OK;
		return message;
	}
	if (fWoken) {
		// One Pop uses up the wake; two Wakes before it count as one.
		fWoken = false;
		*status = B_INTERRUPTED;
	} else if (fClosed)
		*status = B_BAD_PORT_ID;
	else
		*status = timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	return NULL;
}


void
PortQueue::Wake()
{
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fWoken = true;
	}
	fChanged.notify_all();
}


std::deque<BMessage*>
PortQueue::Close()
{
	std::deque<BMessage*> left;
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fClosed = true;
		// The messages now belong to the caller, and the destructor finds none of them left to
		// delete.
		left.swap(fQueue);
	}
	fChanged.notify_all();
	return left;
}


bool
PortQueue::IsEmpty() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return fQueue.empty();
}


int32
PortQueue::Count() const
{
	std::lock_guard<std::mutex> guard(fMutex);
	return (int32)fQueue.size();
}

} // namespace BPrivate
