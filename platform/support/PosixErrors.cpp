/*
 * Maps errno values to the kits' status codes and back with two switches that must be kept in step
 * by hand. Several errno values share one status, so a round trip may return a sibling: EPERM
 * becomes B_PERMISSION_DENIED, which comes back as EACCES. Values without a status of their own
 * are carried through B_FROM_POSIX_ERROR. The wording of a status comes from the reverse mapping.
 */
#include "support/PosixErrors.h"

#include <Errors.h>

#include <cstring>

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

int
errno_from_status(status_t status)
{
	// Tested before the switch, because a status in this range carries its errno within it: ERANGE
	// leaves as B_FROM_POSIX_ERROR(ERANGE) and is unpacked here, where the default case would turn
	// it into EIO.
	if (status >= B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + 0x1000)
		return B_TO_POSIX_ERROR(status);
	switch (status) {
		case B_OK:
			return 0;
		case B_ENTRY_NOT_FOUND:
		case B_FILE_NOT_FOUND:
			return ENOENT;
		case B_FILE_EXISTS:
			return EEXIST;
		case B_NOT_A_DIRECTORY:
			return ENOTDIR;
		case B_IS_A_DIRECTORY:
			return EISDIR;
		case B_CROSS_DEVICE_LINK:
			return EXDEV;
		case B_PERMISSION_DENIED:
		case B_NOT_ALLOWED:
			return EACCES;
		case B_DIRECTORY_NOT_EMPTY:
			return ENOTEMPTY;
		case B_NAME_TOO_LONG:
			return ENAMETOOLONG;
		case B_DEVICE_FULL:
			return ENOSPC;
		case B_READ_ONLY_DEVICE:
			return EROFS;
		case B_LINK_LIMIT:
			return ELOOP;
		case B_NO_MORE_FDS:
			return EMFILE;
		case B_NO_MEMORY:
			return ENOMEM;
		case B_BAD_VALUE:
			return EINVAL;
		case B_BUSY:
			return EBUSY;
		case B_NOT_SUPPORTED:
			return ENOTSUP;
		case B_TIMED_OUT:
			return ETIMEDOUT;
		case B_WOULD_BLOCK:
			return EWOULDBLOCK;
		case B_INTERRUPTED:
			return EINTR;
		default:
			// B_IO_ERROR also ends here, as it has no case of its own.
			return EIO;
	}
}

std::string
system_reason(status_t status)
{
	// A status with no errno counterpart therefore reads as the system's text for EIO.
	return strerror(errno_from_status(status));
}

} // namespace BPrivate
