#include <Entry.h>

#include <Directory.h>
#include <Path.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "FolderRegistry.h"
#include "PathStatusMemo.h"
#include "ReservedDestination.h"
#include "StorageUtils.h"
#include "support/CheckScope.h"

using namespace BPrivate;

bool
operator<(const entry_ref& a, const entry_ref& b)
{
	if (a.device != b.device)
		return a.device < b.device;
	if (a.directory != b.directory)
		return a.directory < b.directory;
	// A missing name sorts before any present one and two missing names are equivalent, which
	// keeps this a strict ordering fit for std::map and agrees with operator==.
	if (a.name == NULL || b.name == NULL)
		return a.name == NULL && b.name != NULL;
	return strcmp(a.name, b.name) < 0;
}

namespace {

// The registry's folder at path; within one check scope a path met again
// gives the folder it gave before, with no system call (while the registry
// still has it: nothing is held here).
status_t
acquire_folder_path(const std::string& path, FolderHandle* folder)
{
	struct Memo {
		uint64 check = 0;
		std::string path;
		std::weak_ptr<RegisteredFolder> folder;
	};
	thread_local Memo sMemo;

	uint64 check = CheckScope::Current();
	if (check != 0 && check == sMemo.check && path == sMemo.path) {
		*folder = sMemo.folder.lock();
		if (*folder)
			return B_OK;
	}
	status_t status = FolderRegistry::Default().AcquirePath(path.c_str(),
		folder);
	if (status != B_OK || check == 0)
		return status;
	sMemo.check = check;
	sMemo.path = path;
	sMemo.folder = *folder;
	return B_OK;
}

// The registry's folder of a ref; within one check scope the folder the
// rows of one folder view share is found once (while the registry still has
// it: nothing is held here).
status_t
find_folder(dev_t device, ino_t node, FolderHandle* folder)
{
	struct Memo {
		uint64 check = 0;
		dev_t device = 0;
		ino_t node = 0;
		std::weak_ptr<RegisteredFolder> folder;
	};
	thread_local Memo sMemo;

	uint64 check = CheckScope::Current();
	if (check != 0 && check == sMemo.check && device == sMemo.device
		&& node == sMemo.node) {
		*folder = sMemo.folder.lock();
		if (*folder)
			return B_OK;
	}
	status_t status = FolderRegistry::Default().Find(device, node, folder);
	if (status != B_OK || check == 0)
		return status;
	sMemo = Memo{check, device, node, *folder};
	return B_OK;
}

// The folder an entry path lies in, from the registry, and the entry's leaf
// name. With traverse, a link at the end is first followed to what it names.
// A path naming a folder through "." or ".." (or "/") gives that folder's
// own entry in its parent ("/" gives the root folder and ".").
status_t
locate_entry(const char* path, bool traverse, FolderHandle* folder,
	std::string* leaf)
{
	std::string absolute;
	status_t status = make_absolute(path, &absolute);
	if (status != B_OK)
		return status;

	if (traverse) {
		struct stat st;
		if (PathStatusMemo::Stat(absolute.c_str(), false, &st) == 0
			&& S_ISLNK(st.st_mode)) {
			char real[PATH_MAX];
			if (realpath(absolute.c_str(), real) == NULL)
				return status_from_errno();
			absolute = real;
		}
	}

	std::string folderPath;
	split_path(absolute, &folderPath, leaf);
	if (leaf->empty() || *leaf == "." || *leaf == "..") {
		std::string real;
		status = normalize_path(absolute.c_str(), &real);
		if (status != B_OK)
			return status;
		split_path(real, &folderPath, leaf);
		if (leaf->empty())
			leaf->assign(".");
	}
	if (leaf->size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	return acquire_folder_path(folderPath, folder);
}

// Joins a folder path and a name as an entry path.
std::string
join_path(const std::string& folder, const char* name)
{
	if (strcmp(name, ".") == 0)
		return folder;
	std::string path = folder;
	if (path.empty() || path.back() != '/')
		path.push_back('/');
	path.append(name);
	return path;
}

// The path of the folder that holds entry.
status_t
parent_path(const BEntry& entry, BPath* parent)
{
	BPath path;
	status_t status = entry.GetPath(&path);
	if (status != B_OK)
		return status;
	return path.GetParent(parent);
}

// Sets target (an entry or a folder) to the folder that holds entry.
template <typename Target>
status_t
set_to_parent(const BEntry& entry, Target* target)
{
	if (target == NULL)
		return B_BAD_VALUE;
	BPath parent;
	status_t status = parent_path(entry, &parent);
	if (status != B_OK)
		return status;
	return target->SetTo(parent.Path());
}

// Renames without replacing where renameat2 cannot (a file system without
// RENAME_NOREPLACE): a hard link claims the new name atomically for files;
// folders, which cannot be linked, are checked and then renamed.
int
rename_no_replace_fallback(int fromFd, const char* fromName, int toFd,
	const char* toName)
{
	struct stat st;
	// Links are not followed, so even a dangling link at the destination counts as taken.
	if (fstatat(toFd, toName, &st, AT_SYMLINK_NOFOLLOW) == 0) {
		errno = EEXIST;
		return -1;
	}
	if (fstatat(fromFd, fromName, &st, AT_SYMLINK_NOFOLLOW) != 0)
		return -1;
	if (!S_ISDIR(st.st_mode)) {
		if (linkat(fromFd, fromName, toFd, toName, 0) == 0)
			return unlinkat(fromFd, fromName, 0);
		// EEXIST means the name was taken since the check above. Other errors, such as a file
		// system without hard links, fall through to renameat.
		if (errno == EEXIST)
			return -1;
	}
	return renameat(fromFd, fromName, toFd, toName);
}

} // namespace

status_t
get_ref_for_path(const char* path, entry_ref* ref)
{
	if (path == NULL || ref == NULL)
		return B_BAD_VALUE;
	FolderHandle folder;
	std::string leaf;
	status_t status = locate_entry(path, false, &folder, &leaf);
	if (status != B_OK)
		return status;
	ref->device = folder->Device();
	ref->directory = folder->Node();
	return ref->set_name(leaf.c_str());
}

// #pragma mark - BEntry

BEntry::BEntry() :
	fUnchecked(false),
	fCStatus(B_NO_INIT)
{
}

BEntry::BEntry(const BDirectory* dir, const char* path, bool traverse) :
	BEntry()
{
	SetTo(dir, path, traverse);
}

BEntry::BEntry(const entry_ref* ref, bool traverse) :
	BEntry()
{
	SetTo(ref, traverse);
}

BEntry::BEntry(const char* path, bool traverse) :
	BEntry()
{
	SetTo(path, traverse);
}

BEntry::BEntry(const BEntry& entry) :
	BEntry()
{
	*this = entry;
}

BEntry::~BEntry()
{
	Unset();
}

status_t
BEntry::InitCheck() const
{
	return _Check();
}

// An entry set from a ref learns whether its folder still exists only when
// something asks: its name alone needs no system call.
status_t
BEntry::_Check() const
{
	// The check runs once; a failure is stored in fCStatus and stays until the entry is set anew.
	if (fCStatus == B_OK && fUnchecked) {
		fUnchecked = false;
		status_t status = FolderRegistry::Default().CheckAlive(fFolder);
		if (status != B_OK)
			fCStatus = status;
	}
	return fCStatus;
}

bool
BEntry::Exists() const
{
	struct stat st;
	return GetStat(&st) == B_OK;
}

status_t
BEntry::GetStat(struct stat* st) const
{
	if (_Check() != B_OK)
		return fCStatus;
	if (st == NULL)
		return B_BAD_VALUE;
	if (fstatat(_FolderFd(), fName.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0)
		return status_from_errno();
	return B_OK;
}

status_t
BEntry::SetTo(const BDirectory* dir, const char* path, bool traverse)
{
	Unset();
	if (dir == NULL || dir->InitCheck() != B_OK)
		return fCStatus = B_BAD_VALUE;
	// Without a path the entry is the folder itself: for "/a/b" that is "b" in "/a".
	if (path == NULL || path[0] == '\0') {
		std::string folder;
		status_t status = dir->_Path(&folder);
		if (status != B_OK)
			return fCStatus = status;
		return SetTo(folder.c_str(), traverse);
	}
	if (path[0] == '/')
		return SetTo(path, traverse);

	// A plain name needs no path, the directory's handle is enough. Anything else is joined to the
	// folder's path below and resolved from there.
	if (is_leaf_name(path) && strcmp(path, ".") != 0) {
		if (strlen(path) >= B_FILE_NAME_LENGTH)
			return fCStatus = B_NAME_TOO_LONG;
		FolderHandle folder;
		status_t status = dir->_Folder(&folder);
		if (status != B_OK)
			return fCStatus = status;
		return _SetTo(std::move(folder), path, traverse);
	}

	std::string folder;
	status_t status = dir->_Path(&folder);
	if (status != B_OK)
		return fCStatus = status;
	return SetTo(join_path(folder, path).c_str(), traverse);
}

status_t
BEntry::SetTo(const entry_ref* ref, bool traverse)
{
	Unset();
	// "." names the folder itself, which is_leaf_name lets through.
	if (ref == NULL || !is_leaf_name(ref->name))
		return fCStatus = B_BAD_VALUE;
	if (strlen(ref->name) >= B_FILE_NAME_LENGTH)
		return fCStatus = B_NAME_TOO_LONG;

	FolderHandle folder;
	status_t status = find_folder(ref->device, ref->directory, &folder);
	if (status != B_OK)
		return fCStatus = status;
	status = _SetTo(std::move(folder), ref->name, traverse);
	if (status == B_OK && !traverse)
		fUnchecked = true;
	return status;
}

status_t
BEntry::SetTo(const char* path, bool traverse)
{
	Unset();
	if (path == NULL)
		return fCStatus = B_BAD_VALUE;
	FolderHandle folder;
	std::string leaf;
	status_t status = locate_entry(path, traverse, &folder, &leaf);
	if (status != B_OK)
		return fCStatus = status;
	// locate_entry has already followed the link, so _SetTo is told not to.
	return _SetTo(std::move(folder), leaf.c_str(), false);
}

status_t
BEntry::_SetTo(Folder folder, const char* leaf, bool traverse)
{
	// leaf must not point into fName, which is cleared here before the name is copied.
	Unset();
	fFolder = std::move(folder);
	fName = leaf;
	fCStatus = B_OK;

	if (!traverse || !IsSymLink())
		return B_OK;
	std::string folderPath;
	status_t status = _FolderPath(&folderPath);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// The joined path is a copy, so SetTo may clear fName. realpath resolves a whole chain of
	// links at once and SetTo passes false on, so this does not come back here.
	return SetTo(join_path(folderPath, fName.c_str()).c_str(), true);
}

void
BEntry::Unset()
{
	fFolder.reset();
	fUnchecked = false;
	fName.clear();
	fCStatus = B_NO_INIT;
}

status_t
BEntry::GetRef(entry_ref* ref) const
{
	// Reads fCStatus without _Check, so that making a ref does not cost a look at whether the
	// folder still exists.
	if (fCStatus != B_OK)
		return fCStatus;
	if (ref == NULL)
		return B_BAD_VALUE;
	// Keeps the ref resolvable even when the registry let the folder go
	// since this entry was set.
	FolderRegistry::Default().Keep(fFolder);
	ref->device = fFolder->Device();
	ref->directory = fFolder->Node();
	return ref->set_name(fName.c_str());
}

int
BEntry::_FolderFd() const
{
	return fFolder ? fFolder->Fd() : -1;
}

status_t
BEntry::_FolderPath(std::string* path) const
{
	return FolderRegistry::Default().GetPath(fFolder, path);
}

status_t
BEntry::GetPath(BPath* path) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (path == NULL)
		return B_BAD_VALUE;
	// Getting the folder's path finds out whether it still exists.
	std::string folder;
	status_t status = _FolderPath(&folder);
	if (status != B_OK) {
		// Only a folder found missing while the check is still postponed invalidates the entry;
		// other errors, or a later removal, are reported for this call alone.
		if (fUnchecked && status == B_ENTRY_NOT_FOUND)
			fCStatus = status;
		fUnchecked = false;
		path->Unset();
		return status;
	}
	fUnchecked = false;
	return path->SetTo(join_path(folder, fName.c_str()).c_str());
}

status_t
BEntry::GetParent(BEntry* entry) const
{
	return set_to_parent(*this, entry);
}

status_t
BEntry::GetParent(BDirectory* dir) const
{
	return set_to_parent(*this, dir);
}

status_t
BEntry::GetName(char* buffer) const
{
	if (fCStatus != B_OK)
		return fCStatus;
	if (buffer == NULL)
		return B_BAD_VALUE;
	// The name is shorter than B_FILE_NAME_LENGTH: SetTo refuses others.
	size_t length = std::min(fName.size(), (size_t)B_FILE_NAME_LENGTH - 1);
	memcpy(buffer, fName.data(), length);
	buffer[length] = '\0';
	return B_OK;
}

status_t
BEntry::Rename(const char* path, bool clobber)
{
	if (_Check() != B_OK)
		return fCStatus;
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;

	std::string target = path;
	// Relative to the entry's own folder, not the working directory: for "/a/x", the path "b/y"
	// means "/a/b/y", and "/a/b" must exist.
	if (path[0] != '/') {
		std::string folder;
		status_t status = _FolderPath(&folder);
		if (status != B_OK)
			return status;
		target = join_path(folder, path);
	}
	FolderHandle folder;
	std::string leaf;
	status_t status = locate_entry(target.c_str(), false, &folder, &leaf);
	if (status != B_OK)
		return status;
	return _MoveTo(std::move(folder), leaf.c_str(), clobber);
}

status_t
BEntry::MoveTo(BDirectory* dir, const char* path, bool clobber)
{
	if (_Check() != B_OK)
		return fCStatus;
	if (dir == NULL || dir->InitCheck() != B_OK)
		return B_BAD_VALUE;
	if (path != NULL && path[0] == '/')
		return Rename(path, clobber);

	if (path == NULL || (is_leaf_name(path) && strcmp(path, ".") != 0)) {
		// Without a path the entry keeps its name in the new folder.
		const char* leaf = path != NULL ? path : fName.c_str();
		if (strlen(leaf) >= B_FILE_NAME_LENGTH)
			return B_NAME_TOO_LONG;
		FolderHandle folder;
		status_t status = dir->_Folder(&folder);
		if (status != B_OK)
			return status;
		// leaf may point into fName, which _MoveTo changes; the copy keeps the argument
		// independent of it.
		std::string name = leaf;
		return _MoveTo(std::move(folder), name.c_str(), clobber);
	}

	std::string folder;
	status_t status = dir->_Path(&folder);
	if (status != B_OK)
		return status;
	return Rename(join_path(folder, path).c_str(), clobber);
}

status_t
BEntry::_MoveTo(Folder folder, const char* leaf, bool clobber)
{
	CheckScope::Change change;
	if (fFolder->Device() != folder->Device())
		return B_CROSS_DEVICE_LINK;
	if (fName == "." || strcmp(leaf, ".") == 0)
		return B_BAD_VALUE;

	// Whatever appears at a reserved destination is not ours to replace.
	bool reserved = ReservedDestination::IsReserved(folder->Device(),
		folder->Node(), leaf);
	if (reserved)
		clobber = false;
	int result = renameat2(fFolder->Fd(), fName.c_str(), folder->Fd(), leaf,
		clobber ? 0 : RENAME_NOREPLACE);
	if (result != 0 && !clobber
		&& (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP)) {
		result = rename_no_replace_fallback(fFolder->Fd(), fName.c_str(),
			folder->Fd(), leaf);
	}
	if (result != 0)
		return status_from_errno();
	if (reserved)
		ReservedDestination::NoteLanded(folder->Device(), folder->Node(), leaf);

	fFolder = std::move(folder);
	fName = leaf;
	return B_OK;
}

status_t
BEntry::Remove()
{
	CheckScope::Change change;
	struct stat st;
	status_t status = GetStat(&st);
	if (status != B_OK)
		return status;
	if (unlinkat(_FolderFd(), fName.c_str(),
			S_ISDIR(st.st_mode) ? AT_REMOVEDIR : 0)
		!= 0)
		return status_from_errno();
	return B_OK;
}

bool
BEntry::operator==(const BEntry& item) const
{
	if (_Check() != B_OK || item._Check() != B_OK)
		return fCStatus != B_OK && item.fCStatus != B_OK;
	// Folders compare by device and node, so separate handles of one folder match. Names compare
	// as text: two hard links to one file are different entries.
	return fFolder->Device() == item.fFolder->Device()
		&& fFolder->Node() == item.fFolder->Node() && fName == item.fName;
}

BEntry&
BEntry::operator=(const BEntry& item)
{
	if (this == &item)
		return *this;
	Unset();
	if (item._Check() != B_OK)
		return *this;
	// _Check has just settled the source's state, so the copy needs no postponed check. Both share
	// one folder handle.
	_SetTo(item.fFolder, item.fName.c_str(), false);
	return *this;
}
