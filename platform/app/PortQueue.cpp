/*
 * Hands message pointers from writers to a reader under one mutex, with two condition variables:
 * fChanged wakes readers and fRoom wakes writers held up in Push. Ownership moves with the
 * pointer: to the queue on B_OK, to the caller through Pop or Close, and the destructor deletes
 * what is left. _Queued, _Taken and BeginDispatch keep the timing of B_NODE_MONITOR messages in
 * fReports under that same mutex. Waiters are notified after it is released.
 */
#include "PortQueue.h"

#include <AppDefs.h>
#include <Message.h>
#include <OS.h>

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


void
PortQueue::_Queued(const BMessage* message)
{
	if (message->what != B_NODE_MONITOR)
		return;
	// Only the step from 0 to 1 sets the time: with reports queued at 100 and 200, waitingSince
	// stays 100 until one is taken.
	if (fReports.waiting++ == 0)
		fReports.waitingSince = system_time();
}


void
PortQueue::_Taken(const BMessage* message)
{
	bigtime_t now = system_time();
	// Pop calls this before it waits, so idle time is not charged to the report: begun at 1000 and
	// asked again at 1500 gives a lastCost of 500. Clearing begun keeps the second call in the
	// same Pop from measuring again.
	if (fReports.begun > 0) {
		fReports.lastCost = now - fReports.begun;
		fReports.begun = 0;
	}
	if (message == NULL || message->what != B_NODE_MONITOR)
		return;
	fReports.waiting--;
	fReports.waitingSince = now;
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
		// The wait may have timed out or been skipped, so room is checked again under the lock.
		if (_IsFull())
			return timeout <= 0 ? B_WOULD_BLOCK : B_TIMED_OUT;
		fQueue.push_back(message);
		fLastMotion = NULL;
		_Queued(message);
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
		// Push, a PushInput without a key and the Pop that takes the motion clear fLastMotion, so
		// it never points at a message already handed out. A merge keeps the place in the queue:
		// [A, M1] becomes [A, M2].
		if (mergeKey != 0 && fLastMotion != NULL && !fQueue.empty()
			&& fQueue.back() == fLastMotion && fLastMotionKey == mergeKey) {
			merged = fQueue.back();
			fQueue.back() = message;
		} else
			fQueue.push_back(message);
		if (merged == NULL)
			_Queued(message);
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
		// Asking for the next message finishes the one in hand.
		_Taken(NULL);
		auto ready = [this]() REQUIRES(fMutex) {
			return !fQueue.empty() || fWoken || fClosed;
		};
		if (timeout == B_INFINITE_TIMEOUT)
			fChanged.Wait(guard, ready);
		else if (timeout > 0)
			fChanged.WaitFor(guard, std::chrono::microseconds(timeout), ready);

		// Queued messages come first: a Wake or Close shows only in a Pop that finds the queue
		// empty.
		if (!fQueue.empty()) {
			message = fQueue.front();
			fQueue.pop_front();
			if (message == fLastMotion)
				fLastMotion = NULL;
			_Taken(message);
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
		fReports = ReportLoad();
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


void
PortQueue::BeginDispatch(const BMessage* message)
{
	if (message->what != B_NODE_MONITOR)
		return;
	MutexLocker guard(fMutex);
	fReports.begun = system_time();
}


PortQueue::ReportLoad
PortQueue::Reports() const
{
	MutexLocker guard(fMutex);
	return fReports;
}

} // namespace BPrivate
