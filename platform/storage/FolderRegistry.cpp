#include "FolderRegistry.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include "support/MutexLocker.h"

namespace BPrivate {

namespace {

// What moves a kept path away from its folder: the folder (or one above
// it, which the watch looks after itself) renamed, moved or removed.
const uint32 kPathWatchMask = IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
// A folder that is removed tells nothing itself while it is held open; its
// parent does.
const uint32 kParentWatchMask = IN_DELETE;

} // namespace


status_t
RegisteredFolder::CheckAlive() const
{
	struct stat st;
	if (fstat(fFd.Get(), &st) != 0)
		return status_from_errno();
	return st.st_nlink > 0 ? B_OK : B_ENTRY_NOT_FOUND;
}


FolderRegistry&
FolderRegistry::Default()
{
	// Never destroyed: other threads may still resolve refs while the
	// process exits.
	static FolderRegistry* registry = new FolderRegistry;
	return *registry;
}

FolderRegistry::FolderRegistry() :
	fLimit(kMaxFolders)
{
	struct stat st;
	if (stat("/", &st) == 0)
		fRootDevice = st.st_dev;
	std::string home;
	if (user_home_folder(&home) == B_OK && stat(home.c_str(), &st) == 0)
		fHomeDevice = st.st_dev;

	// Held folders must leave most descriptors to the application.
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0
		&& limit.rlim_cur != RLIM_INFINITY) {
		size_t quarter = limit.rlim_cur / 4;
		if (quarter < fLimit)
			fLimit = quarter < 16 ? 16 : quarter;
	}
}

FolderRegistry::~FolderRegistry()
{
}

bool
FolderRegistry::IsDetachable(dev_t device) const
{
	return device != fRootDevice && device != fHomeDevice;
}

// Finds or registers the folder fd (of identity st) refers to.
status_t
FolderRegistry::_Adopt(const struct stat& st, int fd, FolderHandle* folder)
{
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	Key key = {st.st_dev, st.st_ino};
	bool detachable = IsDetachable(st.st_dev);
	FolderHandle created;
	{
		MutexLocker locker(fLock);
		FolderHandle found = _Find(key);
		if (!found && detachable) {
			found = _DetachedRecord(st.st_dev, st.st_ino, fd);
			_Insert(found);
		} else if (found && detachable && !_IsKeptAlive(*found)) {
			// Met again: where it is now.
			path_for_fd(fd, &found->fPath);
		}
		if (found) {
			if (folder == NULL)
				return B_OK;
			created = std::move(found);
		}
	}
	if (created)
		return _Lend(created, fd, folder);

	// O_PATH keeps the folder reachable whatever its permissions.
	FileDescriptor copy(openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!copy.IsValid())
		copy.Reset(fcntl(fd, F_DUPFD_CLOEXEC, 0));
	if (!copy.IsValid())
		return status_from_errno();

	created = std::make_shared<RegisteredFolder>(st.st_dev, st.st_ino,
		std::move(copy));
	MutexLocker locker(fLock);
	// Another thread may have registered it meanwhile: one record a folder.
	FolderHandle found = _Find(key);
	if (found)
		created = std::move(found);
	else
		_Insert(created);
	if (folder != NULL)
		*folder = std::move(created);
	return B_OK;
}

FolderHandle
FolderRegistry::_DetachedRecord(dev_t device, ino_t node, int fd)
{
	FolderHandle record = std::make_shared<RegisteredFolder>(device, node,
		FileDescriptor());
	record->fDetachable = true;
	path_for_fd(fd, &record->fPath);
	return record;
}

