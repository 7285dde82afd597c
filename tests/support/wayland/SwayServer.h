#ifndef _SWAY_SERVER_H
#define _SWAY_SERVER_H

#include <nlohmann/json.hpp>

#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

// A headless sway of a test's own: one output of the size and scale asked
// for, no Xwayland, no input devices but those the tests plug in. sway
// refuses to run as root, so as root it runs as the unprivileged user
// "nobody" in a runtime folder of its own. Start sets WAYLAND_DISPLAY (the
// socket's full path) for this process and the programs it starts, and
// takes DISPLAY and TUCKBOX_DISPLAY away; the destructor stops it.
class SwayServer {
public:
	SwayServer();
	~SwayServer();
	SwayServer(const SwayServer&) = delete;
	SwayServer& operator=(const SwayServer&) = delete;

	// false, with the reason, when sway is not installed here or did not
	// come up in time.
	bool Start(std::string* error, int width = 1024, int height = 768,
		int scale = 1);
	void Stop();

	const std::string& Socket() const { return fSocket; }

	// A toplevel as sway shows it: where its contents are on the output.
	struct Toplevel {
		std::string appId;
		std::string title;
		int x = 0;
		int y = 0;
		int width = 0;
		int height = 0;
		bool focused = false;
		bool floating = false;
		// "csd" while the client draws its own decorations; "normal",
		// "pixel" or "none" (the border the tests' configuration sets) when
		// sway does.
		std::string border;
	};
	// Every toplevel of a client (pid 0: of any).
	std::vector<Toplevel> Toplevels(pid_t pid = 0);
	// Waits for the toplevel titled title; false when none came in time.
	bool WaitForToplevel(const std::string& title, Toplevel* toplevel,
		int timeoutMs = 20000);

	// Runs a sway command ("[app_id=x] kill"); true when sway did it.
	bool Command(const std::string& command);
	// The output's pixels (0xRRGGBB) of the rectangle in logical pixels,
	// row by row (at the output's scale: scale x scale device pixels for
	// each); empty when the screenshot failed.
	std::vector<uint32_t> Screenshot(int x, int y, int width, int height,
		int* deviceWidth = NULL);
	// Waits until the toplevel's point (x, y) shows color (0xRRGGBB).
	bool WaitForPixel(const Toplevel& toplevel, int x, int y, uint32_t color,
		int timeoutMs = 20000);

private:
	// A request of sway's IPC and its reply, over the socket: swaymsg gives
	// up on a reply after 3 s, which a loaded machine takes.
	bool Message(uint32_t type, const std::string& payload,
		nlohmann::json* reply);
	bool WaitUntilUp(std::string* error);
	std::string LogTail() const;

	pid_t fPid;
	std::string fFolder;
	std::string fSocket;
	std::string fIpcSocket;
	// The last reply or why there was none.
	std::string fLastFailure;
};

#endif
