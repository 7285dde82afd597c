#ifndef _MUTTER_SERVER_H
#define _MUTTER_SERVER_H

#include <sys/types.h>

#include <string>

// A headless mutter (GNOME's compositor) of a test's own, on a session bus
// of its own (dbus-run-session): one virtual monitor, no Xwayland. It
// offers neither xdg-decoration nor wlr-layer-shell. Like SwayServer it
// runs as "nobody" when the test runs as root, in a runtime folder of its
// own; Start sets WAYLAND_DISPLAY for this process and the programs it
// starts and takes DISPLAY and TUCKBOX_DISPLAY away. mutter tells what it
// does with windows only in its debug log (geometry, window state), which
// Log gives.
class MutterServer {
public:
	MutterServer();
	~MutterServer();
	MutterServer(const MutterServer&) = delete;
	MutterServer& operator=(const MutterServer&) = delete;

	// false, with the reason, when mutter is not installed here or did not
	// come up in time.
	bool Start(std::string* error, int width = 1024, int height = 768);
	void Stop();

	// Its log so far.
	std::string Log() const;
	// Waits until the log holds text; false when it did not come in time.
	bool WaitForLog(const std::string& text, int timeoutMs = 30000) const;
	// The size mutter gave the window it calls name ("W0", "W1" in the
	// order they came) as it showed it, "+width,height" of what it shows
	// (the title bar a client draws included); empty before.
	std::string ShownSize(const std::string& name) const;

private:
	pid_t fPid;
	std::string fFolder;
	std::string fSocket;
};

#endif
