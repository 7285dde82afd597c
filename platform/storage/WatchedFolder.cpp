#include "storage/WatchedFolder.h"

#include "storage/FolderRegistry.h"

#include <AppDefs.h>
#include <NodeMonitor.h>
#include <OS.h>

#include <algorithm>
#include <dirent.h>
#include <iterator>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>

namespace BPrivate {

// Nodes come from the listing itself except for folders, which may be mount
// points whose listed node is not the one stat gives.
status_t
list_folder(int fd, bool statEach, EntryMap* now)
{
	FolderStream stream = open_folder_stream(fd);
	if (!stream)
		return status_from_errno();
	now->clear();
	while (struct dirent* dirent = readdir(stream.get())) {
		if (is_dot_or_dot_dot(dirent->d_name))
			continue;
		ino_t node = dirent->d_ino;
		if (statEach || dirent->d_type == DT_DIR
			|| dirent->d_type == DT_UNKNOWN) {
			struct stat st;
			if (fstatat(fd, dirent->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
				continue;
			node = st.st_ino;
		}
		(*now)[dirent->d_name] = node;
	}
	return B_OK;
}


int
WatchedFolder::Fd()
{
	if (!fFd.IsValid())
		FolderRegistry::Default().Open(ref.device, ref.node, &fFd);
	return fFd.Get();
}


void
WatchedFolder::Release()
{
	if (detachable)
		fFd.Reset();
}


status_t
WatchedFolder::List(EntryMap* now)
{
	int fd = Fd();
	if (fd < 0)
		return B_ENTRY_NOT_FOUND;
	return list_folder(fd, polled, now);
}


ino_t
WatchedFolder::NodeOf(const std::string& name)
{
	struct stat st;
	if (fstatat(Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
		return -1;
	unconfirmed.insert(name);
	return st.st_ino;
}


void
WatchedFolder::Doubt()
{
	if (doubt)
		return;
	doubt = true;
	doubtSince = system_time();
}


void
WatchedFolder::Start(EntryMap& now)
{
	entries.swap(now);
	rows.clear();
	for (const auto& [name, node] : entries)
		rows[node].insert(name);
}


// Two names of one node are hard links, whose rows go together; but the
// node of a name read unconfirmed may be misread, and be that of another
// name, an entry that stays.
bool
WatchedFolder::MayTakeRows(ino_t node, const std::string& leaving,
	const std::string& arriving) const
{
	if (!doubt || unconfirmed.count(leaving) == 0)
		return true;
	auto found = rows.find(node);
	if (found == rows.end())
		return true;
	for (const std::string& name : found->second) {
		if (name != leaving && name != arriving)
			return false;
	}
	return true;
}


void
WatchedFolder::RowAdded(ino_t node, const std::string& name)
{
	rows[node].insert(name);
}


// Each node whose rows differ from its names in the listing is reported
// once: rows only to come are creations; a row to go takes every row of
// the node, so the node is reported moved within the folder, which takes
// its rows and brings one back in one report (a rename), and its other
// names come as creations. Nodes no longer listed are removed last, so
// that the rows are never fewer than the entries that stay.
status_t
WatchedFolder::Reconcile(std::vector<BMessage>* reports)
{
	EntryMap now;
	status_t status = List(&now);
	if (status == B_OK)
		Reconcile(now, reports);
	return status;
}


void
WatchedFolder::Reconcile(EntryMap& now, std::vector<BMessage>* reports)
{
	// Nodes in the order of their names, so that the reports come in the
	// same order whatever the hashing.
	std::map<std::string, ino_t> sorted(now.begin(), now.end());
	RowMap listed;
	std::vector<ino_t> order;
	for (const auto& [name, node] : sorted) {
		std::set<std::string>& names = listed[node];
		if (names.empty())
			order.push_back(node);
		names.insert(name);
	}

	const std::set<std::string> none;
	for (ino_t node : order) {
		auto shown = rows.find(node);
		_ReportNode(node, shown != rows.end() ? shown->second : none,
			listed[node], reports);
	}
	std::map<std::string, ino_t> gone;
	for (const auto& [node, names] : rows) {
		if (listed.count(node) == 0 && !names.empty())
			gone[*names.begin()] = node;
	}
	for (const auto& [name, node] : gone)
		reports->push_back(Report(B_ENTRY_REMOVED, node, name));
	entries.swap(now);
	rows.swap(listed);
	doubt = false;
	unconfirmed.clear();
	// Events of changes the listing saw already may still be queued.
	listingUnconfirmed = true;
}


void
WatchedFolder::_ReportNode(ino_t node, const std::set<std::string>& shown,
	const std::set<std::string>& listed, std::vector<BMessage>* reports)
{
	if (shown == listed)
		return;
	std::set<std::string> coming;
	std::set_difference(listed.begin(), listed.end(), shown.begin(),
		shown.end(), std::inserter(coming, coming.end()));
	bool rowGoes = coming.size() + shown.size() != listed.size();
	if (rowGoes) {
		std::string moved = coming.empty() ? *listed.begin() : *coming.begin();
		reports->push_back(move_report(ref.device, (int64)ref.node,
			(int64)ref.node, node, moved));
		coming = listed;
		coming.erase(moved);
	}
	for (const std::string& name : coming)
		reports->push_back(Report(B_ENTRY_CREATED, node, name));
}


BMessage
WatchedFolder::Report(int32 opcode, ino_t node, const std::string& name) const
{
	BMessage message(B_NODE_MONITOR);
	message.AddInt32("opcode", opcode);
	message.AddInt32("device", (int32)ref.device);
	message.AddInt64("directory", (int64)ref.node);
	message.AddInt64("node", (int64)node);
	message.AddString("name", name.c_str());
	return message;
}


BMessage
move_report(dev_t device, int64 from, int64 to, ino_t node,
	const std::string& name)
{
	BMessage message(B_NODE_MONITOR);
	message.AddInt32("opcode", B_ENTRY_MOVED);
	message.AddInt32("device", (int32)device);
	message.AddInt64("from directory", from);
	message.AddInt64("to directory", to);
	message.AddInt64("node", (int64)node);
	message.AddString("name", name.c_str());
	return message;
}

} // namespace BPrivate
