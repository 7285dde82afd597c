#include <NodeMonitor.h>

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/eventfd.h>
#include <cstring>
#include <sys/inotify.h>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "FolderRegistry.h"
#include "NodeMonitorPrivate.h"
#include "ReportQueue.h"
#include "StorageUtils.h"
#include "WatchedFolder.h"
#include "support/ConditionVariable.h"

using namespace BPrivate;

namespace {

// Wakes the reader through its eventfd. A write that fails finds the
// counter full: the reader is awake already.
void
wake_up(int fd)
{
	uint64 one = 1;
	ssize_t written = write(fd, &one, sizeof(one));
	(void)written;
}

// The directory given for the side of a move that no watched folder saw.
const int64 kUnknownDirectory = -1;
// How long a move out waits for its move in to show up (inotify may hand
// the two halves out in separate reads).
const bigtime_t kPairingWait = 20000;
// A folder whose record is in doubt is listed again once no event has come
// for this long, or, in a steady stream of changes, once the doubt is this
// old and the queue is empty for a moment.
const bigtime_t kQuietWait = 20000;
const bigtime_t kLongestDoubt = 250000;

// Folders listed on a timer: the first interval unless set, how far it
// grows while nothing changes, how long a listing may take before its
// result is of no use, and the longest interval a slow listing leads to.
const bigtime_t kPollInterval = 2000000;
const int kIdleBackOff = 5;
const bigtime_t kListingLimit = 10000000;
const bigtime_t kLongestPollInterval = 60000000;
// Listers at most at a time: many folders of one hung share hold no more.
const int32 kMostListings = 8;

const uint32 kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO
	| IN_DELETE_SELF | IN_ONLYDIR;

// File systems whose changes made elsewhere (another machine, beneath a
// FUSE mount) inotify never sees, by their statfs magic.
bool
is_remote_file_system(int fd)
{
	static const unsigned long kMagics[] = {
		0x6969, // NFS
		0x517b, // SMB
		0xff534d42, // CIFS
		0xfe534d42, // SMB2
		0x65735546, // FUSE (sshfs, bindfs, cloud drives, virtiofs)
		0x73757245, // Coda
		0x5346414f, // OpenAFS
		0x6b414653, // kAFS
		0x00c36400, // Ceph
		0x01021997, // 9P
		0x01161970, // GFS2
		0x7461636f, // OCFS2
		0x0bd00bd0, // Lustre
		0x20030528, // OrangeFS
		0x786f4256, // VirtualBox shared folders
		0x564c, // NCP
	};
	struct statfs st;
	if (fstatfs(fd, &st) != 0)
		return false;
	for (unsigned long magic : kMagics) {
		if ((unsigned long)(uint32)st.f_type == magic)
			return true;
	}
	return false;
}

// TUCKBOX_POLL_INTERVAL: milliseconds between listings of such folders at
// first; 0 or "off" lists them never.
bigtime_t
poll_interval()
{
	const char* setting = getenv("TUCKBOX_POLL_INTERVAL");
	if (setting == NULL || setting[0] == '\0')
		return kPollInterval;
	if (strcmp(setting, "off") == 0)
		return 0;
	char* end;
	long value = strtol(setting, &end, 10);
	if (*end != '\0' || value < 0)
		return kPollInterval;
	if (value == 0)
		return 0;
	return (bigtime_t)std::clamp(value, 50L, 600000L) * 1000;
}

// What a folder lister hands back.
struct Listing {
	node_ref ref;
	uint64 serial;
	status_t status;
	EntryMap entries;
	bigtime_t took;
};

struct PendingMove {
	uint32 cookie;
	node_ref from;
	std::string name;
	ino_t node;
	bigtime_t when;
};

// One per process: a reader thread over one inotify instance, started on
// first use, that keeps per watched folder its names and nodes (inotify
// names no nodes), pairs moves by their cookie and, after a queue overflow,
// rescans and reports the difference.
class NodeMonitor {
public:
	static NodeMonitor& Default()
	{
		// Never destroyed: windows still left may call it during the
		// process's exit, after the reader has ended.
		static NodeMonitor* monitor = new NodeMonitor;
		return *monitor;
	}

	status_t Watch(const node_ref& ref, uint32 flags, const BMessenger& target);
	status_t StopWatching(const node_ref& ref, const BMessenger& target);
	status_t StopWatching(const BMessenger& target);

