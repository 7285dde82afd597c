#ifndef _POSIX_ERRORS_H
#define _POSIX_ERRORS_H

#include <SupportDefs.h>

#include <errno.h>
#include <string>

namespace BPrivate {

// The one translation from the host's errno values to the kits' statuses.
status_t status_from_errno(int error);

// The status for the current errno.
inline status_t
status_from_errno()
{
	return status_from_errno(errno);
}

// The errno value a status stands for (the other way of the above; EIO for
// a status that has none), and the system's words for it ("No space left on
// device"), for messages that say why.
int errno_from_status(status_t status);
std::string system_reason(status_t status);

} // namespace BPrivate

#endif // _POSIX_ERRORS_H
