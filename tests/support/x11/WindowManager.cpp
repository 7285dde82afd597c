#include "WindowManager.h"

#include "X11TestClient.h"

#include <signal.h>
#include <unistd.h>

namespace {

const int kStartTimeoutMs = 30000;
const char* const kDefaultConfig = "/etc/xdg/openbox/rc.xml";
const char* const kOpenbox = "/usr/bin/openbox";

} // namespace


WindowManager::~WindowManager()
{
	Stop();
}


bool
WindowManager::Start(std::string* error)
{
	if (access(kOpenbox, X_OK) != 0) {
		*error = "openbox is not installed (scripts/packages.txt)";
		return false;
	}
	if (!fLogFolder.IsValid()) {
		*error = "cannot make openbox's log folder";
		return false;
	}
	// Its log (openbox/openbox.log under the cache folder) goes to a folder
	// of its own, whatever cache folder the test process has.
	std::vector<std::string> arguments = {"/usr/bin/env",
		"XDG_CACHE_HOME=" + fLogFolder.Path(), kOpenbox, "--sm-disable"};
	// Debian's defaults, whatever the home folder of the test holds.
	if (access(kDefaultConfig, R_OK) == 0) {
		arguments.push_back("--config-file");
		arguments.push_back(kDefaultConfig);
	}
	if (!fProcess.Start(arguments)) {
		*error = "cannot start openbox";
		return false;
	}
	fRunning = true;

	X11TestClient client;
	if (!client.Connect()) {
		*error = "cannot connect to the X server";
		return false;
	}
	if (!client.WaitForWindowManager(kStartTimeoutMs)) {
		*error = "openbox did not take the screen in time";
		return false;
	}
	return true;
}


void
WindowManager::Stop()
{
	if (!fRunning)
		return;
	// Cleared first, so that a second Stop does nothing.
	fRunning = false;
	// openbox ends on SIGTERM; Wait kills what does not.
	fProcess.Signal(SIGTERM);
	fProcess.Wait(10000);
}
