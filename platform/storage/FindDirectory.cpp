/*
 * Maps a directory constant to a path built from the user's home, the XDG variables or TMPDIR, and
 * creates the folder on request. Both find_directory forms rely on folder_for; the second copies
 * the result into the caller's buffer.
 */
#include <FindDirectory.h>

#include <Path.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "StorageUtils.h"

using namespace BPrivate;

namespace {

status_t
folder_for(directory_which which, std::string* path)
{
	switch (which) {
		case B_USER_DIRECTORY:
			return user_home_folder(path);
		case B_DESKTOP_DIRECTORY: {
			status_t status = user_home_folder(path);
			if (status == B_OK)
				path->append("/Desktop");
			return status;
		}
		case B_TRASH_DIRECTORY: {
			status_t status = user_base_folder("XDG_DATA_HOME", "/.local/share",
				path);
			if (status == B_OK)
				path->append("/Trash/files");
			return status;
		}
		case B_USER_CONFIG_DIRECTORY:
		case B_USER_SETTINGS_DIRECTORY:
			return user_base_folder("XDG_CONFIG_HOME", "/.config", path);
		case B_USER_DATA_DIRECTORY:
			return user_base_folder("XDG_DATA_HOME", "/.local/share", path);
		case B_USER_CACHE_DIRECTORY:
			return user_base_folder("XDG_CACHE_HOME", "/.cache", path);
		case B_SYSTEM_TEMP_DIRECTORY: {
			const char* temp = getenv("TMPDIR");
			// An unset or relative TMPDIR is passed over in favour of "/tmp".
			path->assign(temp != NULL && temp[0] == '/' ? temp : "/tmp");
			return B_OK;
		}
	}
	// Reached by constants without a case above.
	return B_BAD_VALUE;
}

} // namespace

status_t
find_directory(directory_which which, BPath* path, bool createIt,
	BVolume* volume)
{
	// volume must be NULL; a given one is refused rather than ignored.
	if (path == NULL || volume != NULL)
		return B_BAD_VALUE;
	std::string folder;
	status_t status = folder_for(which, &folder);
	if (status == B_OK && createIt)
		status = make_private_folders(folder);
	// path is changed only once the folder is known and, if asked for, made.
	if (status != B_OK)
		return status;
	return path->SetTo(folder.c_str());
}

status_t
find_directory(directory_which which, dev_t volume, bool createIt,
	char* pathString, int32 length)
{
	if (pathString == NULL || length <= 0)
		return B_BAD_VALUE;
	BPath path;
	status_t status = find_directory(which, &path, createIt);
	if (status != B_OK)
		return status;
	// The terminating null needs room as well: "/tmp" has 4 characters and takes a length of at
	// least 5.
	if ((int32)strlen(path.Path()) >= length)
		return B_BUFFER_OVERFLOW;
	strcpy(pathString, path.Path());
	return B_OK;
}
