/*
 * Holds copies of recently started drags in one lock-guarded queue, oldest first, so Add trims
 * from the front and Find scans what remains.
 */
#include "DragRecords.h"

#include "MessagePrivate.h"
#include "support/MutexLocker.h"

#include <deque>
#include <random>
#include <utility>

namespace BPrivate {

namespace {

Mutex sLock;
std::deque<std::pair<uint64, std::shared_ptr<const BMessage>>>
	sDrags GUARDED_BY(sLock);


// Add calls this with sLock held, which also serializes use of sSource.
uint64
new_id()
{
	static std::random_device sSource;
	uint64 id = 0;
	while (id == 0)
		id = ((uint64)sSource() << 32) | sSource();
	return id;
}

} // namespace


uint64
DragRecords::Add(const BMessage& drag)
{
	std::shared_ptr<BMessage> copy = std::make_shared<BMessage>(drag);
	MessagePrivate(copy.get()).ClearDelivery();
	MutexLocker locker(sLock);
	uint64 id = new_id();
	sDrags.emplace_back(id, std::move(copy));
	while (sDrags.size() > kKept)
		sDrags.pop_front();
	return id;
}


std::shared_ptr<const BMessage>
DragRecords::Find(uint64 id)
{
	MutexLocker locker(sLock);
	for (const auto& drag : sDrags) {
		// Shared ownership keeps the drag valid for the caller even after Add evicts it.
		if (drag.first == id)
			return drag.second;
	}
	return nullptr;
}

} // namespace BPrivate
