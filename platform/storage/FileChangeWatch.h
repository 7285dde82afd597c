#ifndef _FILE_CHANGE_WATCH_H
#define _FILE_CHANGE_WATCH_H

#include "storage/StorageUtils.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace BPrivate {

// Tells which of a few files (absolute paths, which need not exist) may
// have changed, through inotify on their folders: asking costs one read
// that finds nothing, and a change made before the call returns is always
// seen, since the kernel queues the event before the writer's call returns.
// A missing folder is watched through its nearest existing parent, so that
// a settings file made later, folders and all, is seen too. Where inotify
// is refused (the user's limit of instances reached), each call compares
// the files' status instead. Within one message's handling (CheckScope) it
// is asked only once, like ChangeWatch.
//
// Each file belongs to a group, a bit; Changed() tells the groups.
// Not thread-safe: its owner locks.
class FileChangeWatch {
public:
	struct File {
		std::string path;
		uint32 group;
	};

	explicit FileChangeWatch(const std::vector<File>& files);

	// The groups of the files that may have changed since the last call.
	uint32 Changed();

private:
	void _Watch();
	// The watch of an existing folder, -1 when none can be made.
	int _WatchFolder(const std::string& folder);
	uint32 _ReadEvents();
	uint32 _CompareStatus();
	uint32 _AllGroups() const;

	// What matters in one watched folder: the files of ours (their
	// groups), and the missing folders on the way to them (all groups).
	struct Watch {
		std::map<std::string, uint32> files;
		std::set<std::string> children;
	};

	std::vector<File> fFiles;
	FileDescriptor fInotify;
	std::map<int, Watch> fWatches;
	// The check scope in which it was last asked (0: none).
	uint64 fCheck = 0;
	// Without inotify: each file's device, node, size and change time.
	std::vector<std::string> fStatus;
};

} // namespace BPrivate

#endif
