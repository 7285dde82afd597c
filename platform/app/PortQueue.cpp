#include "PortQueue.h"

#include <Message.h>

#include <chrono>

#include "support/MutexLocker.h"

namespace BPrivate {

PortQueue::~PortQueue()
{
	for (BMessage* message : fQueue)
		delete message;
}


bool
PortQueue::_IsFull() const
{
	return fCapacity > 0 && (int32)fQueue.size() >= fCapacity;
}


status_t
PortQueue::Push(BMessage* message, bigtime_t timeout)
{
	{
		MutexLocker guard(fMutex);
		auto ready = [this]()
						 REQUIRES(fMutex) { return fClosed || !_IsFull(); };
		if (timeout == B_INFINITE_TIMEOUT)
			fRoom.Wait(guard, ready);
		else if (timeout > 0)
			fRoom.WaitFor(guard, std::chrono::microseconds(timeout), ready);
		if (fClosed)
			return B_BAD_PORT_ID;
		if (_IsFull())
			return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
		fQueue.push_back(message);
		fLastMotion = NULL;
	}
	fChanged.NotifyOne();
	return B_OK;
}


status_t
PortQueue::PushInput(BMessage* message, uint32 mergeKey)
{
	BMessage* merged = NULL;
	{
		MutexLocker guard(fMutex);
		if (fClosed)
			return B_BAD_PORT_ID;
		if (mergeKey != 0 && fLastMotion != NULL && !fQueue.empty()
			&& fQueue.back() == fLastMotion && fLastMotionKey == mergeKey) {
			merged = fQueue.back();
			fQueue.back() = message;
		} else
			fQueue.push_back(message);
		fLastMotion = mergeKey != 0 ? message : NULL;
		fLastMotionKey = mergeKey;
	}
	// The replaced motion was never seen by anyone; it owes nothing.
	delete merged;
	fChanged.NotifyOne();
	return B_OK;
}


BMessage*
PortQueue::Pop(bigtime_t timeout, status_t* status)
{
	BMessage* message = NULL;
	{
		MutexLocker guard(fMutex);
		auto ready = [this]() REQUIRES(fMutex) {
			return !fQueue.empty() || fWoken || fClosed;
		};
		if (timeout == B_INFINITE_TIMEOUT)
			fChanged.Wait(guard, ready);
		else if (timeout > 0)
			fChanged.WaitFor(guard, std::chrono::microseconds(timeout), ready);

		if (!fQueue.empty()) {
			message = fQueue.front();
			fQueue.pop_front();
			if (message == fLastMotion)
				fLastMotion = NULL;
			*status = B_OK;
		} else if (fWoken) {
			fWoken = false;
			*status = B_INTERRUPTED;
		} else if (fClosed)
			*status = B_BAD_PORT_ID;
		else
			*status = timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
	}
	// All: a writer whose wait ends with its timeout must not take the
	// wake-up meant for another.
	if (message != NULL)
		fRoom.NotifyAll();
	return message;
}


void
PortQueue::Wake()
{
	{
		MutexLocker guard(fMutex);
		fWoken = true;
	}
	fChanged.NotifyAll();
}


std::deque<BMessage*>
PortQueue::Close()
{
	std::deque<BMessage*> left;
	{
		MutexLocker guard(fMutex);
		fClosed = true;
		fLastMotion = NULL;
		left.swap(fQueue);
	}
	fChanged.NotifyAll();
	fRoom.NotifyAll();
	return left;
}


bool
PortQueue::IsEmpty() const
{
	MutexLocker guard(fMutex);
	return fQueue.empty();
}


int32
PortQueue::Count() const
{
	MutexLocker guard(fMutex);
	return (int32)fQueue.size();
}

} // namespace BPrivate
