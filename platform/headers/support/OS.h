#ifndef _OS_H
#define _OS_H

#include <SupportDefs.h>

#define B_OS_NAME_LENGTH 32

// Microseconds since an arbitrary point (a monotonic clock).
bigtime_t system_time();
status_t snooze(bigtime_t microseconds);

thread_id find_thread(const char* name);

#endif
