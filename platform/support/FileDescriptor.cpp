/*
 * Moves, replaces and duplicates an owned descriptor, closing the one held before.
 */
#include "support/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

namespace BPrivate {

FileDescriptor&
FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
	if (this != &other)
		Reset(other.Release());
	return *this;
}

void
FileDescriptor::Reset(int fd)
{
	if (fFd >= 0)
		close(fFd);
	fFd = fd;
}

FileDescriptor
FileDescriptor::Duplicate() const
{
	if (fFd < 0)
		return FileDescriptor();
	// A failed fcntl returns -1, which makes the result an invalid descriptor.
	return FileDescriptor(fcntl(fFd, F_DUPFD_CLOEXEC, 0));
}

} // namespace BPrivate
