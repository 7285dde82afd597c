#ifndef _PORT_QUEUE_H
#define _PORT_QUEUE_H

#include <SupportDefs.h>

#include <deque>

#include "support/ConditionVariable.h"

class BMessage;

namespace BPrivate {

// A port of this process: the queue a looper reads, or a reply slot that a
// synchronous sender waits on. Messengers reach it by its id through the
// PortRegistry; the queue owns the messages it holds.
//
// A port of a capacity holds that many messages for ordinary writers: a
// writer of a full port waits for room up to its timeout (B_WOULD_BLOCK at
// once for 0, B_TIMED_OUT later). Input (the screen's, a window's own
// carriers, frames from other teams) is taken whatever the count, so that
// no thread that must not stall waits on a busy looper and nothing of it
// is lost; a pointer motion queued as input last is replaced by the next
// one of the same merge key, so that a busy window's queue never fills
// with motion. A capacity of 0 (reply slots) never fills.
//
// The port keeps what a sender of node monitor reports needs to pace a slow
// reader without asking it anything: how many reports wait, since when,
// whether the reader is handling one and what the last one cost it.
class PortQueue {
public:
	explicit PortQueue(port_id id, int32 capacity = 0) :
		fID(id),
		fCapacity(capacity)
	{
	}
	~PortQueue();
	PortQueue(const PortQueue&) = delete;
	PortQueue& operator=(const PortQueue&) = delete;

	port_id ID() const { return fID; }
	int32 Capacity() const { return fCapacity; }

	// Takes the message once there is room, waiting up to timeout.
	// B_BAD_PORT_ID once the port is closed, B_WOULD_BLOCK (timeout 0) or
	// B_TIMED_OUT while it stays full; the message then stays the caller's.
	status_t Push(BMessage* message, bigtime_t timeout = B_INFINITE_TIMEOUT);
	// Takes the message at once, full or not. mergeKey: 0, or the key of a
	// motion that replaces the message queued last when that was pushed
	// here with the same key (and deletes it).
	status_t PushInput(BMessage* message, uint32 mergeKey = 0);
	// The next message, waiting up to timeout. NULL with B_TIMED_OUT (or
	// B_WOULD_BLOCK for 0), B_INTERRUPTED after Wake, B_BAD_PORT_ID once
	// closed and empty.
	BMessage* Pop(bigtime_t timeout, status_t* status);
	// Makes one waiting (or the next) Pop return without a message.
	void Wake();
	// No more messages are taken; returns those still queued. Writers
	// waiting for room get B_BAD_PORT_ID.
	std::deque<BMessage*> Close();

	bool IsEmpty() const;
	int32 Count() const;

	// The reader (its looper's lock held) begins handling the message it
	// took last; it finishes as it asks for the next one.
	void BeginDispatch(const BMessage* message);

	struct ReportLoad {
		// Reports queued and not taken yet; when the oldest of them came
		// (about: when the count last left 0, or a report was taken).
		int32 waiting = 0;
		bigtime_t waitingSince = 0;
		// When the reader began the report it handles; 0 for none.
		bigtime_t begun = 0;
		// What the last report it finished cost it; -1 before the first.
		bigtime_t lastCost = -1;
	};
	ReportLoad Reports() const;

private:
	bool _IsFull() const REQUIRES(fMutex);
	void _Queued(const BMessage* message) REQUIRES(fMutex);
	void _Taken(const BMessage* message) REQUIRES(fMutex);

	const port_id fID;
	const int32 fCapacity;
	mutable Mutex fMutex;
	ConditionVariable fChanged;
	ConditionVariable fRoom;
	std::deque<BMessage*> fQueue GUARDED_BY(fMutex);
	// The message queued last, when it was a motion pushed as input.
	BMessage* fLastMotion GUARDED_BY(fMutex) = NULL;
	uint32 fLastMotionKey GUARDED_BY(fMutex) = 0;
	ReportLoad fReports GUARDED_BY(fMutex);
	bool fClosed GUARDED_BY(fMutex) = false;
	bool fWoken GUARDED_BY(fMutex) = false;
};

} // namespace BPrivate

#endif
