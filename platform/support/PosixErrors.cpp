#include "support/PosixErrors.h"

#include <Errors.h>

namespace BPrivate {

status_t
status_from_errno(int error)
{
	switch (error) {
		case 0:
			return B_OK;
		case ENOENT:
		case ENODATA:
			return B_ENTRY_NOT_FOUND;
		case EEXIST:
			return B_FILE_EXISTS;
		case ENOTDIR:
			return B_NOT_A_DIRECTORY;
		case EISDIR:
			return B_IS_A_DIRECTORY;
		case EXDEV:
			return B_CROSS_DEVICE_LINK;
		case EACCES:
		case EPERM:
			return B_PERMISSION_DENIED;
		case ENOTEMPTY:
			return B_DIRECTORY_NOT_EMPTY;
		case ENAMETOOLONG:
			return B_NAME_TOO_LONG;
		case ENOSPC:
		case EDQUOT:
			return B_DEVICE_FULL;
		case EROFS:
			return B_READ_ONLY_DEVICE;
		case ELOOP:
			return B_LINK_LIMIT;
		case EMFILE:
		case ENFILE:
			return B_NO_MORE_FDS;
		case ENOMEM:
			return B_NO_MEMORY;
		case EINVAL:
			return B_BAD_VALUE;
		case EIO:
			return B_IO_ERROR;
		case EBUSY:
			return B_BUSY;
		case ENOTSUP:
			return B_NOT_SUPPORTED;
		case E2BIG:
		case ERANGE:
			// A value larger than the file system keeps (or than asked for):
			// kept as the POSIX codes so callers can tell them apart.
			return B_FROM_POSIX_ERROR(error);
		default:
			return B_FROM_POSIX_ERROR(error);
	}
}

} // namespace BPrivate
