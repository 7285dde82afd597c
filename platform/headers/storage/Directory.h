#ifndef _DIRECTORY_H
#define _DIRECTORY_H

#include <Entry.h>
#include <Node.h>

#include <dirent.h>
#include <memory>
#include <string>

// A folder: its entries one by one, every entry once (hidden ones too),
// never "." or "..". A link to a folder is followed.
class BDirectory : public BNode {
public:
	BDirectory();
	BDirectory(const BDirectory& dir);
	BDirectory(const entry_ref* ref);
	BDirectory(const node_ref* nref);
	BDirectory(const BEntry* entry);
	BDirectory(const char* path);
	BDirectory(const BDirectory* dir, const char* path);
	virtual ~BDirectory();

	// B_NOT_A_DIRECTORY for a node that is not a folder.
	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const node_ref* nref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path);
	status_t SetTo(const BDirectory* dir, const char* path);
	void Unset();

	status_t GetEntry(BEntry* entry) const;

	status_t FindEntry(const char* path, BEntry* entry,
		bool traverse = false) const;
	// path relative to this folder, or absolute; true when the entry lies
	// in this folder or below it and is of a kind in nodeFlags.
	bool Contains(const char* path, int32 nodeFlags = B_ANY_NODE) const;
	bool Contains(const BEntry* entry, int32 nodeFlags = B_ANY_NODE) const;

	// B_ENTRY_NOT_FOUND after the last entry.
	status_t GetNextEntry(BEntry* entry, bool traverse = false);
	status_t GetNextRef(entry_ref* ref);
	status_t Rewind();
	int32 CountEntries() const;

	status_t CreateDirectory(const char* path, BDirectory* dir);

	BDirectory& operator=(const BDirectory& dir);

private:
	friend class BEntry;
	friend class BPath;

	status_t _Finish();
	status_t _NextName(const char** name);
	status_t _Path(std::string* path) const;
	// The registry's record of this folder, shared.
	status_t _Folder(std::shared_ptr<BPrivate::RegisteredFolder>* folder) const;

	// The listing under way, from GetNextRef and GetNextEntry.
	std::unique_ptr<DIR, int (*)(DIR*)> fStream;
	dev_t fDevice;
	ino_t fNode;
};

#endif
