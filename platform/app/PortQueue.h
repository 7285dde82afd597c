#ifndef _PORT_QUEUE_H
#define _PORT_QUEUE_H

#include <SupportDefs.h>

#include <condition_variable>
#include <deque>
#include <mutex>

class BMessage;

namespace BPrivate {

// A port of this process: the queue a looper reads, or a reply slot that a
// synchronous sender waits on. Messengers reach it by its id through the
// PortRegistry; the queue owns the messages it holds. It grows as needed, so
// no sender is ever refused or blocked for a full queue and nothing is lost.
class PortQueue {
public:
	explicit PortQueue(port_id id) :
		fID(id)
	{
	}
	~PortQueue();
	PortQueue(const PortQueue&) = delete;
	PortQueue& operator=(const PortQueue&) = delete;

	port_id ID() const { return fID; }

	// Takes the message. B_BAD_PORT_ID once the port is closed (the message
	// then stays the caller's).
	status_t Push(BMessage* message);
	// The next message, waiting up to timeout. NULL with B_TIMED_OUT (or
	// B_WOULD_BLOCK for 0), B_INTERRUPTED after Wake, B_BAD_PORT_ID once
	// closed and empty.
	BMessage* Pop(bigtime_t timeout, status_t* status);
	// Makes one waiting (or the next) Pop return without a message.
	void Wake();
	// No more messages are taken; returns those still queued.
	std::deque<BMessage*> Close();

	bool IsEmpty() const;
	int32 Count() const;

private:
	const port_id fID;
	mutable std::mutex fMutex;
	std::condition_variable fChanged;
	std::deque<BMessage*> fQueue;
	bool fClosed = false;
	bool fWoken = false;
};

} // namespace BPrivate

#endif
