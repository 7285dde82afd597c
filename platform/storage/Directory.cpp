/*
 * Implements a folder that can be set from a path, ref or entry, read name by name, searched and
 * added to. Setting it drops the old state, opens the new node and ends in _Finish(), which
 * accepts only folders and records their device and inode numbers. Those numbers go into the refs
 * handed out and find the folder in the shared FolderRegistry, with the open descriptor to fall
 * back on. Names come from a separate stream, opened at the first read, whose position lasts until
 * Rewind(), Unset() or a new target.
 */
#include <Directory.h>

#include <Path.h>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FolderRegistry.h"
#include "StorageUtils.h"
#include "support/CheckScope.h"

using namespace BPrivate;

// The other constructors delegate here, so the stream, the numbers and link traversal are set up
// before their SetTo() runs. They cannot return its status; InitCheck() tells it.
BDirectory::BDirectory() :
	fStream(NULL, closedir),
	fDevice(-1),
	fNode(-1)
{
	// A link to a folder opens the folder, as the kits have it.
	_SetTraverse(true);
}

BDirectory::BDirectory(const BDirectory& dir) :
	BDirectory()
{
	*this = dir;
}

BDirectory::BDirectory(const entry_ref* ref) :
	BDirectory()
{
	SetTo(ref);
}

BDirectory::BDirectory(const node_ref* nref) :
	BDirectory()
{
	SetTo(nref);
}

BDirectory::BDirectory(const BEntry* entry) :
	BDirectory()
{
	SetTo(entry);
}

BDirectory::BDirectory(const char* path) :
	BDirectory()
{
	SetTo(path);
}

BDirectory::BDirectory(const BDirectory* dir, const char* path) :
	BDirectory()
{
	SetTo(dir, path);
}

BDirectory::~BDirectory()
{
	Unset();
}

// Checks that the node just set is a folder; opening it made it known to
// the registry, so refs into it resolve.
status_t
BDirectory::_Finish()
{
	status_t status = InitCheck();
	if (status != B_OK)
		return status;
	if (!S_ISDIR(_Mode())) {
		Unset();
		return _Fail(B_NOT_A_DIRECTORY);
	}
	node_ref ref;
	GetNodeRef(&ref);
	fDevice = ref.device;
	fNode = ref.node;
	return B_OK;
}

namespace {

// The folder as the registry knows it: keeps it known (no system call when
// it is), for refs handed out.
status_t
keep_folder(int fd, dev_t device, ino_t node)
{
	// Built from the numbers already known, which saves an fstat(); the fields not set here are
	// zero.
	struct stat st = {};
	st.st_mode = S_IFDIR;
	st.st_dev = device;
	st.st_ino = node;
	return FolderRegistry::Default().Register(fd, st);
}

} // namespace

status_t
BDirectory::_Folder(FolderHandle* folder) const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	FolderRegistry& registry = FolderRegistry::Default();
	// Looks the folder up by its numbers first; if the registry does not give it, the open
	// descriptor still identifies it.
	if (registry.Acquire(fDevice, fNode, folder) == B_OK)
		return B_OK;
	return registry.AcquireFd(_Fd(), folder);
}

status_t
BDirectory::SetTo(const entry_ref* ref)
{
	Unset();
	// The result can be dropped here, as _Finish() starts by asking InitCheck().
	BNode::SetTo(ref);
	return _Finish();
}

status_t
BDirectory::SetTo(const node_ref* nref)
{
	Unset();
	if (nref == NULL)
		return _Fail(B_BAD_VALUE);
	FileDescriptor folder;
	status_t status = FolderRegistry::Default().Open(nref->device, nref->node,
		&folder);
	if (status != B_OK)
		return _Fail(status);
	// Release() hands the descriptor on, so the local object no longer owns it.
	_SetToFd(folder.Release());
	return _Finish();
}

status_t
BDirectory::SetTo(const BEntry* entry)
{
	Unset();
	BNode::SetTo(entry);
	return _Finish();
}

status_t
BDirectory::SetTo(const char* path)
{
	Unset();
	BNode::SetTo(path);
	return _Finish();
}

status_t
BDirectory::SetTo(const BDirectory* dir, const char* path)
{
	// dir may be this folder itself, which Unset would close first.
	if (dir == this) {
		// The copy is a different object, so the inner call skips this branch and this folder can
		// then be unset.
		BDirectory parent(*this);
		return SetTo(&parent, path);
	}
	Unset();
	BNode::SetTo(dir, path);
	return _Finish();
}

void
BDirectory::Unset()
{
	fStream.reset();
	fDevice = -1;
	fNode = -1;
	BNode::Unset();
}

status_t
BDirectory::_Path(std::string* path) const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// The result is not needed: if the registry does not know the folder, GetPath() fails and the
	// path comes from the descriptor.
	keep_folder(_Fd(), fDevice, fNode);
	status_t status = FolderRegistry::Default().GetPath(fDevice, fNode, path);
	if (status != B_OK)
		return path_for_fd(_Fd(), path);
	return B_OK;
}

status_t
BDirectory::GetEntry(BEntry* entry) const
{
	if (entry == NULL)
		return B_BAD_VALUE;
	std::string path;
	status_t status = _Path(&path);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	// Goes through the path because a BEntry holds a parent folder and a name, not the folder
	// itself. For "/" it ends up with the root folder and the name ".".
	return entry->SetTo(path.c_str());
}

status_t
BDirectory::FindEntry(const char* path, BEntry* entry, bool traverse) const
{
	if (path == NULL || entry == NULL)
		return B_BAD_VALUE;
	status_t status = entry->SetTo(this, path, traverse);
	if (status != B_OK)
		return status;
	// SetTo() also succeeds for a name that does not exist yet, so existence takes a check of its
	// own.
	if (!entry->Exists()) {
		entry->Unset();
		return B_ENTRY_NOT_FOUND;
	}
	return B_OK;
}

