/*
 * Monotonic time and sleeping, both counted in microseconds.
 */
#include <OS.h>

#include "support/PosixErrors.h"

#include <cerrno>
#include <ctime>

#include <unistd.h>

using BPrivate::status_from_errno;

bigtime_t
system_time()
{
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return (bigtime_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

status_t
snooze(bigtime_t microseconds)
{
	if (microseconds <= 0)
		return B_OK;
	timespec delay;
	delay.tv_sec = microseconds / 1000000;
	delay.tv_nsec = (microseconds % 1000000) * 1000;
	// nanosleep leaves the unslept rest in delay, so a signal interrupts the sleep without
	// shortening it.
	while (nanosleep(&delay, &delay) != 0) {
		if (errno != EINTR)
			return status_from_errno();
	}
	return B_OK;
}
