/*
 * Keeps a process-wide list of the move destinations that are reserved at the moment. Constructing
 * an object enters it in the list and destroying it takes it out; movers query the list through
 * IsReserved and report back through NoteLanded, both by way of _Find. One mutex guards the list
 * and the landed flags.
 */
#include "ReservedDestination.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace BPrivate {

namespace {

std::mutex sLock;
std::vector<ReservedDestination*> sReserved;
// Lets every other move skip the lock.
std::atomic<int32> sCount{0};

} // namespace


ReservedDestination::ReservedDestination(dev_t device, ino_t folder,
	const char* leaf) :
	fDevice(device),
	fFolder(folder),
	fLeaf(leaf != NULL ? leaf : "")
{
	std::lock_guard<std::mutex> guard(sLock);
	sReserved.push_back(this);
	sCount++;
}


ReservedDestination::~ReservedDestination()
{
	std::lock_guard<std::mutex> guard(sLock);
	sReserved.erase(std::remove(sReserved.begin(), sReserved.end(), this),
		sReserved.end());
	sCount--;
}


bool
ReservedDestination::Landed() const
{
	std::lock_guard<std::mutex> guard(sLock);
	return fLanded;
}


bool
ReservedDestination::IsReserved(dev_t device, ino_t folder, const char* leaf)
{
	if (sCount == 0)
		return false;
	std::lock_guard<std::mutex> guard(sLock);
	return _Find(device, folder, leaf) != NULL;
}


void
ReservedDestination::NoteLanded(dev_t device, ino_t folder, const char* leaf)
{
	std::lock_guard<std::mutex> guard(sLock);
	// Found and marked under one lock: the destructor takes the same lock, so the object cannot go
	// away before its flag is set. No match means that nothing is reserved there now.
	ReservedDestination* reserved = _Find(device, folder, leaf);
	if (reserved != NULL)
		reserved->fLanded = true;
}


// With sLock held.
ReservedDestination*
ReservedDestination::_Find(dev_t device, ino_t folder, const char* leaf)
{
	for (ReservedDestination* reserved : sReserved) {
		if (reserved->fDevice == device && reserved->fFolder == folder
			&& reserved->fLeaf == leaf)
			return reserved;
	}
	return NULL;
}

} // namespace BPrivate
