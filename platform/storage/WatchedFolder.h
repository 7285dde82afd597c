#ifndef _WATCHED_FOLDER_H
#define _WATCHED_FOLDER_H

#include <Message.h>
#include <Messenger.h>
#include <Node.h>

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "StorageUtils.h"

namespace BPrivate {

typedef std::unordered_map<std::string, ino_t> EntryMap;

struct Watcher {
	BMessenger target;
	uint32 flags;
};

// The node monitor's record of one watched folder: its names and nodes as
// reported to its watchers. inotify names no nodes: a node is read by stat
// when the event is read, and by then the name may stand for another node
// already. Such a reading is right unless an event for that name follows
// before the kernel's queue is next seen empty; until then it is
// unconfirmed, and an event for it puts the record in doubt. A record in
// doubt is compared with the folder's listing as soon as the folder is
// quiet. Guarded by NodeMonitor::fLock.
struct WatchedFolder {
	node_ref ref;
	int watch = -1;
	FileDescriptor fd;
	EntryMap entries; // as reported to the watchers
	std::vector<Watcher> watchers;

	std::unordered_set<std::string> unconfirmed;
	bool listingUnconfirmed = false;
	bool doubt = false;
	// While in doubt: names whose rows a report about their node under
	// another (maybe misread) name took away, to be reported again.
	std::unordered_set<std::string> bereft;
	bigtime_t doubtSince = 0;

	// The names and nodes in the folder now.
	status_t List(EntryMap* now) const;
	// The node under name now, unconfirmed; -1 when there is none.
	ino_t NodeOf(const std::string& name);
	void Doubt();
	// Watchers drop every row of a node they are told has left; in doubt,
	// the folder's other names of it (but except) are to come back.
	void NoteRowsTaken(ino_t node, const std::string& except);
	// Lists the folder and adds to reports what brings its watchers' rows
	// to the listing; false when it cannot be listed.
	bool Reconcile(std::vector<BMessage>* reports);
	// A B_NODE_MONITOR report of an entry of this folder.
	BMessage Report(int32 opcode, ino_t node, const std::string& name) const;
};

} // namespace BPrivate

#endif
