/*
 * Runs openbox as a child process and reports success only once a separate X connection sees it
 * managing windows. Start gives a reason for each failure. fRunning is set as soon as the process
 * is launched, so Stop, which the destructor also calls, ends it even when a later step of Start
 * failed.
 */
#include "WindowManager.h"

#include "X11TestClient.h"

#include <signal.h>
#include <unistd.h>

namespace {

const int kStartTimeoutMs = 30000;
const char* const kDefaultConfig = "/etc/xdg/openbox/rc.xml";

} // namespace


WindowManager::~WindowManager()
{
	Stop();
}


bool
WindowManager::Start(std::string* error)
{
	std::vector<std::string> arguments = {"/usr/bin/openbox", "--sm-disable"};
	// Debian's defaults, whatever the home folder of the test holds.
	if (access(kDefaultConfig, R_OK) == 0) {
		arguments.push_back("--config-file");
		arguments.push_back(kDefaultConfig);
	}
	if (access(arguments[0].c_str(), X_OK) != 0) {
		*error = "openbox is not installed (scripts/packages.txt)";
		return false;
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
