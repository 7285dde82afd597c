#ifndef _FILE_CHANGE_WATCH_H
#define _FILE_CHANGE_WATCH_H

#include "storage/StorageUtils.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace BPrivate {

// Tells whether any of a few files (absolute paths, which need not exist)
// may have changed, through inotify on their folders: asking costs one read
// that finds nothing, and a change made before the call returns is always
// seen, since the kernel queues the event before the writer's call returns.
// A missing folder is watched through its nearest existing parent, so that
// a settings file made later, folders and all, is seen too.
//
// Not thread-safe: its owner locks.
class FileChangeWatch {
public:
	explicit FileChangeWatch(const std::vector<std::string>& files);

	// True when a file may have changed since the last call; also when
	// watching is impossible (no inotify), so that callers read afresh.
	bool Changed();

private:
	void _Watch();
	// The watch of an existing folder, -1 when none can be made.
	int _WatchFolder(const std::string& folder);

	// What matters in one watched folder: the files of ours, and the
	// missing folders on the way to them.
	struct Watch {
		std::set<std::string> files;
		std::set<std::string> children;
	};

	std::vector<std::string> fFiles;
	FileDescriptor fInotify;
	std::map<int, Watch> fWatches;
};

} // namespace BPrivate

#endif
