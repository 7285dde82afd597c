#ifndef _REPORT_QUEUE_H
#define _REPORT_QUEUE_H

#include <Message.h>
#include <Messenger.h>

#include <deque>
#include <map>
#include <vector>

#include "support/Mutex.h"

namespace BPrivate {

// The node monitor's reports on their way to their targets, in order per
// target. Any thread may post (the queue's own lock, a leaf); delivering,
// and asking what is left, is the reader thread's alone. A target whose
// queue is full keeps its reports here for the next turn, so that one busy
// target neither loses reports nor holds up the others; a busy local target
// gets them a few at a time, so that pointer, key and update messages never
// queue behind thousands of reports.
class ReportQueue {
public:
	void Post(const BMessenger& target, const BMessage& message);

	// Sends what the targets take now, without waiting; targets that no
	// longer exist are added to gone, their reports dropped.
	void Deliver(std::vector<BMessenger>* gone);
	// Nothing posted or waiting.
	bool IsEmpty();
	// How soon to deliver again for what waits; -1 when nothing does.
	bigtime_t RetryWait() const;

private:
	struct Outgoing {
		BMessenger target;
		BMessage message;
	};

	Mutex fLock;
	std::vector<Outgoing> fOutgoing GUARDED_BY(fLock);
	// Reports their targets could not take yet; the reader's own.
	std::map<BMessenger, std::deque<BMessage>> fBacklog;
	// Some backlog waits for a busy local target.
	bool fPaced = false;
};

} // namespace BPrivate

#endif