// Called without the lock: opening a folder of a slow share may take long.
status_t
FolderRegistry::_Lend(const FolderHandle& record, int fd, FolderHandle* folder)
{
	if (!record->fDetachable) {
		*folder = record;
		return B_OK;
	}
	{
		MutexLocker locker(fLock);
		if (FolderHandle lent = record->fLent.lock()) {
			*folder = std::move(lent);
			return B_OK;
		}
	}
	FileDescriptor copy;
	if (fd >= 0) {
		copy.Reset(openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
		if (!copy.IsValid())
			copy.Reset(fcntl(fd, F_DUPFD_CLOEXEC, 0));
		if (!copy.IsValid())
			return status_from_errno();
	} else {
		std::string path;
		{
			MutexLocker locker(fLock);
			path = record->fPath;
		}
		// Whatever stands at the path now must be the same folder: one that
		// took its place (another disk mounted there) is not it.
		struct stat st;
		if (path.empty() || open_folder_path(path.c_str(), &copy) != B_OK
			|| fstat(copy.Get(), &st) != 0 || st.st_dev != record->Device()
			|| st.st_ino != record->Node())
			return B_ENTRY_NOT_FOUND;
	}
	*folder = std::make_shared<RegisteredFolder>(record->Device(),
		record->Node(), std::move(copy));
	MutexLocker locker(fLock);
	record->fLent = *folder;
	return B_OK;
}

status_t
FolderRegistry::Register(int fd, node_ref* ref)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return status_from_errno();
	status_t status = _Adopt(st, fd, NULL);
	if (status == B_OK && ref != NULL)
		*ref = node_ref(st.st_dev, st.st_ino);
	return status;
}

status_t
FolderRegistry::Register(int fd, const struct stat& st)
{
	return _Adopt(st, fd, NULL);
}

status_t
FolderRegistry::Acquire(dev_t device, ino_t node, FolderHandle* folder)
{
	// The descriptor pins its node, so the numbers still match; a folder
	// that has been removed meanwhile holds no entries any more.
	FolderHandle found;
	status_t status = Find(device, node, &found);
	if (status == B_OK)
		status = CheckAlive(found);
	if (status == B_OK)
		*folder = std::move(found);
	return status;
}

status_t
FolderRegistry::Find(dev_t device, ino_t node, FolderHandle* folder)
{
	FolderHandle found;
	{
		MutexLocker locker(fLock);
		found = _Find(Key{device, node});
	}
	if (!found)
		return B_ENTRY_NOT_FOUND;
	return _Lend(found, -1, folder);
}

status_t
FolderRegistry::CheckAlive(const FolderHandle& folder)
{
	if (!folder)
		return B_BAD_VALUE;
	{
		MutexLocker locker(fLock);
		if (_IsKeptAlive(*_Keeper(folder)))
			return B_OK;
	}
	return folder->CheckAlive();
}

status_t
FolderRegistry::AcquireFd(int fd, FolderHandle* folder)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return status_from_errno();
	return _Adopt(st, fd, folder);
}

status_t
FolderRegistry::AcquirePath(const char* path, FolderHandle* folder)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	struct stat st;
	if (stat(path, &st) != 0)
		return status_from_errno();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	{
		MutexLocker locker(fLock);
		FolderHandle found = _Find(Key{st.st_dev, st.st_ino});
		if (found && !found->fDetachable) {
			*folder = std::move(found);
			return B_OK;
		}
	}
	FileDescriptor opened;
	status_t status = open_folder_path(path, &opened);
	if (status != B_OK)
		return status;
	// What was opened counts, should the path have changed since the stat.
	return AcquireFd(opened.Get(), folder);
}

void
FolderRegistry::Keep(const FolderHandle& folder)
{
	if (!folder)
		return;
	MutexLocker locker(fLock);
	Key key = {folder->Device(), folder->Node()};
	if (_Find(key))
		return;
	if (IsDetachable(folder->Device()))
		_Insert(
			_DetachedRecord(folder->Device(), folder->Node(), folder->Fd()));
	else
		_Insert(folder);
}

status_t
FolderRegistry::Open(dev_t device, ino_t node, FileDescriptor* folder)
{
	FolderHandle found;
	status_t status = Acquire(device, node, &found);
	if (status != B_OK)
		return status;
	FileDescriptor copy(fcntl(found->Fd(), F_DUPFD_CLOEXEC, 0));
	if (!copy.IsValid())
		return status_from_errno();
	*folder = std::move(copy);
	return B_OK;
}

