#ifndef _POSIX_ERRORS_H
#define _POSIX_ERRORS_H

#include <SupportDefs.h>

#include <errno.h>

namespace BPrivate {

// The one translation from the host's errno values to the kits' statuses.
status_t status_from_errno(int error);

// The status for the current errno.
inline status_t
status_from_errno()
{
	return status_from_errno(errno);
}

} // namespace BPrivate

#endif // _POSIX_ERRORS_H
