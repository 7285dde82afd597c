#include "ChangeWatch.h"

#include "support/CheckScope.h"

#include <cerrno>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// What moves a path away from what it named.
const uint32 kAboveMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR
	| IN_DONT_FOLLOW;
// What makes a missing part of a path appear.
const uint32 kAppearMask = IN_CREATE | IN_MOVED_TO;

// Past this many watches the instance starts afresh rather than keep
// watching what was met long ago.
const size_t kMaxWatches = 8192;

} // namespace


bool
ChangeWatch::_Open()
{
	if (fFailed)
		return false;
	if (fWatches.size() > kMaxWatches)
		Reset();
	if (fInotify.IsValid())
		return true;
	fInotify.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
	if (!fInotify.IsValid())
		fFailed = true;
	return !fFailed;
}


bool
ChangeWatch::WatchPath(const std::string& path, uint32 mask, uint32 parentMask)
{
	if (path.empty() || path[0] != '/' || !_Open())
		return false;
	bool waiting = false;
	for (size_t end = 1;; end = path.find('/', end + 1)) {
		std::string part = path.substr(0, end);
		bool last = end == std::string::npos || end >= path.size();
		uint32 partMask = last ? mask | IN_DONT_FOLLOW : kAboveMask;
		size_t next = last ? end : path.find('/', end + 1);
		if (!last && (next == std::string::npos || next >= path.size()))
			partMask |= parentMask;
		// The deepest folder there is waits for the next part to appear.
		if (!last && !is_folder(path.substr(0, path.find('/', end + 1))))
			partMask |= kAppearMask;
		int watch = inotify_add_watch(fInotify.Get(), part.c_str(),
			partMask | IN_MASK_ADD);
		if (watch < 0) {
			if (errno == ENOSPC || errno == ENOMEM)
				fFailed = true;
			// A missing part is fine while the folder above waits for it.
			return errno == ENOENT && waiting;
		}
		fWatches.insert(watch);
		waiting = (partMask & kAppearMask) != 0;
		if (last)
			return true;
	}
}


bool
ChangeWatch::Changed()
{
	if (fFailed)
		return true;
	bool changed = fReset;
	fReset = false;
	if (!fInotify.IsValid())
		return changed;
	uint64 check = CheckScope::Current();
	if (check != 0 && check == fCheck)
		return changed;
	fCheck = check;
	alignas(struct inotify_event) char buffer[4096];
	while (true) {
		ssize_t length = read(fInotify.Get(), buffer, sizeof(buffer));
		if (length < 0 && errno == EINTR)
			continue;
		if (length <= 0)
			return changed;
		for (ssize_t offset = 0; offset < length;) {
			const struct inotify_event* event
				= (const struct inotify_event*)(buffer + offset);
			if ((event->mask & IN_IGNORED) != 0)
				fWatches.erase(event->wd);
			offset += sizeof(struct inotify_event) + event->len;
		}
		changed = true;
	}
}


void
ChangeWatch::Reset()
{
	fInotify.Reset();
	fWatches.clear();
	fReset = true;
}

} // namespace BPrivate