status_t
FolderRegistry::GetPath(dev_t device, ino_t node, std::string* path)
{
	FolderHandle found;
	status_t status = Find(device, node, &found);
	if (status != B_OK)
		return status;
	return GetPath(found, path);
}

status_t
FolderRegistry::GetPath(const FolderHandle& folder, std::string* path)
{
	if (!folder)
		return B_BAD_VALUE;
	MutexLocker locker(fLock);
	// A detachable folder's path is kept in the registry's record, which
	// outlives the records lent out.
	FolderHandle keeper = _Keeper(folder);
	if (_IsKeptAlive(*keeper)) {
		*path = keeper->fPath;
		return B_OK;
	}

	std::string read;
	status_t status = path_for_fd(folder->Fd(), &read);
	if (status != B_OK)
		return status;

	// Watched first and read again after: a move in between shows as a
	// report or as another path, and then nothing is kept.
	uint64 generation = fPathGeneration;
	bool watched = fPathWatch.WatchPath(read, kPathWatchMask, kParentWatchMask);
	if (!watched) {
		*path = read;
		return B_OK;
	}
	std::string again;
	status = path_for_fd(folder->Fd(), &again);
	if (status != B_OK)
		return status;
	_ReadPathReports();
	if (again == read && generation == fPathGeneration) {
		keeper->fPath = again;
		keeper->fPathGeneration = generation;
	}
	*path = again;
	return B_OK;
}

void
FolderRegistry::Forget(dev_t device, ino_t node)
{
	MutexLocker locker(fLock);
	auto found = fIndex.find(Key{device, node});
	if (found == fIndex.end())
		return;
	fFolders.erase(found->second);
	fIndex.erase(found);
}

bool
FolderRegistry::IsKnown(dev_t device, ino_t node)
{
	MutexLocker locker(fLock);
	return fIndex.count(Key{device, node}) != 0;
}

size_t
FolderRegistry::CountFolders()
{
	MutexLocker locker(fLock);
	return fFolders.size();
}

FolderHandle
FolderRegistry::_Find(const Key& key)
{
	auto found = fIndex.find(key);
	if (found == fIndex.end())
		return FolderHandle();
	_Touch(found->second);
	return *found->second;
}

void
FolderRegistry::_Insert(const FolderHandle& folder)
{
	fFolders.push_front(folder);
	fIndex[Key{folder->Device(), folder->Node()}] = fFolders.begin();
	_Trim();
}

void
FolderRegistry::_Touch(FolderList::iterator folder)
{
	if (folder != fFolders.begin())
		fFolders.splice(fFolders.begin(), fFolders, folder);
}

void
FolderRegistry::_Trim()
{
	while (fFolders.size() > fLimit) {
		const FolderHandle& last = fFolders.back();
		fIndex.erase(Key{last->Device(), last->Node()});
		fFolders.pop_back();
	}
}

// Where the folder's kept path is: its own record, or for a folder lent out
// the registry's record of it.
FolderHandle
FolderRegistry::_Keeper(const FolderHandle& folder)
{
	if (folder->fDetachable || !IsDetachable(folder->Device()))
		return folder;
	auto found = fIndex.find(Key{folder->Device(), folder->Node()});
	return found != fIndex.end() ? *found->second : folder;
}

// Any report of the path watch drops every kept path.
void
FolderRegistry::_ReadPathReports()
{
	if (fPathWatch.Changed())
		fPathGeneration++;
}

// Whether the folder's path is kept: then nothing has moved or removed it
// since it was read, and it still exists.
bool
FolderRegistry::_IsKeptAlive(const RegisteredFolder& folder)
{
	_ReadPathReports();
	return folder.fPathGeneration == fPathGeneration;
}

} // namespace BPrivate