namespace {

// Sockets, pipes and devices have no flag here and match only when nodeFlags is exactly
// B_ANY_NODE.
bool
matches_flavor(const struct stat& st, int32 nodeFlags)
{
	if (S_ISREG(st.st_mode))
		return (nodeFlags & B_FILE_NODE) != 0;
	if (S_ISDIR(st.st_mode))
		return (nodeFlags & B_DIRECTORY_NODE) != 0;
	if (S_ISLNK(st.st_mode))
		return (nodeFlags & B_SYMLINK_NODE) != 0;
	return nodeFlags == B_ANY_NODE;
}

} // namespace

bool
BDirectory::Contains(const char* path, int32 nodeFlags) const
{
	if (path == NULL)
		return false;
	BEntry entry(this, path);
	return Contains(&entry, nodeFlags);
}

bool
BDirectory::Contains(const BEntry* entry, int32 nodeFlags) const
{
	if (entry == NULL || entry->InitCheck() != B_OK || InitCheck() != B_OK)
		return false;
	struct stat st;
	// GetStat() does not follow links, so an entry that is a link is matched as a link, whatever
	// it points to.
	if (entry->GetStat(&st) != B_OK || !matches_flavor(st, nodeFlags))
		return false;

	std::string folder;
	BPath entryPath;
	if (_Path(&folder) != B_OK || entry->GetPath(&entryPath) != B_OK)
		return false;
	// The closing slash keeps /a/b from containing /a/bc. The prefix test accepts entries at any
	// depth, but not the folder itself, as /a/b does not start with /a/b/.
	if (folder.back() != '/')
		folder.push_back('/');
	return strncmp(entryPath.Path(), folder.c_str(), folder.size()) == 0;
}

status_t
BDirectory::_NextName(const char** name)
{
	if (InitCheck() != B_OK)
		return InitCheck();
	if (!fStream) {
		fStream.reset(open_folder_stream(_Fd()).release());
		if (!fStream)
			return status_from_errno();
	}
	while (true) {
		// readdir() returns NULL both at the end and on failure, and sets errno only on failure,
		// so it has to be cleared before each call.
		errno = 0;
		struct dirent* dirent = readdir(fStream.get());
		if (dirent == NULL)
			return errno != 0 ? status_from_errno() : B_ENTRY_NOT_FOUND;
		// The name handed out lies in the stream's own buffer: it holds only until the next read
		// or until the stream is closed, so callers must copy it first.
		if (!is_dot_or_dot_dot(dirent->d_name)) {
			*name = dirent->d_name;
			return B_OK;
		}
	}
}

status_t
BDirectory::GetNextRef(entry_ref* ref)
{
	if (ref == NULL)
		return B_BAD_VALUE;
	const char* name;
	status_t status = _NextName(&name);
	if (status != B_OK)
		return status;
	// Keeps the folder known even if the registry let it go meanwhile.
	keep_folder(_Fd(), fDevice, fNode);
	ref->device = fDevice;
	ref->directory = fNode;
	return ref->set_name(name);
}

status_t
BDirectory::GetNextEntry(BEntry* entry, bool traverse)
{
	if (entry == NULL)
		return B_BAD_VALUE;
	const char* name;
	status_t status = _NextName(&name);
	if (status != B_OK) {
		entry->Unset();
		return status;
	}
	FolderHandle folder;
	// Nothing here touches fStream, so name is still valid below. If this fails, the name has been
	// consumed and the next call goes on with the one after it.
	status = _Folder(&folder);
	if (status != B_OK)
		return status;
	return entry->_SetTo(std::move(folder), name, traverse);
}

status_t
BDirectory::Rewind()
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Without a stream there is nothing to do: the first read opens one at the start.
	if (fStream)
		rewinddir(fStream.get());
	return B_OK;
}

int32
BDirectory::CountEntries() const
{
	if (InitCheck() != B_OK)
		return InitCheck();
	// Uses its own stream rather than fStream, which may be halfway through a GetNextRef() loop. A
	// failure is returned as an error code in place of the count.
	FolderStream stream = open_folder_stream(_Fd());
	if (!stream)
		return status_from_errno();
	int32 count = 0;
	while (struct dirent* dirent = readdir(stream.get())) {
		if (!is_dot_or_dot_dot(dirent->d_name))
			count++;
	}
	return count;
}

status_t
BDirectory::CreateDirectory(const char* path, BDirectory* dir)
{
	CheckScope::Change change;
	if (InitCheck() != B_OK)
		return InitCheck();
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	int folderFd = path[0] == '/' ? AT_FDCWD : _Fd();
	// Makes only the last part of path: a missing parent or an existing name is an error. The
	// umask takes its bits off 0777.
	if (mkdirat(folderFd, path, 0777) != 0)
		return status_from_errno();
	if (dir == NULL)
		return B_OK;
	// dir may be this object, which SetTo() allows for. If opening fails, the new folder stays on
	// disk.
	return dir->SetTo(this, path);
}

BDirectory&
BDirectory::operator=(const BDirectory& dir)
{
	if (this == &dir)
		return *this;
	Unset();
	BNode::operator=(dir);
	// The numbers were checked when dir was set, so _Finish() is not run again; if BNode could not
	// copy, they stay -1. The stream is not copied, so reading starts from the first name.
	if (InitCheck() == B_OK) {
		fDevice = dir.fDevice;
		fNode = dir.fNode;
	}
	return *this;
}
