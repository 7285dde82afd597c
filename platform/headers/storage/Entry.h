#ifndef _ENTRY_H
#define _ENTRY_H

#include <Statable.h>
#include <StorageDefs.h>
#include <SupportDefs.h>

#include <memory>
#include <string>

class BDirectory;
class BPath;

namespace BPrivate {
class RegisteredFolder;
}

// An entry named by its device, the node of its folder and its leaf name.
struct entry_ref {
	entry_ref();
	entry_ref(dev_t device, ino_t directory, const char* name);
	entry_ref(const entry_ref& other);
	~entry_ref();

	// Copies name.
	status_t set_name(const char* name);

	bool operator==(const entry_ref& other) const;
	bool operator!=(const entry_ref& other) const;
	entry_ref& operator=(const entry_ref& other);

	dev_t device;
	ino_t directory;
	char* name;

private:
	// A name this short is kept in the ref itself, not on the heap: a row
	// that reads its ref's name finds it where the row is.
	char fShortName[32];
};

bool operator<(const entry_ref& a, const entry_ref& b);

// The entry_ref of the entry at path: its folder must exist, the entry need
// not. A link at the end of the path is not followed.
status_t get_ref_for_path(const char* path, entry_ref* ref);

// One entry of a folder: the folder held open and a leaf name, so the entry
// stays right when a folder above it is renamed. The entry need not exist
// ("abstract" entries: InitCheck B_OK, Exists false).
class BEntry : public BStatable {
public:
	BEntry();
	BEntry(const BDirectory* dir, const char* path, bool traverse = false);
	BEntry(const entry_ref* ref, bool traverse = false);
	BEntry(const char* path, bool traverse = false);
	BEntry(const BEntry& entry);
	virtual ~BEntry();

	status_t InitCheck() const;
	bool Exists() const;

	virtual status_t GetStat(struct stat* st) const;

	// traverse: a symbolic link at the end is followed to what it names.
	status_t SetTo(const BDirectory* dir, const char* path,
		bool traverse = false);
	status_t SetTo(const entry_ref* ref, bool traverse = false);
	status_t SetTo(const char* path, bool traverse = false);
	void Unset();

	status_t GetRef(entry_ref* ref) const;
	status_t GetPath(BPath* path) const;
	status_t GetParent(BEntry* entry) const;
	status_t GetParent(BDirectory* dir) const;
	// buffer holds at least B_FILE_NAME_LENGTH bytes.
	status_t GetName(char* buffer) const;

	// Moves the entry to path (absolute, or relative to the entry's folder).
	// clobber: an entry already at path is replaced; otherwise
	// B_FILE_EXISTS and nothing changes.
	status_t Rename(const char* path, bool clobber = false);
	// Moves the entry into dir, as path (relative to dir) or under its own
	// name. Never across devices (B_CROSS_DEVICE_LINK).
	status_t MoveTo(BDirectory* dir, const char* path = NULL,
		bool clobber = false);
	status_t Remove();

	bool operator==(const BEntry& item) const;
	bool operator!=(const BEntry& item) const { return !(*this == item); }
	BEntry& operator=(const BEntry& item);

private:
	friend class BDirectory;
	friend class BNode;

	typedef std::shared_ptr<BPrivate::RegisteredFolder> Folder;

	status_t _SetTo(Folder folder, const char* leaf, bool traverse);
	status_t _MoveTo(Folder folder, const char* leaf, bool clobber);
	status_t _FolderPath(std::string* path) const;
	int _FolderFd() const;
	status_t _Check() const;

	// The folder is the registry's own record, shared: setting an entry
	// costs no descriptor.
	Folder fFolder;
	std::string fName;
	// Set from a ref, whether the folder still exists is learned when first
	// needed.
	mutable bool fUnchecked;
	mutable status_t fCStatus;
};

#endif
