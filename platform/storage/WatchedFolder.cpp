#include "storage/WatchedFolder.h"

#include <AppDefs.h>
#include <NodeMonitor.h>
#include <OS.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace BPrivate {

// Nodes come from the listing itself except for folders, which may be mount
// points whose listed node is not the one stat gives.
status_t
WatchedFolder::List(EntryMap* now) const
{
	FolderStream stream = open_folder_stream(fd.Get());
	if (!stream)
		return status_from_errno();
	now->clear();
	while (struct dirent* dirent = readdir(stream.get())) {
		if (is_dot_or_dot_dot(dirent->d_name))
			continue;
		ino_t node = dirent->d_ino;
		if (dirent->d_type == DT_DIR || dirent->d_type == DT_UNKNOWN) {
			struct stat st;
			if (fstatat(fd.Get(), dirent->d_name, &st, AT_SYMLINK_NOFOLLOW)
				!= 0)
				continue;
			node = st.st_ino;
		}
		(*now)[dirent->d_name] = node;
	}
	return B_OK;
}


ino_t
WatchedFolder::NodeOf(const std::string& name)
{
	struct stat st;
	if (fstatat(fd.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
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


// Two names of one node are hard links, whose rows go together; but in a
// folder in doubt one of them may be misread, and the other's row must come
// back.
void
WatchedFolder::NoteRowsTaken(ino_t node, const std::string& except)
{
	if (!doubt)
		return;
	for (const auto& [name, other] : entries) {
		if (other == node && name != except)
			bereft.insert(name);
	}
}


// Every difference is told once: a name gone or standing for another node
// is a removal of the node reported, a name new or standing for another
// node a creation. A node whose rows such a removal takes away, but which
// is still there under another name, is reported again under that name.
bool
WatchedFolder::Reconcile(std::vector<BMessage>* reports)
{
	EntryMap now;
	if (List(&now) != B_OK)
		return false;
	std::unordered_set<ino_t> taken;
	for (const auto& [name, node] : entries) {
		auto found = now.find(name);
		if (found == now.end() || found->second != node) {
			reports->push_back(Report(B_ENTRY_REMOVED, node, name));
			taken.insert(node);
		}
	}
	for (const auto& [name, node] : now) {
		auto old = entries.find(name);
		bool same = old != entries.end() && old->second == node;
		if (!same || taken.count(node) != 0 || bereft.count(name) != 0)
			reports->push_back(Report(B_ENTRY_CREATED, node, name));
	}
	entries.swap(now);
	bereft.clear();
	doubt = false;
	unconfirmed.clear();
	// Events of changes the listing saw already may still be queued.
	listingUnconfirmed = true;
	return true;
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

} // namespace BPrivate
