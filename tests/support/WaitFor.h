#ifndef _TEST_WAIT_FOR_H
#define _TEST_WAIT_FOR_H

#include <OS.h>

#include <functional>

// Waits until condition holds or timeout passes; true when it held. For
// tests without the harness (platform/testing's BTesting::WaitFor).
inline bool
wait_for(const std::function<bool()>& condition, bigtime_t timeout = 20000000)
{
	bigtime_t deadline = system_time() + timeout;
	while (!condition()) {
		if (system_time() > deadline)
			return false;
		snooze(1000);
	}
	return true;
}

#endif
