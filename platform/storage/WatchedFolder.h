#ifndef _WATCHED_FOLDER_H
#define _WATCHED_FOLDER_H

#include <Message.h>
#include <Messenger.h>
#include <Node.h>

#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "StorageUtils.h"

namespace BPrivate {

typedef std::unordered_map<std::string, ino_t> EntryMap;
// Names by node: the rows a watcher shows, which go by node.
typedef std::unordered_map<ino_t, std::set<std::string>> RowMap;

struct Watcher {
	BMessenger target;
	uint32 flags;
};

// The node monitor's record of one watched folder: its names and nodes as
// the events tell them, and the rows its watchers were told of. inotify
// names no nodes: a node is read by stat when the event is read, and by then
// the name may stand for another node already. Such a reading is right
// unless an event for that name follows before the kernel's queue is next
// seen empty; until then it is unconfirmed, and an event for it puts the
// record in doubt. A record in doubt is compared with the folder's listing
// as soon as the folder is quiet. Guarded by NodeMonitor::fLock.
//
// A watcher drops every row of a node it is told has left. A report of a
// name whose node may be misread, that would take the row of another name
// of that node, which may be an entry that stays, is held back: the
// listing sets those rows right, each node in one report.
//
// A folder on a file system that can be taken away is held open only while
// the monitor works on it (Fd, Release), so that it never keeps its disk
// from being unmounted. One on a network or user-space file system, whose
// changes made elsewhere inotify never sees, is also listed on a timer, off
// the reader's thread.
struct WatchedFolder {
	node_ref ref;
	int watch = -1;
	bool detachable = false;
	// Where it was when watching began: its parent's node and its name.
	ino_t parent = -1;
	std::string leaf;
	EntryMap entries; // as the events tell
	RowMap rows; // as reported to the watchers
	std::vector<Watcher> watchers;

	std::unordered_set<std::string> unconfirmed;
	bool listingUnconfirmed = false;
	bool doubt = false;
	bigtime_t doubtSince = 0;

	// Listed on a timer: when next, how often now, whether a listing is on
	// its way, and how many events came before it began.
	bool polled = false;
	bigtime_t pollInterval = 0;
	bigtime_t nextPoll = 0;
	bool listing = false;
	uint64 events = 0;
	uint64 eventsAtListing = 0;
	// Tells this record's listings from those of an earlier one.
	uint64 serial = 0;

	// A descriptor on the folder (-1 when it cannot be opened any more),
	// held until Release for a detachable folder.
	int Fd();
	void Hold(FileDescriptor fd) { fFd = std::move(fd); }
	void Release();
	// The names and nodes in the folder now.
	status_t List(EntryMap* now);
	// The folder's entries and the watchers' rows are now.
	void Start(EntryMap& now);
	// The node under name now, unconfirmed; -1 when there is none.
	ino_t NodeOf(const std::string& name);
	void Doubt();
	// Whether a report that takes the rows of node, where leaving goes and
	// arriving (maybe empty) comes, may be sent now.
	bool MayTakeRows(ino_t node, const std::string& leaving,
		const std::string& arriving) const;
	// What the watchers do with a report: every row of node goes, or one
	// row comes.
	void RowsTaken(ino_t node) { rows.erase(node); }
	void RowAdded(ino_t node, const std::string& name);
	// Lists the folder and adds to reports what brings its watchers' rows
	// to the listing; the listing's status.
	status_t Reconcile(std::vector<BMessage>* reports);
	// The same with a listing made already.
	void Reconcile(EntryMap& now, std::vector<BMessage>* reports);
	// A B_NODE_MONITOR report of an entry of this folder.
	BMessage Report(int32 opcode, ino_t node, const std::string& name) const;

private:
	FileDescriptor fFd;

	void _ReportNode(ino_t node, const std::set<std::string>& shown,
		const std::set<std::string>& listed, std::vector<BMessage>* reports);
};

// The names and nodes in the folder fd refers to; every node read by stat
// when statEach is set (file systems whose listings give other numbers).
status_t list_folder(int fd, bool statEach, EntryMap* now);

// A B_ENTRY_MOVED report; either directory may be -1, a folder nobody
// watches.
BMessage move_report(dev_t device, int64 from, int64 to, ino_t node,
	const std::string& name);

} // namespace BPrivate

#endif
