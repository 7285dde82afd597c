#include "display/x11/X11Activation.h"

#include "display/x11/X11Connection.h"
#include "display/x11/X11Identity.h"
#include "display/x11/X11Window.h"

#include "app/LaunchInfo.h"

#include <stdlib.h>

namespace BPrivate {

X11Activation::X11Activation(X11Connection& connection,
	xcb_window_t utilityWindow, Listener* listener) :
	fConnection(connection),
	fUtilityWindow(utilityWindow),
	fListener(listener),
	fActiveId(-1),
	fUserTime(XCB_CURRENT_TIME),
	fActivationPending(XCB_WINDOW_NONE),
	fStartupCompleted(false)
{
}


void
X11Activation::Forget(int32 id)
{
	int32 expected = id;
	fActiveId.compare_exchange_strong(expected, -1);
}


void
X11Activation::ServerWindowGone(xcb_window_t window)
{
	xcb_window_t expected = window;
	fActivationPending.compare_exchange_strong(expected, XCB_WINDOW_NONE);
}


void
X11Activation::Show(int32 id, X11Window& window, bool avoidsFocus)
{
	if (window.IsMenu()) {
		// The keyboard stays with the window the menu is for; the screen
		// hands the menu the keys.
		window.Show();
		return;
	}
	// Shown for what the user just did (the time of it known): it takes
	// the keyboard from the program the user worked in, which a window
	// manager grants to a request naming that time. Without a manager the
	// window is focused once it is mapped.
	xcb_timestamp_t time = fUserTime;
	bool activate = !avoidsFocus && time != XCB_CURRENT_TIME;
	if (time != XCB_CURRENT_TIME)
		window.SetUserTime(time);
	bool managed = HasWindowManager();
	if (activate && !managed)
		fListener->FocusWhenMapped(id);
	window.Show();
	if (activate && managed)
		RequestActivation(window.ID(), time);
}


void
X11Activation::Activate(int32 id, X11Window& window)
{
	if (!window.IsShown() || window.IsMenu())
		return;
	SetActive(id);
	if (HasWindowManager()) {
		// The manager raises and focuses, for a request of now: the server
		// tells the time with the property change's notification.
		fActivationPending = window.ID();
		xcb_change_property(fConnection.Connection(), XCB_PROP_MODE_APPEND,
			fUtilityWindow, fConnection.Atoms().tuckboxTime, XCB_ATOM_CARDINAL,
			32, 0, NULL);
		fConnection.Flush();
		return;
	}
	xcb_connection_t* connection = fConnection.Connection();
	uint32 stacking = XCB_STACK_MODE_ABOVE;
	xcb_configure_window(connection, window.ID(), XCB_CONFIG_WINDOW_STACK_MODE,
		&stacking);
	// Fails harmlessly (BadMatch) while the window is not yet viewable.
	xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window.ID(),
		XCB_CURRENT_TIME);
	fConnection.Flush();
}


void
X11Activation::StartupComplete(const char* startupId)
{
	x11_complete_startup(fConnection, fUtilityWindow, startupId);
}


void
X11Activation::Mapped(xcb_window_t window)
{
	if (!fStartupCompleted && fListener->IdFor(window) >= 0) {
		// The launcher's busy feedback ends with the first window.
		fStartupCompleted = true;
		x11_complete_startup(fConnection, window, launch_startup_id());
	}
	FocusIfAsked(window);
	GrabKeysForMenu(window);
}


void
X11Activation::TimeTold(xcb_timestamp_t now)
{
	xcb_window_t window = fActivationPending.exchange(XCB_WINDOW_NONE);
	if (window != XCB_WINDOW_NONE)
		RequestActivation(window, now);
}


// Without a window manager no focus event tells which window the user
// works in: the last one clicked is it (alerts stand over it).
void
X11Activation::Pressed(int32 id, xcb_window_t window, xcb_timestamp_t time)
{
	if (id >= 0 && !fListener->IsMenu(id))
		SetActive(id);
	UserActed(time, window);
}


void
X11Activation::UserActed(xcb_timestamp_t time, xcb_window_t window)
{
	if (time == XCB_CURRENT_TIME)
		return;
	fUserTime = time;
	if (fListener->IdFor(window) < 0)
		return;
	xcb_change_property(fConnection.Connection(), XCB_PROP_MODE_REPLACE, window,
		fConnection.Atoms().netWmUserTime, XCB_ATOM_CARDINAL, 32, 1, &time);
}


bool
X11Activation::HasWindowManager()
{
	xcb_connection_t* connection = fConnection.Connection();
	xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
		xcb_get_property(connection, 0, fConnection.Root(),
			fConnection.Atoms().netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
		NULL);
	bool managed = reply != NULL && reply->type == XCB_ATOM_WINDOW
		&& xcb_get_property_value_length(reply) >= 4;
	free(reply);
	return managed;
}


// Asks the window manager to raise and focus window, as an application
// does (_NET_ACTIVE_WINDOW, source 1) for the user's act at time.
void
X11Activation::RequestActivation(xcb_window_t window, xcb_timestamp_t time)
{
	const uint32 kSourceApplication = 1;
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = fConnection.Atoms().netActiveWindow;
	message.data.data32[0] = kSourceApplication;
	message.data.data32[1] = time;
	message.data.data32[2] = fListener->ServerWindowFor(ActiveId());
	xcb_send_event(fConnection.Connection(), 0, fConnection.Root(),
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
			| XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		(const char*)&message);
	fConnection.Flush();
}


// When window has been mapped.
void
X11Activation::FocusIfAsked(xcb_window_t window)
{
	if (!fListener->TakeFocusWhenMapped(window))
		return;
	xcb_set_input_focus(fConnection.Connection(), XCB_INPUT_FOCUS_PARENT,
		window, fUserTime);
}


// When window has been mapped: a menu takes the keys for as long as it is
// shown, wherever the X focus is (the server ends the grab as it is
// unmapped). Without the grab (another client holds one) the keys come to
// the focus window, and the screen hands them to the menu.
void
X11Activation::GrabKeysForMenu(xcb_window_t window)
{
	int32 id = fListener->IdFor(window);
	if (id < 0 || !fListener->IsMenu(id))
		return;
	xcb_connection_t* connection = fConnection.Connection();
	free(xcb_grab_keyboard_reply(connection,
		xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME,
			XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
		NULL));
}

} // namespace BPrivate
