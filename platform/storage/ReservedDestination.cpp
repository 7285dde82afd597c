/*
 * Keeps a process-wide list of reserved destinations, each a folder node and a leaf name. An
 * object is listed from construction to destruction; NoteLanded marks the matching one, and its
 * holder reads that through Landed. One lock guards both the list and the marks.
 */
#include "ReservedDestination.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "support/MutexLocker.h"

namespace BPrivate {

namespace {

Mutex sLock;
std::vector<ReservedDestination*> sReserved GUARDED_BY(sLock);
// Lets every other move skip the lock.
std::atomic<int32> sCount{0};

} // namespace


ReservedDestination::ReservedDestination(dev_t device, ino_t folder,
	const char* leaf) :
	fDevice(device),
	fFolder(folder),
	fLeaf(leaf != NULL ? leaf : "")
{
	MutexLocker guard(sLock);
	sReserved.push_back(this);
	sCount++;
}


ReservedDestination::~ReservedDestination()
{
	// The list holds bare pointers, so the object must leave it before its memory goes.
	MutexLocker guard(sLock);
	sReserved.erase(std::remove(sReserved.begin(), sReserved.end(), this),
		sReserved.end());
	sCount--;
}


bool
ReservedDestination::Landed() const
{
	MutexLocker guard(sLock);
	return fLanded;
}


bool
ReservedDestination::IsReserved(dev_t device, ino_t folder, const char* leaf)
{
	// Read without the lock: only a reservation made before this call is sure to be seen.
	if (sCount == 0)
		return false;
	MutexLocker guard(sLock);
	return _Find(device, folder, leaf) != NULL;
}


void
ReservedDestination::NoteLanded(dev_t device, ino_t folder, const char* leaf)
{
	MutexLocker guard(sLock);
	ReservedDestination* reserved = _Find(device, folder, leaf);
	if (reserved != NULL)
		reserved->fLanded = true;
}


// With sLock held.
ReservedDestination*
ReservedDestination::_Find(dev_t device, ino_t folder, const char* leaf)
	REQUIRES(sLock)
{
	// The earliest reservation wins when two name the same destination.
	for (ReservedDestination* reserved : sReserved) {
		if (reserved->fDevice == device && reserved->fFolder == folder
			&& reserved->fLeaf == leaf)
			return reserved;
	}
	return NULL;
}

} // namespace BPrivate
