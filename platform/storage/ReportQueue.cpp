#include "storage/ReportQueue.h"

#include "app/PortQueue.h"
#include "app/PortRegistry.h"
#include "support/MutexLocker.h"

#include <memory>

namespace BPrivate {

namespace {

// How soon reports a target could not take are offered again.
const bigtime_t kRetryWait = 10000;

// While a local target's queue holds this many messages, its reports wait
// here; it is asked again after kPaceWait.
const int32 kPaceDepth = 4;
const bigtime_t kPaceWait = 2000;

// A target of this process with kPaceDepth messages waiting already.
bool
is_busy_local_target(const BMessenger& target)
{
	if (!target.IsTargetLocal())
		return false;
	std::shared_ptr<PortQueue> port = PortRegistry::Default().FindPort(
		target.Port());
	return port != NULL && port->Count() >= kPaceDepth;
}

} // namespace


void
ReportQueue::Post(const BMessenger& target, const BMessage& message)
{
	MutexLocker locker(fLock);
	fOutgoing.push_back(Outgoing{target, message});
}


void
ReportQueue::Deliver(std::vector<BMessenger>* gone)
{
	std::vector<Outgoing> outgoing;
	{
		MutexLocker locker(fLock);
		outgoing.swap(fOutgoing);
	}
	for (Outgoing& item : outgoing)
		fBacklog[item.target].push_back(std::move(item.message));

	// Sent without the lock, and without waiting.
	fPaced = false;
	for (auto target = fBacklog.begin(); target != fBacklog.end();) {
		std::deque<BMessage>& queue = target->second;
		while (!queue.empty()) {
			if (is_busy_local_target(target->first)) {
				fPaced = true;
				break;
			}
			status_t status = target->first.SendMessage(&queue.front(),
				(BHandler*)NULL, 0);
			if (status == B_WOULD_BLOCK || status == B_TIMED_OUT)
				break;
			if (status == B_BAD_PORT_ID || status == B_BAD_HANDLER) {
				gone->push_back(target->first);
				queue.clear();
				break;
			}
			queue.pop_front();
		}
		target = queue.empty() ? fBacklog.erase(target) : std::next(target);
	}
}


bool
ReportQueue::IsEmpty()
{
	MutexLocker locker(fLock);
	return fOutgoing.empty() && fBacklog.empty();
}


bigtime_t
ReportQueue::RetryWait() const
{
	if (fBacklog.empty())
		return -1;
	return fPaced ? kPaceWait : kRetryWait;
}

} // namespace BPrivate
