#ifndef _CHANGE_WATCH_H
#define _CHANGE_WATCH_H

#include <SupportDefs.h>

#include <string>
#include <unordered_set>

#include "StorageUtils.h"

namespace BPrivate {

// Tells whether anything it watches changed since it was last asked, so that
// what was read under the watch can be kept until then. An inotify instance
// of its own; asking is one non-blocking read, usually of nothing. The kernel
// queues a report before the call that caused it returns, so a change made by
// any process is seen at the next question; within one message's handling
// (CheckScope) the instance is read only once, and a change made meanwhile
// is seen from the next message on, or at once after the thread changed the
// file system itself.
// Not locked: its owner serialises the calls.
class ChangeWatch {
public:
	// Watches path for mask, the folder just above it for parentMask too,
	// and every folder above for being moved or removed. Of a path that does
	// not exist (yet), the deepest folder that does is watched for entries
	// appearing in it as well. False when it cannot watch: then Changed()
	// always says so.
	bool WatchPath(const std::string& path, uint32 mask, uint32 parentMask = 0);

	// True when a report arrived since the last call, or when watching is
	// not possible. Costs no system call when asked again within the check
	// scope in which it was last read.
	bool Changed();

	// Drops every watch; Changed() is true once afterwards.
	void Reset();

private:
	bool _Open();

	FileDescriptor fInotify;
	bool fFailed = false;
	bool fReset = true;
	// The check scope in which the instance was last read (0: none).
	uint64 fCheck = 0;
	std::unordered_set<int> fWatches;
};

} // namespace BPrivate

#endif
