/*
 * Runs mutter in a child process group and learns what it does by rereading its log file. Start
 * makes a temporary folder, forks, and polls until mutter is ready; only then does it point this
 * process's environment at the new socket. Log, WaitForLog and ShownSize read from that folder, so
 * they are of use only between Start and Stop, which deletes it.
 */
#include "MutterServer.h"

#include "ChildProcess.h"
#include "CompositorUser.h"
#include "Clock.h"
#include "Files.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace {

// mutter takes a few seconds to start on a busy machine.
const int kStartTimeoutMs = 60000;
const char* const kSocketName = "wayland-tuckbox";

} // namespace


MutterServer::MutterServer() :
	fPid(-1)
{
}


MutterServer::~MutterServer()
{
	Stop();
}


bool
MutterServer::Start(std::string* error, int width, int height)
{
	if (access("/usr/bin/mutter", X_OK) != 0
		|| access("/usr/bin/dbus-run-session", X_OK) != 0) {
		*error = "mutter or dbus-run-session is not installed here";
		return false;
	}
	char pattern[] = "/tmp/tuckbox-mutter-XXXXXX";
	if (mkdtemp(pattern) == NULL) {
		*error = "no folder for mutter";
		return false;
	}
	fFolder = pattern;
	uid_t uid;
	gid_t gid;
	// fFolder is already set, so after a failure here Stop, at the latest from the destructor,
	// still removes the folder.
	if (!compositor_user({fFolder}, &uid, &gid, error))
		return false;

	std::string log = fFolder + "/mutter.log";
	std::string monitor = std::to_string(width) + "x" + std::to_string(height);
	fPid = fork();
	if (fPid < 0) {
		*error = "cannot fork";
		return false;
	}
	if (fPid == 0) {
		// A group of its own: the session bus and mutter go with it.
		setpgid(0, 0);
		if (!become_compositor(fFolder, log, uid, gid))
			_exit(126);
		// What it does with windows, for the tests to read.
		setenv("MUTTER_DEBUG", "geometry,window-state,window-ops", 1);
		execl("/usr/bin/dbus-run-session", "dbus-run-session", "--", "mutter",
			"--headless", "--wayland", "--no-x11", "--virtual-monitor",
			monitor.c_str(), "--wayland-display", kSocketName, (char*)NULL);
		// Reached only when execl fails. _exit skips the exit handlers and buffered output that
		// fork copied from the test process.
		_exit(127);
	}
	// Parent and child both set the group, so it exists whichever runs first and Stop can signal
	// it.
	setpgid(fPid, fPid);
	fSocket = fFolder + "/" + kSocketName;
	long long deadline = now_ms() + kStartTimeoutMs;
	bool up = false;
	while (!up && now_ms() < deadline) {
		int status;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			// waitpid has reaped the process, so its pid may be reused and Stop must not signal
			// it. The log is read before Stop deletes it.
			fPid = -1;
			*error = "mutter ended at start: " + Log();
			Stop();
			return false;
		}
		up = access(fSocket.c_str(), F_OK) == 0
			&& Log().find("Using Wayland display name") != std::string::npos;
		if (!up)
			usleep(20000);
	}
	if (!up) {
		*error = "mutter did not come up in time: " + Log();
		Stop();
		return false;
	}
	setenv("WAYLAND_DISPLAY", fSocket.c_str(), 1);
	unsetenv("DISPLAY");
	unsetenv("TUCKBOX_DISPLAY");
	return true;
}


void
MutterServer::Stop()
{
	if (fPid > 0) {
		// A negative pid addresses the whole group, not just dbus-run-session. The SIGKILL below
		// takes members that outlived the leader.
		kill(-fPid, SIGTERM);
		stop_process(fPid);
		kill(-fPid, SIGKILL);
		fPid = -1;
	}
	if (!fFolder.empty()) {
		// The overload with an error code reports failure without throwing, which matters because
		// the destructor comes through here.
		std::error_code ignored;
		std::filesystem::remove_all(fFolder, ignored);
		fFolder.clear();
	}
}


std::string
MutterServer::Log() const
{
	return read_file(fFolder + "/mutter.log");
}


bool
MutterServer::WaitForLog(const std::string& text, int timeoutMs) const
{
	long long deadline = now_ms() + timeoutMs;
	while (now_ms() < deadline) {
		if (Log().find(text) != std::string::npos)
			return true;
		usleep(20000);
	}
	return false;
}


std::string
MutterServer::ShownSize(const std::string& name) const
{
	std::string log = Log();
	// The comma ends the name, so "W1" does not match "W10".
	size_t shown = log.find("Showing window " + name + ",");
	if (shown == std::string::npos)
		return "";
	size_t placed = log.find(" after constrain_partially_onscreen", shown);
	if (placed == std::string::npos)
		return "";
	// Searches backwards from the marker for the nearest plus: with "+800,600" just before it, the
	// result is "+800,600".
	size_t size = log.rfind('+', placed);
	return log.substr(size, placed - size);
}
