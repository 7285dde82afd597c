#include "RuntimeFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

// Creates path as a private folder, or checks that the one there is ours.
static status_t
private_folder(const std::string& path)
{
	if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
		return B_FROM_POSIX_ERROR(errno);
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return B_FROM_POSIX_ERROR(errno);
	if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid())
		return B_PERMISSION_DENIED;
	if ((st.st_mode & 077) != 0)
		return B_PERMISSION_DENIED;
	return B_OK;
}


status_t
runtime_folder(const char* leaf, std::string* path)
{
	std::string top;
	const char* runtime = getenv("XDG_RUNTIME_DIR");
	if (runtime != NULL && runtime[0] == '/')
		top = std::string(runtime) + "/tuckbox";
	else
		top = "/tmp/tuckbox-" + std::to_string(geteuid());

	status_t status = private_folder(top);
	if (status != B_OK)
		return status;
	std::string folder = top + "/" + leaf;
	status = private_folder(folder);
	if (status != B_OK)
		return status;
	*path = folder;
	return B_OK;
}

} // namespace BPrivate
