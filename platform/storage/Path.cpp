/*
 * Keeps a path string together with a status, and hands the string out only while that status is
 * B_OK. Refs, entries and directories are first resolved to a path; a plain string, with its leaf
 * joined on, is stored as it stands or run through normalize_path() first. A failed SetTo() leaves
 * the name empty and the error in fCStatus, which later calls such as Append() and GetParent()
 * return unchanged.
 */
#include <Path.h>

#include <Directory.h>
#include <Entry.h>

#include <cstring>
#include <string>

#include "FolderRegistry.h"
#include "StorageUtils.h"

using namespace BPrivate;

namespace {

// A path needs normalising when it is relative or holds ".", "..", doubled
// slashes or a trailing slash; otherwise it is taken as it stands.
bool
needs_normalizing(const std::string& path)
{
	if (path.empty() || path[0] != '/')
		return true;
	if (path.size() > 1 && path.back() == '/')
		return true;
	if (path.find("//") != std::string::npos
		|| path.find("/./") != std::string::npos
		|| path.find("/../") != std::string::npos)
		return true;
	size_t size = path.size();
	// The searches above need a slash after the dots, so a final "/." or "/.." is tested here:
	// "/a/.." matches, "/a/..b" does not. The size checks keep the subtraction from wrapping on
	// "/".
	return (size >= 2 && path.compare(size - 2, 2, "/.") == 0)
		|| (size >= 3 && path.compare(size - 3, 3, "/..") == 0);
}

} // namespace

BPath::BPath() :
	fCStatus(B_NO_INIT)
{
}

BPath::BPath(const BPath& path) :
	BPath()
{
	*this = path;
}

BPath::BPath(const entry_ref* ref) :
	BPath()
{
	SetTo(ref);
}

BPath::BPath(const BEntry* entry) :
	BPath()
{
	SetTo(entry);
}

BPath::BPath(const char* dir, const char* leaf, bool normalize) :
	BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::BPath(const BDirectory* dir, const char* leaf, bool normalize) :
	BPath()
{
	SetTo(dir, leaf, normalize);
}

BPath::~BPath()
{
	Unset();
}

status_t
BPath::InitCheck() const
{
	return fCStatus;
}

status_t
BPath::_Set(const char* path)
{
	// No length limit of our own: the kernel's is the one that counts.
	fName = path;
	return fCStatus = B_OK;
}

status_t
BPath::SetTo(const entry_ref* ref)
{
	if (ref == NULL || ref->name == NULL) {
		// Unset() sets B_NO_INIT, so the error has to be stored after it.
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string folder;
	status_t status = FolderRegistry::Default().GetPath(ref->device,
		ref->directory, &folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	// The name "." stands for the folder itself, so nothing is appended.
	if (strcmp(ref->name, ".") == 0)
		return _Set(folder.c_str());
	if (!is_leaf_name(ref->name)) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// The root already ends in a slash: "/" and "tmp" must give "/tmp", as nothing normalises the
	// result here.
	if (folder != "/")
		folder.push_back('/');
	folder.append(ref->name);
	return _Set(folder.c_str());
}

status_t
BPath::SetTo(const BEntry* entry)
{
	if (entry == NULL) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	status_t status = entry->GetPath(this);
	if (status != B_OK) {
		Unset();
		fCStatus = status;
	}
	return status;
}

status_t
BPath::SetTo(const char* path, const char* leaf, bool normalize)
{
	if (path == NULL || path[0] == '\0' || (leaf != NULL && leaf[0] == '/')) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	// path may be our own buffer (Append).
	std::string full = path;
	if (leaf != NULL && leaf[0] != '\0') {
		if (full.back() != '/')
			full.push_back('/');
		full.append(leaf);
	}
	// A false normalize does not rule normalising out: "/a" with leaf "../b" joins to "/a/../b",
	// which still goes through normalize_path().
	if (!normalize && !needs_normalizing(full))
		return _Set(full.c_str());

	std::string normalized;
	status_t status = normalize_path(full.c_str(), &normalized);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return _Set(normalized.c_str());
}

status_t
BPath::SetTo(const BDirectory* dir, const char* leaf, bool normalize)
{
	if (dir == NULL || dir->InitCheck() != B_OK) {
		Unset();
		return fCStatus = B_BAD_VALUE;
	}
	std::string folder;
	status_t status = dir->_Path(&folder);
	if (status != B_OK) {
		Unset();
		return fCStatus = status;
	}
	return SetTo(folder.c_str(), leaf, normalize);
}

void
BPath::Unset()
{
	fName.clear();
	fCStatus = B_NO_INIT;
}

status_t
BPath::Append(const char* path, bool normalize)
{
	if (fCStatus != B_OK)
		return fCStatus;
	// A refusal here keeps the current path, whereas a failure inside SetTo() clears it.
	if (path == NULL || path[0] == '/')
		return B_BAD_VALUE;
	std::string current = fName;
	return SetTo(current.c_str(), path, normalize);
}

const char*
BPath::Path() const
{
	return fCStatus == B_OK ? fName.c_str() : NULL;
}

const char*
BPath::Leaf() const
{
	if (fCStatus != B_OK)
		return NULL;
	const char* slash = strrchr(fName.c_str(), '/');
	// Points into fName, so it holds only until the path changes; for "/" it is an empty string.
	return slash != NULL ? slash + 1 : fName.c_str();
}

status_t
BPath::GetParent(BPath* path) const
{
	if (path == NULL)
		return B_BAD_VALUE;
	if (fCStatus != B_OK)
		return fCStatus;
	if (fName == "/")
		return B_ENTRY_NOT_FOUND;
	std::string folder, leaf;
	split_path(fName, &folder, &leaf);
	// The folder is a separate string by now, so path may be this very object.
	return path->SetTo(folder.c_str());
}

bool
BPath::operator==(const BPath& item) const
{
	return *this == item.Path();
}

bool
BPath::operator==(const char* path) const
{
	const char* own = Path();
	// An unset path equals NULL, hence two unset paths are equal whatever their errors.
	if (own == NULL || path == NULL)
		return own == path;
	return strcmp(own, path) == 0;
}

BPath&
BPath::operator=(const BPath& item)
{
	if (this == &item)
		return *this;
	if (item.fCStatus != B_OK) {
		Unset();
		fCStatus = item.fCStatus;
		return *this;
	}
	_Set(item.fName.c_str());
	return *this;
}

BPath&
BPath::operator=(const char* path)
{
	// NULL leaves B_NO_INIT, while an empty string ends in B_BAD_VALUE through SetTo().
	if (path == NULL)
		Unset();
	else
		SetTo(path);
	return *this;
}
