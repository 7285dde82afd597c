#ifndef _X11_ACTIVATION_H
#define _X11_ACTIVATION_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <atomic>

namespace BPrivate {

class X11Connection;
class X11Window;

// Which of our windows has the keyboard, and how a window shown or
// activated takes it: by the window manager's rules (_NET_ACTIVE_WINDOW
// for the user's last act, whose server time it follows), or by focusing
// it ourselves without one. The launcher's busy feedback ends with the
// first window mapped. Window threads show and activate; the event thread
// tells what the server did. Its state is one word each, changed in one
// atomic step.
class X11Activation {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// The window of ours that is the server's window; -1 for none.
		virtual int32 IdFor(xcb_window_t window) = 0;
		// The server window of window id; XCB_WINDOW_NONE for none.
		virtual xcb_window_t ServerWindowFor(int32 id) = 0;
		virtual bool IsMenu(int32 id) = 0;
		// Window id takes the keyboard once the server has mapped it.
		virtual void FocusWhenMapped(int32 id) = 0;
		// The server mapped window: true, once, if it was to take the
		// keyboard then.
		virtual bool TakeFocusWhenMapped(xcb_window_t window) = 0;
	};

	// utilityWindow: ours, never shown; its property changes tell the
	// server's time.
	X11Activation(X11Connection& connection, xcb_window_t utilityWindow,
		Listener* listener);

	// The window the user works in; -1 for none.
	int32 ActiveId() const { return fActiveId; }
	void SetActive(int32 id) { fActiveId = id; }
	// Window id went.
	void Forget(int32 id);
	// The server window went (another client destroyed it).
	void ServerWindowGone(xcb_window_t window);

	// Window threads.
	void Show(int32 id, X11Window& window, bool avoidsFocus);
	void Activate(int32 id, X11Window& window);
	void StartupComplete(const char* startupId);

	// The event thread.
	void Mapped(xcb_window_t window);
	// A property change on the utility window told the server's time.
	void TimeTold(xcb_timestamp_t now);
	// The user pressed a button over window (ours: id) at time.
	void Pressed(int32 id, xcb_window_t window, xcb_timestamp_t time);
	// The user acted at time (a press, a key, a drop from another program),
	// in window when it is one of ours.
	void UserActed(xcb_timestamp_t time, xcb_window_t window);

private:
	bool HasWindowManager();
	void RequestActivation(xcb_window_t window, xcb_timestamp_t time);
	void FocusIfAsked(xcb_window_t window);
	void GrabKeysForMenu(xcb_window_t window);

	X11Connection& fConnection;
	xcb_window_t fUtilityWindow;
	Listener* fListener;
	std::atomic<int32> fActiveId;
	// The server time of the user's last action, for the windows shown
	// because of it.
	std::atomic<xcb_timestamp_t> fUserTime;
	// The window to activate once the server has told the time.
	std::atomic<xcb_window_t> fActivationPending;
	// The launch was told complete; event thread only.
	bool fStartupCompleted;
};

} // namespace BPrivate

#endif
