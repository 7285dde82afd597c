#ifndef _FOLDER_REGISTRY_H
#define _FOLDER_REGISTRY_H

#include <Node.h>

#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "StorageUtils.h"

namespace BPrivate {

// The folders this process has met, each held open by an O_PATH descriptor
// and keyed by (device, node). Linux cannot open a node by its number, so an
// entry_ref (device, folder node, name) resolves through the descriptor of
// its folder: openat/fstatat on it stay right when a parent is renamed.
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
	// Registers the folder at path (links followed).
	status_t RegisterPath(const char* path, node_ref* ref = NULL);

	// A new descriptor on the registered folder (device, node); the caller
	// owns it. B_ENTRY_NOT_FOUND when the folder is unknown or gone.
	status_t Open(dev_t device, ino_t node, FileDescriptor* folder);
	// The folder's current absolute path.
	status_t GetPath(dev_t device, ino_t node, std::string* path);

	// Lets the folder go (it was removed).
	void Forget(dev_t device, ino_t node);

	// For tests: how many folders are held.
	size_t CountFolders();

	FolderRegistry();
	~FolderRegistry();

private:
	struct Key {
		dev_t device;
		ino_t node;
		bool operator==(const Key& other) const
			{ return device == other.device && node == other.node; }
	};
	struct KeyHash {
		size_t operator()(const Key& key) const
			{ return std::hash<uint64>()((uint64)key.node * 31 + (uint64)key.device); }
	};
	struct Folder {
		Key key;
		FileDescriptor fd;
	};
	typedef std::list<Folder> FolderList;

	void _Touch(FolderList::iterator folder);
	void _Trim();

	std::mutex fLock;
	size_t fLimit;
	FolderList fFolders;		// most recently used first
	std::unordered_map<Key, FolderList::iterator, KeyHash> fIndex;
};

} // namespace BPrivate

#endif
