#ifndef _PATH_H
#define _PATH_H

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <string>

class BDirectory;
class BEntry;
struct entry_ref;

// An absolute path name. Unless asked, a path is kept as given; it is
// normalised (made absolute, ".", ".." and links of its folders resolved,
// doubled and trailing slashes dropped) when asked or when it needs it. The
// leaf itself is never followed.
class BPath {
public:
	BPath();
	BPath(const BPath& path);
	BPath(const entry_ref* ref);
	BPath(const BEntry* entry);
	BPath(const char* dir, const char* leaf = NULL, bool normalize = false);
	BPath(const BDirectory* dir, const char* leaf, bool normalize = false);
	virtual ~BPath();

	status_t InitCheck() const;

	status_t SetTo(const entry_ref* ref);
	status_t SetTo(const BEntry* entry);
	status_t SetTo(const char* path, const char* leaf = NULL,
		bool normalize = false);
	status_t SetTo(const BDirectory* dir, const char* leaf = NULL,
		bool normalize = false);
	void Unset();

	// Adds a relative path at the end; normalised only when asked or needed.
	status_t Append(const char* path, bool normalize = false);

	// NULL while not initialised.
	const char* Path() const;
	// The last component ("" for "/"); NULL while not initialised.
	const char* Leaf() const;
	status_t GetParent(BPath* path) const;

	bool operator==(const BPath& item) const;
	bool operator==(const char* path) const;
	bool operator!=(const BPath& item) const { return !(*this == item); }
	bool operator!=(const char* path) const { return !(*this == path); }
	BPath& operator=(const BPath& item);
	BPath& operator=(const char* path);

private:
	status_t _Set(const char* path);

	std::string fName;
	status_t fCStatus;
};

#endif
