#include "RefPaths.h"

#include "FolderRegistry.h"

namespace BPrivate {

status_t
get_ref_directory_path(dev_t device, ino_t directory, BString* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string folderPath;
	status_t status = FolderRegistry::Default().GetPath(device, directory,
		&folderPath);
	if (status != B_OK)
		return B_ENTRY_NOT_FOUND;
	path->SetTo(folderPath.c_str());
	return B_OK;
}

status_t
register_ref_directory(dev_t device, ino_t directory, const char* path)
{
	if (path == NULL || path[0] != '/')
		return B_BAD_VALUE;
	FileDescriptor folder;
	status_t status = open_folder_path(path, &folder);
	if (status != B_OK)
		return status;
	struct stat st;
	if (fstat(folder.Get(), &st) != 0)
		return status_from_errno();
	// The path may name another folder by now (or never have named this
	// one): then the ref stays unresolvable rather than wrong.
	if (st.st_dev != device || st.st_ino != directory)
		return B_ENTRY_NOT_FOUND;
	return FolderRegistry::Default().Register(folder.Get());
}

} // namespace BPrivate
