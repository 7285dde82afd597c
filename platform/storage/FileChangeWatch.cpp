/*
 * Reports the group bits of listed files that may have changed. _Watch() maps inotify watch
 * numbers to the leaf names and awaited folders that matter there; Changed() drains the queue and
 * has the whole map rebuilt when a watch or events were lost or an awaited folder appeared.
 * Without an inotify descriptor, Changed() compares stat texts kept in fStatus.
 */
#include "storage/FileChangeWatch.h"

#include "support/CheckScope.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace BPrivate {

namespace {

const uint32 kFileEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
	| IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF
	| IN_ONLYDIR;

std::string
status_of(const std::string& path)
{
	struct stat st;
	// A missing file gives an empty text, which equals a fresh fStatus slot, so creation and
	// removal both show as differences.
	if (stat(path.c_str(), &st) != 0)
		return std::string();
	return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":"
		+ std::to_string(st.st_size) + ":" + std::to_string(st.st_ctim.tv_sec)
		+ "." + std::to_string(st.st_ctim.tv_nsec) + ":"
		+ std::to_string(st.st_mtim.tv_sec) + "."
		+ std::to_string(st.st_mtim.tv_nsec);
}

} // namespace


FileChangeWatch::FileChangeWatch(const std::vector<File>& files) :
	fFiles(files)
{
	_Watch();
}


uint32
FileChangeWatch::_AllGroups() const
{
	uint32 groups = 0;
	for (const File& file : fFiles)
		groups |= file.group;
	return groups;
}


void
FileChangeWatch::_Watch()
{
	fWatches.clear();
	fInotify.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
	if (!fInotify.IsValid()) {
		// Sets the baseline; its result is dropped so that the next call reports only later
		// differences.
		_CompareStatus();
		return;
	}
	for (const File& file : fFiles) {
		std::string folder;
		std::string leaf;
		split_path(file.path, &folder, &leaf);
		if (leaf.empty())
			continue;
		if (is_folder(folder)) {
			// inotify returns the same number for a folder already watched, so files sharing a
			// folder gather in one entry.
			int watch = _WatchFolder(folder);
			if (watch >= 0)
				fWatches[watch].files[leaf] |= file.group;
			continue;
		}
		// A missing folder: its nearest existing parent tells when the next
		// folder on the way appears.
		std::string missing = folder;
		// With only /a existing, the file /a/b/c/f makes this climb from /a/b/c to /a/b and watch
		// /a for "b". Once b appears, a rebuild waits for "c" in /a/b.
		while (true) {
			std::string parent;
			std::string child;
			split_path(missing, &parent, &child);
			if (child.empty())
				break;
			if (is_folder(parent)) {
				int watch = _WatchFolder(parent);
				if (watch >= 0)
					fWatches[watch].children.insert(child);
				break;
			}
			missing = parent;
		}
	}
}


int
FileChangeWatch::_WatchFolder(const std::string& folder)
{
	// IN_MASK_ADD: one folder may hold files of ours and be the parent of a
	// missing folder at once.
	return inotify_add_watch(fInotify.Get(), folder.c_str(),
		kFileEvents | IN_MASK_ADD);
}


uint32
FileChangeWatch::Changed()
{
	uint64 check = CheckScope::Current();
	if (check != 0 && check == fCheck)
		return 0;
	fCheck = check;
	return fInotify.IsValid() ? _ReadEvents() : _CompareStatus();
}


uint32
FileChangeWatch::_ReadEvents()
{
	uint32 changed = 0;
	bool rewatch = false;
	alignas(inotify_event) char buffer[4096];
	while (true) {
		ssize_t length = read(fInotify.Get(), buffer, sizeof(buffer));
		if (length < 0 && errno == EINTR)
			continue;
		if (length <= 0)
			break;
		for (ssize_t offset = 0; offset < length;) {
			const inotify_event* event = (const inotify_event*)(buffer
				+ offset);
			offset += sizeof(inotify_event) + event->len;
			if ((event->mask
					& (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF
						| IN_MOVE_SELF))
				!= 0) {
				// Events were lost or a watched folder went away, so nothing can be ruled out.
				changed |= _AllGroups();
				rewatch = true;
				continue;
			}
			auto found = fWatches.find(event->wd);
			// No name means the event concerns the folder itself, such as IN_ATTRIB on it.
			if (found == fWatches.end() || event->len == 0)
				continue;
			if (found->second.children.count(event->name) > 0) {
				// A folder on the way to our files appeared.
				changed |= _AllGroups();
				rewatch = true;
				continue;
			}
			auto file = found->second.files.find(event->name);
			if (file != found->second.files.end())
				changed |= file->second;
		}
	}
	// Done after the queue is drained, as _Watch() replaces the descriptor and the map the loop
	// uses.
	if (rewatch)
		_Watch();
	return changed;
}


uint32
FileChangeWatch::_CompareStatus()
{
	uint32 changed = 0;
	fStatus.resize(fFiles.size());
	for (size_t i = 0; i < fFiles.size(); i++) {
		std::string status = status_of(fFiles[i].path);
		if (status != fStatus[i])
			changed |= fFiles[i].group;
		fStatus[i] = status;
	}
	return changed;
}

} // namespace BPrivate
