#ifndef _WAYLAND_ACTIVATION_H
#define _WAYLAND_ACTIVATION_H

#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_seat;
struct wl_surface;
struct xdg_activation_token_v1;

namespace BPrivate {

class WaylandConnection;

// Windows brought forward through xdg-activation, where the compositor
// offers it: with the token of the launch that started this process
// (XDG_ACTIVATION_TOKEN, ending the launcher's startup feedback as the
// first window maps), with one a second launch handed over, and with one
// asked for in this process's name. Runs under the backend's lock.
class WaylandActivation {
public:
	// surfaceFor gives the surface of a window id, NULL once it is gone.
	WaylandActivation(WaylandConnection& connection,
		std::function<wl_surface*(int32)> surfaceFor);
	~WaylandActivation();
	WaylandActivation(const WaylandActivation&) = delete;
	WaylandActivation& operator=(const WaylandActivation&) = delete;

	// A toplevel showed its first pixels: the launch's token, once.
	void WindowMapped(int32 id);
	// A second launch handed its token over: the next activation uses it.
	void TokenHandedOver(const char* token);
	// Brings the window forward: with a token handed over if one came, and
	// with one asked for now in the name of the window focusedId (-1: none)
	// and the serial of the user's last act on seat, which the compositor
	// may refuse.
	void Activate(int32 id, int32 focusedId, wl_seat* seat, uint32 serial);

private:
	struct Request {
		WaylandActivation* activation;
		xdg_activation_token_v1* token;
		int32 id;
	};

	void ActivateWith(const std::string& token, int32 id);
	static void TokenDone(void* data, xdg_activation_token_v1* token,
		const char* name);

	WaylandConnection& fConnection;
	std::function<wl_surface*(int32)> fSurfaceFor;
	bool fLaunchTokenUsed;
	std::string fHandedOver;
	std::vector<std::unique_ptr<Request>> fRequests;
};

} // namespace BPrivate

#endif