	void HoldReader();
	bool WaitUntilSettled(bigtime_t timeout);
	void ReleaseReader();
	int32 CountFolders();
	int32 CountListings();
	status_t WatchedFolderOf(const BMessenger& target, node_ref* folder);

private:
	status_t _Start() REQUIRES(fLock);
	// At the process's exit: the reader ends and is joined.
	static void _StopAtExit();
	void _Run();
	int _PollTimeout() EXCLUDES(fLock);
	void _WaitWhileHeld() EXCLUDES(fLock);
	void _ReadEvents() EXCLUDES(fLock);
	void _HandleEvent(const struct inotify_event* event) REQUIRES(fLock);
	void _EntryCreated(WatchedFolder* folder, const std::string& name)
		REQUIRES(fLock);
	void _EntryRemoved(WatchedFolder* folder, const std::string& name)
		REQUIRES(fLock);
	void _MovedFrom(WatchedFolder* folder, uint32 cookie,
		const std::string& name) REQUIRES(fLock);
	void _MovedTo(WatchedFolder* folder, uint32 cookie, const std::string& name)
		REQUIRES(fLock);
	void _ReportRemoved(WatchedFolder* folder, const std::string& name,
		ino_t node) REQUIRES(fLock);
	void _FlushPending(bool all) REQUIRES(fLock);
	void _ForgetIfRemoved(const node_ref& ref) REQUIRES(fLock);
	void _ForgetFolder(const node_ref& ref) REQUIRES(fLock);
	void _FolderGone(WatchedFolder* folder) REQUIRES(fLock);
	int32 _CountListings() const REQUIRES(fLock);
	void _StartListings() REQUIRES(fLock);
	static void _ListFolder(NodeMonitor* monitor, node_ref ref, uint64 serial);
	void _TakeListings() REQUIRES(fLock);
	void _ListingDone(WatchedFolder* folder, Listing& listing) REQUIRES(fLock);
	void _QueueWasEmpty(bool quiet) REQUIRES(fLock);
	void _NoteIfSettled(uint64 settleAsked) EXCLUDES(fLock);
	void _Reconcile(WatchedFolder* folder) REQUIRES(fLock);
	void _RemoveFolder(
		std::map<node_ref, std::unique_ptr<WatchedFolder>>::iterator folder)
		REQUIRES(fLock);
	void _Post(const WatchedFolder* folder, const BMessage& message)
		REQUIRES(fLock);
	void _Post(const std::vector<const WatchedFolder*>& folders,
		const BMessage& message) REQUIRES(fLock);
	void _Deliver() EXCLUDES(fLock);

	Mutex fLock ACQUIRED_BEFORE(fListedLock);
	bool fStarted GUARDED_BY(fLock) = false;
	bool fStopping GUARDED_BY(fLock) = false;
	// The reader and its descriptors are set up before it runs and stay.
	std::thread fReader;
	pid_t fReaderTeam = -1; // a forked child has no reader to join
	FileDescriptor fInotify;
	FileDescriptor fWake;
	std::map<node_ref, std::unique_ptr<WatchedFolder>> fFolders GUARDED_BY(
		fLock);
	std::unordered_map<int, WatchedFolder*> fByWatch GUARDED_BY(fLock);
	std::deque<PendingMove> fPending GUARDED_BY(fLock);
	bigtime_t fLastEvent GUARDED_BY(fLock) = 0;
	uint64 fNextSerial GUARDED_BY(fLock) = 1;
	// Folders found unmounted during a walk of all, told at the turn's end.
	std::vector<node_ref> fGone GUARDED_BY(fLock);
	// Listings done by folder listers, not yet taken by the reader; a leaf.
	Mutex fListedLock;
	std::vector<Listing> fListed GUARDED_BY(fListedLock);
	// When a poll last began that found the queue empty.
	bigtime_t fEmptySeen GUARDED_BY(fLock) = 0;
	// Locks itself (a leaf); its backlog is the reader's alone.
	ReportQueue fReports;

