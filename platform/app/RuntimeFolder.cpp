/*
 * Finds or creates the per-user folder for a given leaf, and refuses one that other users could
 * reach. runtime_folder builds the path from the environment or the user id, then has
 * private_folder make and check the top level before the leaf; is_private does the owner and mode
 * test for both.
 */
#include "RuntimeFolder.h"

#include "support/PosixErrors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// Creates path as a private folder, or checks that the one there is ours;
// on failure problem says what is wrong with it.
status_t
private_folder(const std::string& path, std::string* problem)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
		status_t status = status_from_errno();
		*problem = path + " cannot be made: " + strerror(errno);
		return status;
	}
	struct stat st;
	// lstat does not follow a link, so one planted at this path is seen as a link and refused,
	// even if its target would pass.
	if (lstat(path.c_str(), &st) != 0) {
		status_t status = status_from_errno();
		*problem = path + " cannot be read: " + strerror(errno);
		return status;
	}
	if (S_ISLNK(st.st_mode))
		*problem = path + " is a symbolic link, not a folder";
	else if (!S_ISDIR(st.st_mode))
		*problem = path + " is not a folder";
	else if (is_private(path, st, "0700", problem))
		return B_OK;
	return B_PERMISSION_DENIED;
}

} // namespace


bool
is_private(const std::string& path, const struct stat& st, const char* wanted,
	std::string* problem)
{
	if (st.st_uid != geteuid()) {
		*problem = path + " belongs to another user (uid "
			+ std::to_string(st.st_uid) + ")";
		return false;
	}
	// Any group or other bit fails: 0750 leaves 050 and is refused, 0700 leaves 0.
	if ((st.st_mode & 077) != 0) {
		char mode[8];
		snprintf(mode, sizeof(mode), "%04o", (unsigned)(st.st_mode & 07777));
		*problem = path + " is open to other users (mode " + mode
			+ "; it must be " + wanted + ")";
		return false;
	}
	return true;
}


status_t
runtime_folder(const char* leaf, std::string* path, std::string* problem)
{
	std::string ignored;
	if (problem == NULL)
		problem = &ignored;
	std::string top;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	// An unset, empty or relative value selects the /tmp fallback, so the folder never depends on
	// the current directory.
	if (runtime != NULL && runtime[0] == '/')
		top = std::string(runtime) + "/tuckbox";
	else
		top = "/tmp/tuckbox-" + std::to_string(geteuid());

	status_t status = private_folder(top, problem);
	if (status != B_OK)
		return status;
	std::string folder = top + "/" + leaf;
	status = private_folder(folder, problem);
	if (status != B_OK)
		return status;
	*path = folder;
	return B_OK;
}

} // namespace BPrivate
