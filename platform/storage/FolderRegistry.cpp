#include "FolderRegistry.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace BPrivate {

FolderRegistry&
FolderRegistry::Default()
{
	// Never destroyed: other threads may still resolve refs while the
	// process exits.
	static FolderRegistry* registry = new FolderRegistry;
	return *registry;
}

FolderRegistry::FolderRegistry()
	:
	fLimit(kMaxFolders)
{
	// Held folders must leave most descriptors to the application.
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
		size_t quarter = limit.rlim_cur / 4;
		if (quarter < fLimit)
			fLimit = quarter < 16 ? 16 : quarter;
	}
}

FolderRegistry::~FolderRegistry()
{
}

status_t
FolderRegistry::Register(int fd, node_ref* ref)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return status_from_errno();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	if (ref != NULL)
		*ref = node_ref(st.st_dev, st.st_ino);

	Key key = { st.st_dev, st.st_ino };
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fIndex.find(key);
	if (found != fIndex.end()) {
		_Touch(found->second);
		return B_OK;
	}

	// O_PATH keeps the folder reachable whatever its permissions.
	FileDescriptor copy(openat(fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!copy.IsValid())
		copy.Reset(fcntl(fd, F_DUPFD_CLOEXEC, 0));
	if (!copy.IsValid())
		return status_from_errno();

	fFolders.push_front(Folder{ key, std::move(copy) });
	fIndex[key] = fFolders.begin();
	_Trim();
	return B_OK;
}

status_t
FolderRegistry::RegisterPath(const char* path, node_ref* ref)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	FileDescriptor folder;
	status_t status = open_folder_path(path, &folder);
	if (status != B_OK)
		return status;
	return Register(folder.Get(), ref);
}

status_t
FolderRegistry::Open(dev_t device, ino_t node, FileDescriptor* folder)
{
	FileDescriptor copy;
	{
		std::lock_guard<std::mutex> locker(fLock);
		auto found = fIndex.find(Key{ device, node });
		if (found == fIndex.end())
			return B_ENTRY_NOT_FOUND;
		_Touch(found->second);
		copy = found->second->fd.Duplicate();
	}
	if (!copy.IsValid())
		return status_from_errno();

	// The descriptor pins its node, so the numbers still match; a folder
	// that has been removed meanwhile holds no entries any more.
	struct stat st;
	if (fstat(copy.Get(), &st) != 0)
		return status_from_errno();
	if (st.st_dev != device || st.st_ino != node || st.st_nlink == 0)
		return B_ENTRY_NOT_FOUND;
	*folder = std::move(copy);
	return B_OK;
}

status_t
FolderRegistry::GetPath(dev_t device, ino_t node, std::string* path)
{
	FileDescriptor folder;
	status_t status = Open(device, node, &folder);
	if (status != B_OK)
		return status;
	return path_for_fd(folder.Get(), path);
}

void
FolderRegistry::Forget(dev_t device, ino_t node)
{
	std::lock_guard<std::mutex> locker(fLock);
	auto found = fIndex.find(Key{ device, node });
	if (found == fIndex.end())
		return;
	fFolders.erase(found->second);
	fIndex.erase(found);
}

size_t
FolderRegistry::CountFolders()
{
	std::lock_guard<std::mutex> locker(fLock);
	return fFolders.size();
}

void
FolderRegistry::_Touch(FolderList::iterator folder)
{
	fFolders.splice(fFolders.begin(), fFolders, folder);
}

void
FolderRegistry::_Trim()
{
	while (fFolders.size() > fLimit) {
		fIndex.erase(fFolders.back().key);
		fFolders.pop_back();
	}
}

} // namespace BPrivate