	// Holding the reader, for tests.
	ConditionVariable fHoldChanged;
	bool fHoldRequested GUARDED_BY(fLock) = false;
	bool fHeld GUARDED_BY(fLock) = false;
	// Waiting until settled, for tests: turns asked for and turns done.
	uint64 fSettleAsked GUARDED_BY(fLock) = 0;
	uint64 fSettled GUARDED_BY(fLock) = 0;
};

status_t
NodeMonitor::_Start()
{
	if (fStarted)
		return B_OK;
	fInotify.Reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
	if (!fInotify.IsValid())
		return status_from_errno();
	fWake.Reset(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
	if (!fWake.IsValid()) {
		fInotify.Reset();
		return status_from_errno();
	}
	fReader = std::thread(&NodeMonitor::_Run, this);
	fReaderTeam = getpid();
	fStarted = true;
	atexit(_StopAtExit);
	return B_OK;
}

void
NodeMonitor::_StopAtExit()
{
	NodeMonitor& monitor = Default();
	if (monitor.fReaderTeam != getpid())
		return;
	{
		MutexLocker locker(monitor.fLock);
		monitor.fStopping = true;
		monitor.fHoldRequested = false;
		monitor.fHoldChanged.NotifyAll();
		wake_up(monitor.fWake.Get());
	}
	if (monitor.fReader.joinable()
		&& monitor.fReader.get_id() != std::this_thread::get_id())
		monitor.fReader.join();
}

status_t
NodeMonitor::Watch(const node_ref& ref, uint32 flags, const BMessenger& target)
{
	if ((flags & B_WATCH_DIRECTORY) == 0)
		return B_NOT_SUPPORTED;

	FileDescriptor fd;
	status_t status = FolderRegistry::Default().Open(ref.device, ref.node, &fd);
	if (status != B_OK)
		return status;
	struct stat st;
	if (fstat(fd.Get(), &st) != 0)
		return status_from_errno();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;

	MutexLocker locker(fLock);
	status = _Start();
	if (status != B_OK)
		return status;

	auto found = fFolders.find(ref);
	if (found != fFolders.end()) {
		std::vector<Watcher>& watchers = found->second->watchers;
		for (Watcher& watcher : watchers) {
			if (watcher.target == target) {
				watcher.flags = flags;
				return B_OK;
			}
		}
		watchers.push_back(Watcher{target, flags});
		return B_OK;
	}

	auto folder = std::make_unique<WatchedFolder>();
	folder->ref = ref;
	folder->serial = fNextSerial++;
	folder->detachable = FolderRegistry::Default().IsDetachable(ref.device);
	std::string path;
	if (path_for_fd(fd.Get(), &path) == B_OK)
		folder->leaf = path.substr(path.rfind('/') + 1);
	struct stat parent;
	if (fstatat(fd.Get(), "..", &parent, 0) == 0)
		folder->parent = parent.st_ino;
	if (is_remote_file_system(fd.Get())) {
		folder->pollInterval = poll_interval();
		folder->polled = folder->pollInterval > 0;
		folder->nextPoll = system_time() + folder->pollInterval;
	}
	// The watch comes first and the listing after it, so that nothing
	// created in between goes unseen.
	folder->watch = inotify_add_watch(fInotify.Get(),
		proc_path_for_fd(fd.Get()).c_str(), kWatchMask);
	folder->Hold(std::move(fd));
	if (folder->watch < 0)
		return status_from_errno();
	if (fByWatch.count(folder->watch) != 0) {
		// The same folder under another node_ref cannot be; refuse rather
		// than tangle two records.
		return B_BAD_VALUE;
	}
	EntryMap entries;
	status = folder->List(&entries);
	if (status != B_OK) {
		inotify_rm_watch(fInotify.Get(), folder->watch);
		return status;
	}
	folder->Start(entries);
	folder->Release();
	// Events of changes the listing saw already may still be queued.
	folder->listingUnconfirmed = true;
	folder->watchers.push_back(Watcher{target, flags});
	fByWatch[folder->watch] = folder.get();
	if (folder->polled) {
		// Its timer counts from now on.
		wake_up(fWake.Get());
	}
	fFolders[ref] = std::move(folder);
	return B_OK;
}

void
NodeMonitor::_RemoveFolder(
	std::map<node_ref, std::unique_ptr<WatchedFolder>>::iterator folder)
{
	WatchedFolder* record = folder->second.get();
	if (record->watch >= 0) {
		inotify_rm_watch(fInotify.Get(), record->watch);
		fByWatch.erase(record->watch);
	}
	fFolders.erase(folder);
}

status_t
NodeMonitor::StopWatching(const node_ref& ref, const BMessenger& target)
{
	MutexLocker locker(fLock);
	auto found = fFolders.find(ref);
	if (found == fFolders.end())
		return B_BAD_VALUE;
	std::vector<Watcher>& watchers = found->second->watchers;
	auto watcher = std::find_if(watchers.begin(), watchers.end(),
		[&](const Watcher& item) { return item.target == target; });
	if (watcher == watchers.end())
		return B_BAD_VALUE;
	watchers.erase(watcher);
	if (watchers.empty())
		_RemoveFolder(found);
	return B_OK;
}

status_t
NodeMonitor::StopWatching(const BMessenger& target)
{
	MutexLocker locker(fLock);
	for (auto folder = fFolders.begin(); folder != fFolders.end();) {
		std::vector<Watcher>& watchers = folder->second->watchers;
		watchers.erase(std::remove_if(watchers.begin(), watchers.end(),
						   [&](const Watcher& item) {
							   return item.target == target;
						   }),
			watchers.end());
		auto next = std::next(folder);
		if (watchers.empty())
			_RemoveFolder(folder);
		folder = next;
	}
	return B_OK;
}

int32
NodeMonitor::CountFolders()
{
	MutexLocker locker(fLock);
	return (int32)fFolders.size();
}

status_t
NodeMonitor::WatchedFolderOf(const BMessenger& target, node_ref* folder)
{
	MutexLocker locker(fLock);
	for (const auto& [ref, record] : fFolders) {
		for (const Watcher& watcher : record->watchers) {
			if (watcher.target == target
				&& (watcher.flags & B_WATCH_DIRECTORY) != 0) {
				*folder = ref;
				return B_OK;
			}
		}
	}
	return B_ENTRY_NOT_FOUND;
}

int32
NodeMonitor::CountListings()
{
	MutexLocker locker(fLock);
	return _CountListings();
}

int32
NodeMonitor::_CountListings() const
{
	int32 count = 0;
	for (const auto& [ref, folder] : fFolders)
		count += folder->listing ? 1 : 0;
	return count;
}

void
NodeMonitor::HoldReader()
{
	MutexLocker locker(fLock);
	if (_Start() != B_OK)
		return;
	fHoldRequested = true;
	wake_up(fWake.Get());
	fHoldChanged.Wait(locker, [this]() REQUIRES(fLock) { return fHeld; });
}

// Returns once a turn of the reader that began after the call found the
// queue empty, no move half seen, no record in doubt and every report
// handed to its target; false after the timeout.
bool
NodeMonitor::WaitUntilSettled(bigtime_t timeout)
{
	MutexLocker locker(fLock);
	if (_Start() != B_OK)
		return false;
	uint64 turn = ++fSettleAsked;
	wake_up(fWake.Get());
	return fHoldChanged.WaitFor(locker, std::chrono::microseconds(timeout),
		[&]() REQUIRES(fLock) { return fSettled >= turn; });
}

void
NodeMonitor::ReleaseReader()
{
	MutexLocker locker(fLock);
	fHoldRequested = false;
	fHoldChanged.NotifyAll();
}

void
NodeMonitor::_WaitWhileHeld()
{
	MutexLocker locker(fLock);
	if (!fHoldRequested)
		return;
	fHeld = true;
	fHoldChanged.NotifyAll();
	fHoldChanged.Wait(locker,
		[this]() REQUIRES(fLock) { return !fHoldRequested; });
	fHeld = false;
}

void
NodeMonitor::_Run()
{
	pthread_setname_np(pthread_self(), "node monitor");
	while (true) {
		_WaitWhileHeld();
		{
			MutexLocker locker(fLock);
			if (fStopping)
				return;
		}

		int timeout = _PollTimeout();
		uint64 settleAsked;
		{
			MutexLocker locker(fLock);
			settleAsked = fSettleAsked;
			if (fSettled < settleAsked)
				timeout = std::min(timeout < 0 ? 1 : timeout, 1);
		}
		struct pollfd fds[2] = {
			{fInotify.Get(), POLLIN, 0},
			{fWake.Get(), POLLIN, 0},
		};
		bigtime_t polled = system_time();
		int ready = poll(fds, 2, timeout);
		if (ready < 0 && errno != EINTR)
			break;
		if ((fds[1].revents & POLLIN) != 0) {
			// The count only clears the wake-up: whatever it says, the
			// turn looks at everything.
			uint64 count;
			ssize_t taken = read(fWake.Get(), &count, sizeof(count));
			(void)taken;
		}
		bool empty = ready >= 0 && (fds[0].revents & POLLIN) == 0;
		if (!empty)
			_ReadEvents();

		{
			// A move out whose move in did not follow went to a folder that
			// nobody watches.
			MutexLocker locker(fLock);
			if (empty)
				fEmptySeen = polled;
			_FlushPending(false);
			if (empty)
				_QueueWasEmpty(system_time() - fLastEvent >= kQuietWait);
			_TakeListings();
			_StartListings();
			for (const node_ref& ref : fGone) {
				auto found = fFolders.find(ref);
				if (found != fFolders.end())
					_FolderGone(found->second.get());
			}
			fGone.clear();
			// Nothing is held open between turns.
			for (auto& [ref, folder] : fFolders)
				folder->Release();
		}
		_Deliver();
		if (empty)
			_NoteIfSettled(settleAsked);
	}
}

int
NodeMonitor::_PollTimeout()
{
	bigtime_t wait = -1;
	{
		MutexLocker locker(fLock);
		if (!fPending.empty()) {
			bigtime_t left = fPending.front().when + kPairingWait
				- system_time();
			wait = left > 0 ? left : 0;
		}
		bigtime_t now = system_time();
		// With every lister busy, the next to end wakes the reader.
		bool mayList = _CountListings() < kMostListings;
		for (const auto& [ref, folder] : fFolders) {
			if (folder->doubt && (wait < 0 || wait > kQuietWait))
				wait = kQuietWait;
			if (mayList && folder->polled && !folder->listing) {
				bigtime_t left = std::max(folder->nextPoll - now, (bigtime_t)0);
				if (wait < 0 || wait > left)
					wait = left;
			}
		}
	}
	bigtime_t retry = fReports.RetryWait();
	if (retry >= 0 && (wait < 0 || wait > retry))
		wait = retry;
	return wait < 0 ? -1 : (int)((wait + 999) / 1000);
}

// One read per turn, so that what it yields is delivered before the next
// read even while changes keep coming.
void
NodeMonitor::_ReadEvents()
{
	alignas(struct inotify_event) char buffer[65536];
	ssize_t length = read(fInotify.Get(), buffer, sizeof(buffer));
	if (length <= 0)
		return;
	MutexLocker locker(fLock);
	fLastEvent = system_time();
	for (ssize_t offset = 0; offset < length;) {
		const struct inotify_event* event = (const struct inotify_event*)(buffer
			+ offset);
		_HandleEvent(event);
		offset += sizeof(struct inotify_event) + event->len;
	}
}

void
NodeMonitor::_HandleEvent(const struct inotify_event* event)
{
	if ((event->mask & IN_Q_OVERFLOW) != 0) {
		// Where moves half seen went only the listings can tell.
		fPending.clear();
		for (auto& [ref, folder] : fFolders)
			_Reconcile(folder.get());
		return;
	}
	// The two halves of a move come one right after the other; anything
	// else after a move out means it went where nobody watches. Only at the
	// end of a read may the other half still be on its way.
	if (!fPending.empty()
		&& ((event->mask & IN_MOVED_TO) == 0
			|| fPending.back().cookie != event->cookie))
		_FlushPending(true);

	auto found = fByWatch.find(event->wd);
	if (found == fByWatch.end())
		return;
	WatchedFolder* folder = found->second;
	folder->events++;

	if ((event->mask & (IN_DELETE_SELF | IN_IGNORED | IN_UNMOUNT)) != 0) {
		_FolderGone(folder);
		return;
	}
	if (event->len == 0)
		return;
	std::string name = event->name;
	if (folder->listingUnconfirmed || folder->unconfirmed.count(name) != 0)
		folder->Doubt();
	if ((event->mask & IN_CREATE) != 0)
		_EntryCreated(folder, name);
	else if ((event->mask & IN_DELETE) != 0)
		_EntryRemoved(folder, name);
	else if ((event->mask & IN_MOVED_FROM) != 0)
		_MovedFrom(folder, event->cookie, name);
	else if ((event->mask & IN_MOVED_TO) != 0)
		_MovedTo(folder, event->cookie, name);
}

void
NodeMonitor::_EntryCreated(WatchedFolder* folder, const std::string& name)
{
	ino_t node = folder->NodeOf(name);
	if (node == (ino_t)-1)
		return; // gone again already: its removal is not reported either
	auto old = folder->entries.find(name);
	if (old != folder->entries.end()) {
		if (old->second == node)
			return; // a listing has seen it already
		_ReportRemoved(folder, name, old->second);
	}
	folder->entries[name] = node;
	_Post(folder, folder->Report(B_ENTRY_CREATED, node, name));
	folder->RowAdded(node, name);
}

void
NodeMonitor::_EntryRemoved(WatchedFolder* folder, const std::string& name)
{
	auto found = folder->entries.find(name);
	if (found == folder->entries.end())
		return;
	ino_t node = found->second;
	_ReportRemoved(folder, name, node);
	_ForgetIfRemoved(node_ref(folder->ref.device, node));
}

// Reports that name, which stood for node, is gone.
void
NodeMonitor::_ReportRemoved(WatchedFolder* folder, const std::string& name,
	ino_t node)
{
	folder->entries.erase(name);
	if (!folder->MayTakeRows(node, name, std::string()))
		return; // the listing takes the row
	_Post(folder, folder->Report(B_ENTRY_REMOVED, node, name));
	folder->RowsTaken(node);
}

// A removed folder that is watched itself: the kernel says so only once
// the last descriptor on it closes, and we hold two.
void
NodeMonitor::_ForgetIfRemoved(const node_ref& ref)
{
	auto found = fFolders.find(ref);
	if (found == fFolders.end())
		return;
	struct stat st;
	int fd = found->second->Fd();
	if (fd >= 0 && fstat(fd, &st) == 0 && st.st_nlink > 0)
		return;
	_FolderGone(found->second.get());
}

// The folder was removed or its file system unmounted: its watchers are
// told its entries and then itself are gone, as for a folder removed, and
// its record goes. Whatever appears at its path later is another folder.
void
NodeMonitor::_FolderGone(WatchedFolder* folder)
{
	std::map<std::string, ino_t> rows;
	for (const auto& [node, names] : folder->rows) {
		if (!names.empty())
			rows[*names.begin()] = node;
	}
	for (const auto& [name, node] : rows)
		_Post(folder, folder->Report(B_ENTRY_REMOVED, node, name));
	BMessage removed(B_NODE_MONITOR);
	removed.AddInt32("opcode", B_ENTRY_REMOVED);
	removed.AddInt32("device", (int32)folder->ref.device);
	removed.AddInt64("directory", (int64)folder->parent);
	removed.AddInt64("node", (int64)folder->ref.node);
	removed.AddString("name", folder->leaf.c_str());
	_Post(folder, removed);
	_ForgetFolder(folder->ref);
}

void
NodeMonitor::_ForgetFolder(const node_ref& ref)
{
	FolderRegistry::Default().Forget(ref.device, ref.node);
	auto found = fFolders.find(ref);
	if (found != fFolders.end())
		_RemoveFolder(found);
}

void
NodeMonitor::_MovedFrom(WatchedFolder* folder, uint32 cookie,
	const std::string& name)
{
	ino_t node = -1;
	auto found = folder->entries.find(name);
	if (found != folder->entries.end()) {
		node = found->second;
		folder->entries.erase(found);
	}
	fPending.push_back(
		PendingMove{cookie, folder->ref, name, node, system_time()});
}

void
NodeMonitor::_MovedTo(WatchedFolder* folder, uint32 cookie,
	const std::string& name)
{
	int64 from = kUnknownDirectory;
	WatchedFolder* source = NULL;
	ino_t node = -1;
	std::string leaving;
	auto pending = std::find_if(fPending.begin(), fPending.end(),
		[cookie](const PendingMove& move) { return move.cookie == cookie; });
	if (pending != fPending.end()) {
		from = pending->from.node;
		node = pending->node;
		leaving = pending->name;
		auto sourceFolder = fFolders.find(pending->from);
		if (sourceFolder != fFolders.end())
			source = sourceFolder->second.get();
		fPending.erase(pending);
	}
	// Whether a watcher of the source was told of the entry.
	bool sourceKnew = source != NULL && node != (ino_t)-1;
	if (node == (ino_t)-1)
		node = folder->NodeOf(name);
	if (node == (ino_t)-1)
		return; // moved on already, reported neither here nor there

	auto old = folder->entries.find(name);
	if (old != folder->entries.end()) {
		if (old->second == node && !sourceKnew)
			return; // a listing has seen it here already
		// A move onto a name replaces what stood there, which inotify does
		// not report on its own.
		if (old->second != node)
			_ReportRemoved(folder, name, old->second);
	}
	folder->entries[name] = node;

	bool within = source == folder;
	bool leaves = source != NULL
		&& source->MayTakeRows(node, leaving, within ? name : std::string());
	if (within && !leaves)
		return; // the listing renames the row
	if (source != NULL && !leaves)
		from = kUnknownDirectory; // the source's listing takes the row

	BMessage message = move_report(folder->ref.device, from,
		(int64)folder->ref.node, node, name);
	std::vector<const WatchedFolder*> folders = {folder};
	if (leaves && !within)
		folders.push_back(source);
	_Post(folders, message);
	if (leaves)
		source->RowsTaken(node);
	folder->RowAdded(node, name);
}

void
NodeMonitor::_FlushPending(bool all)
{
	while (!fPending.empty()) {
		const PendingMove& move = fPending.front();
		// The two halves are queued by one rename: once the queue has been
		// seen empty a while after the first, no second is coming, however
		// late this thread got to look.
		if (!all && move.when + kPairingWait > fEmptySeen)
			break;
		auto found = fFolders.find(move.from);
		WatchedFolder* source = found != fFolders.end() ? found->second.get()
														: NULL;
		// An entry nobody was told of leaves unreported.
		if (source != NULL && move.node != (ino_t)-1
			&& source->MayTakeRows(move.node, move.name, std::string())) {
			_Post(source,
				move_report(move.from.device, (int64)move.from.node,
					kUnknownDirectory, move.node, move.name));
			source->RowsTaken(move.node);
		}
		fPending.pop_front();
	}
}

// Every node read before now is right: no event came for its name before
// the queue was empty. Folders in doubt are listed again once they are
// quiet, or when the doubt has lasted too long.
void
NodeMonitor::_QueueWasEmpty(bool quiet)
{
	bigtime_t now = system_time();
	for (auto& [ref, folder] : fFolders) {
		folder->unconfirmed.clear();
		folder->listingUnconfirmed = false;
	}
	if (!fPending.empty())
		return; // a move half seen: the listing could not say which
	for (auto& [ref, folder] : fFolders) {
		if (folder->doubt
			&& (quiet || now - folder->doubtSince >= kLongestDoubt))
			_Reconcile(folder.get());
	}
}

void
NodeMonitor::_NoteIfSettled(uint64 settleAsked)
{
	MutexLocker locker(fLock);
	if (!fPending.empty() || !fReports.IsEmpty())
		return;
	for (const auto& [ref, folder] : fFolders) {
		if (folder->doubt)
			return;
	}
	if (fSettled < settleAsked) {
		fSettled = settleAsked;
		fHoldChanged.NotifyAll();
	}
}

// Tells the folder's watchers how its listing differs from what they were
// told.
void
NodeMonitor::_Reconcile(WatchedFolder* folder)
{
	if (folder->polled) {
		// Listed by a lister, never on this thread.
		folder->nextPoll = 0;
		return;
	}
	std::vector<BMessage> reports;
	status_t status = folder->Reconcile(&reports);
	if (status == B_ENTRY_NOT_FOUND)
		fGone.push_back(folder->ref); // unmounted: told at the turn's end
	for (const BMessage& report : reports)
		_Post(folder, report);
}

// Due folders of network and user-space file systems are listed by a
// thread of their own each: a hung share holds that thread only.
void
NodeMonitor::_StartListings()
{
	bigtime_t now = system_time();
	int32 running = _CountListings();
	for (auto& [ref, folder] : fFolders) {
		if (running >= kMostListings)
			return; // the others wait for a lister to end
		if (!folder->polled || folder->listing || now < folder->nextPoll)
			continue;
		running++;
		folder->listing = true;
		folder->eventsAtListing = folder->events;
		std::thread(&NodeMonitor::_ListFolder, this, ref, folder->serial)
			.detach();
	}
}

void
NodeMonitor::_ListFolder(NodeMonitor* monitor, node_ref ref, uint64 serial)
{
	pthread_setname_np(pthread_self(), "folder lister");
	Listing listing = {ref, serial, B_OK, {}, 0};
	bigtime_t start = system_time();
	FileDescriptor fd;
	listing.status = FolderRegistry::Default().Open(ref.device, ref.node, &fd);
	if (listing.status == B_OK)
		listing.status = list_folder(fd.Get(), true, &listing.entries);
	listing.took = system_time() - start;
	MutexLocker locker(monitor->fListedLock);
	monitor->fListed.push_back(std::move(listing));
	wake_up(monitor->fWake.Get());
}

void
NodeMonitor::_TakeListings()
{
	std::vector<Listing> listed;
	{
		MutexLocker locker(fListedLock);
		listed.swap(fListed);
	}
	for (Listing& listing : listed) {
		auto found = fFolders.find(listing.ref);
		if (found != fFolders.end() && found->second->serial == listing.serial)
			_ListingDone(found->second.get(), listing);
	}
}

// A listing that found the folder gone ends the watching; one made while
// events came may miss what they told, and is made again at once; one that
// took too long is of no use. The interval grows while nothing changes and
// with a slow listing.
void
NodeMonitor::_ListingDone(WatchedFolder* folder, Listing& listing)
{
	folder->listing = false;
	bigtime_t now = system_time();
	if (listing.status == B_ENTRY_NOT_FOUND) {
		_FolderGone(folder);
		return;
	}
	bigtime_t base = poll_interval();
	if (base <= 0)
		base = kPollInterval;
	if (listing.status == B_OK && listing.took <= kListingLimit
		&& folder->events == folder->eventsAtListing) {
		std::vector<BMessage> reports;
		folder->Reconcile(listing.entries, &reports);
		for (const BMessage& report : reports)
			_Post(folder, report);
		folder->pollInterval = reports.empty()
			? std::min(folder->pollInterval * 3 / 2, base * kIdleBackOff)
			: base;
	} else if (listing.status == B_OK && listing.took <= kListingLimit) {
		folder->nextPoll = now;
		return;
	}
	if (listing.took * 10 > folder->pollInterval)
		folder->pollInterval = std::min(listing.took * 10,
			kLongestPollInterval);
	folder->nextPoll = now + folder->pollInterval;
}

void
NodeMonitor::_Post(const WatchedFolder* folder, const BMessage& message)
{
	_Post(std::vector<const WatchedFolder*>{folder}, message);
}

void
NodeMonitor::_Post(const std::vector<const WatchedFolder*>& folders,
	const BMessage& message)
{
	std::vector<BMessenger> targets;
	for (const WatchedFolder* folder : folders) {
		// Refs built from the message name this folder: keep it known.
		FolderRegistry& registry = FolderRegistry::Default();
		if (!registry.IsKnown(folder->ref.device, folder->ref.node))
			registry.Register(const_cast<WatchedFolder*>(folder)->Fd());
		for (const Watcher& watcher : folder->watchers) {
			if (std::find(targets.begin(), targets.end(), watcher.target)
				== targets.end())
				targets.push_back(watcher.target);
		}
	}
	for (const BMessenger& target : targets)
		fReports.Post(target, message);
}

void
NodeMonitor::_Deliver()
{
	std::vector<BMessenger> gone;
	fReports.Deliver(&gone);
	// Targets that no longer exist watch nothing any more.
	for (const BMessenger& target : gone)
		StopWatching(target);
}

} // namespace

status_t
watch_node(const node_ref* node, uint32 flags, BMessenger target)
{
	if (node == NULL)
		return B_BAD_VALUE;
	if (flags == B_STOP_WATCHING)
		return NodeMonitor::Default().StopWatching(*node, target);
	if (!target.IsValid())
		return B_BAD_HANDLER;
	return NodeMonitor::Default().Watch(*node, flags, target);
}

status_t
watch_node(const node_ref* node, uint32 flags, const BHandler* handler,
	const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return watch_node(node, flags, target);
}

status_t
BPrivate::node_monitor_watched_folder(const BMessenger& target,
	node_ref* folder)
{
	if (folder == NULL)
		return B_BAD_VALUE;
	return NodeMonitor::Default().WatchedFolderOf(target, folder);
}

status_t
stop_watching(BMessenger target)
{
	return NodeMonitor::Default().StopWatching(target);
}

status_t
stop_watching(const BHandler* handler, const BLooper* looper)
{
	status_t status;
	BMessenger target(handler, looper, &status);
	if (status != B_OK)
		return status;
	return stop_watching(target);
}

namespace BPrivate {

void
node_monitor_hold_reader()
{
	NodeMonitor::Default().HoldReader();
}

void
node_monitor_release_reader()
{
	NodeMonitor::Default().ReleaseReader();
}

int32
node_monitor_queue_limit()
{
	FILE* file = fopen("/proc/sys/fs/inotify/max_queued_events", "re");
	if (file == NULL)
		return -1;
	int value = -1;
	if (fscanf(file, "%d", &value) != 1)
		value = -1;
	fclose(file);
	return value;
}

bool
node_monitor_wait_until_settled(bigtime_t timeout)
{
	return NodeMonitor::Default().WaitUntilSettled(timeout);
}

int32
node_monitor_count_folders()
{
	return NodeMonitor::Default().CountFolders();
}

int32
node_monitor_count_listings()
{
	return NodeMonitor::Default().CountListings();
}

} // namespace BPrivate
