#ifndef _TEST_ENVIRONMENT_H
#define _TEST_ENVIRONMENT_H

#include <OS.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

// A private runtime and data folder for this test process, so that tests
// running side by side never see each other's ports, records or add-ons.
// Call before anything opens the team's port.
inline std::string
use_private_runtime()
{
	char pattern[] = "/tmp/tuckbox-app-test-XXXXXX";
	const char* folder = mkdtemp(pattern);
	EXPECT_NE(folder, nullptr);
	std::string path = folder != NULL ? folder : "/tmp";
	static std::string removeAtExit;
	if (folder != NULL && removeAtExit.empty()) {
		removeAtExit = path;
		atexit([] {
			std::error_code ignored;
			std::filesystem::remove_all(removeAtExit, ignored);
		});
	}
	setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
	setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
	return path;
}


// Waits until condition holds or timeout passes; true when it held.
inline bool
wait_for(const std::function<bool()>& condition,
	bigtime_t timeout = 10000000)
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
