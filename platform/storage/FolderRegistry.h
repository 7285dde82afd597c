#ifndef _FOLDER_REGISTRY_H
#define _FOLDER_REGISTRY_H

#include <Node.h>

#include <list>
#include <memory>
#include <string>
#include <unordered_map>

#include "ChangeWatch.h"
#include "StorageUtils.h"
#include "support/Mutex.h"

namespace BPrivate {

// One folder the registry has met: its identity and, while anyone holds it,
// its O_PATH descriptor. Shared by the registry and by every entry set into
// the folder, so that the descriptor lives while any of them needs it, and
// none pays for a copy.
//
// A folder on a file system that can be taken away (any but those of "/"
// and the home folder: a removable disk, a network share, a tmpfs) is kept
// by the registry without a descriptor, by its path, so that showing it
// never keeps its disk from being unmounted; whoever acquires it gets a
// record of their own with a descriptor opened for them, which closes when
// they let it go.
class RegisteredFolder {
public:
	RegisteredFolder(dev_t device, ino_t node, FileDescriptor fd) :
		fDevice(device),
		fNode(node),
		fFd(std::move(fd))
	{
	}

	dev_t Device() const { return fDevice; }
	ino_t Node() const { return fNode; }
	int Fd() const { return fFd.Get(); }

	// B_ENTRY_NOT_FOUND once the folder has been removed: it holds no
	// entries any more. One fstat.
	status_t CheckAlive() const;

private:
	friend class FolderRegistry;

	dev_t fDevice;
	ino_t fNode;
	FileDescriptor fFd;
	// Kept by path: the registry's own record has no descriptor. The record
	// lent out last, while anyone still holds it, is lent again.
	bool fDetachable = false;
	std::weak_ptr<RegisteredFolder> fLent;

	// The folder's path as last read, valid while fPathGeneration is the
	// registry's; both guarded by the registry's lock. A detachable
	// folder's record keeps the path it was last met at in fPath.
	std::string fPath;
	uint64 fPathGeneration = 0;
};

typedef std::shared_ptr<RegisteredFolder> FolderHandle;

// The folders this process has met, each held open by an O_PATH descriptor
// and keyed by (device, node). Linux cannot open a node by its number, so an
// entry_ref (device, folder node, name) resolves through the descriptor of
// its folder: openat/fstatat on it stay right when a parent is renamed.
//
// A folder's path is read once and then kept: an inotify instance of the
// registry's own watches the folder and every folder above it for being
// moved or removed (the parent for removals in it, as a folder held open
// reports none itself), and any such report drops every kept path; while a
// path is kept, its folder is known to exist without asking. The reports
// are read before a kept path is given out; the kernel queues them before the
// rename returns, so a rename done by anyone is seen at the next call. Where
// watching is not possible (no inotify, too many watches), paths are read
// from the descriptor every time.
//
// The registry is bounded: past kMaxFolders (or a quarter of the process's
// descriptor limit, if lower) the least recently used folder is let go. A ref
// into a folder that was let go resolves again once the folder is met again
// (by path, by a BDirectory, by watching, by an unflattened ref).
// Safe for use from any thread.
class FolderRegistry {
public:
	static constexpr size_t kMaxFolders = 4096;

	static FolderRegistry& Default();

	// Registers the folder fd refers to (a copy of fd is kept); its
	// node_ref in *ref when given. B_NOT_A_DIRECTORY for anything else.
	status_t Register(int fd, node_ref* ref = NULL);
	// The same for a descriptor whose identity st is known already.
	status_t Register(int fd, const struct stat& st);

	// The registered folder (device, node), shared. B_ENTRY_NOT_FOUND when
	// the folder is unknown or gone.
	status_t Acquire(dev_t device, ino_t node, FolderHandle* folder);
	// The same without asking whether it still exists; CheckAlive asks.
	status_t Find(dev_t device, ino_t node, FolderHandle* folder);
	status_t CheckAlive(const FolderHandle& folder);
	// The folder fd refers to, registered if it was not.
	status_t AcquireFd(int fd, FolderHandle* folder);
	// The folder at path (links followed), registered if it was not: one
	// stat when it is known already.
	status_t AcquirePath(const char* path, FolderHandle* folder);
	// Puts a folder that was let go back into the registry (an entry that
	// kept it hands out a ref into it).
	void Keep(const FolderHandle& folder);

	// A new descriptor on the registered folder (device, node); the caller
	// owns it. B_ENTRY_NOT_FOUND when the folder is unknown or gone.
	status_t Open(dev_t device, ino_t node, FileDescriptor* folder);
	// The folder's current absolute path.
	status_t GetPath(dev_t device, ino_t node, std::string* path);
	status_t GetPath(const FolderHandle& folder, std::string* path);

	// Lets the folder go (it was removed).
	void Forget(dev_t device, ino_t node);

	// For tests: how many folders are held.
	size_t CountFolders();

	// Whether the folder is registered; no system call.
	bool IsKnown(dev_t device, ino_t node);
	// Whether folders on device are kept by path, with no descriptor held.
	bool IsDetachable(dev_t device) const;

	FolderRegistry();
	~FolderRegistry();

private:
	typedef NodeKey Key;
	typedef std::list<FolderHandle> FolderList;

	status_t _Adopt(const struct stat& st, int fd, FolderHandle* folder)
		EXCLUDES(fLock);
	FolderHandle _Find(const Key& key) REQUIRES(fLock);
	// What a caller gets of a record: the record itself, or for a
	// detachable folder one of its own with a descriptor (fd's copy when
	// given, else opened at the kept path and checked).
	status_t _Lend(const FolderHandle& record, int fd, FolderHandle* folder)
		EXCLUDES(fLock);
	FolderHandle _DetachedRecord(dev_t device, ino_t node, int fd)
		REQUIRES(fLock);
	FolderHandle _Keeper(const FolderHandle& folder) REQUIRES(fLock);
	void _Insert(const FolderHandle& folder) REQUIRES(fLock);
	void _Touch(FolderList::iterator folder) REQUIRES(fLock);
	void _Trim() REQUIRES(fLock);

	void _ReadPathReports() REQUIRES(fLock);
	bool _IsKeptAlive(const RegisteredFolder& folder) REQUIRES(fLock);

	Mutex fLock;
	size_t fLimit GUARDED_BY(fLock);
	// The file systems whose folders are held open: those of "/" and home.
	dev_t fRootDevice = (dev_t)-1;
	dev_t fHomeDevice = (dev_t)-1;
	FolderList fFolders GUARDED_BY(fLock); // most recently used first
	std::unordered_map<Key, FolderList::iterator, NodeKeyHash>
		fIndex GUARDED_BY(fLock);

	// Watching for moves and removals of kept paths' folders.
	ChangeWatch fPathWatch GUARDED_BY(fLock);
	uint64 fPathGeneration GUARDED_BY(fLock) = 1;
};

} // namespace BPrivate

#endif
