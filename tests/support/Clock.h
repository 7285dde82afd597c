#ifndef _TEST_CLOCK_H
#define _TEST_CLOCK_H

#include <time.h>

// Milliseconds on the monotonic clock, for the deadlines of the x11 tests'
// waits and of their helper programs.
inline long long
now_ms()
{
	struct timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

#endif
