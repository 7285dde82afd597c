/*
 * Builds the class string and sends the startup message that ends a launch. The class holds NULs
 * within it, so callers must go by its size, not by a C string's length. The message is quoted and
 * ended with its NUL before it is cut into pieces, all sent from the same window.
 */
#include "display/x11/X11Identity.h"

#include "display/x11/X11Connection.h"

#include <string.h>

#include <algorithm>

namespace BPrivate {

namespace {

// A startup notification message goes in pieces of 20 bytes.
const size_t kStartupPiece = 20;


// A value of the protocol: quoted, with its quotes and backslashes escaped.
std::string
quoted(const std::string& value)
{
	std::string result = "\"";
	for (char c : value) {
		if (c == '"' || c == '\\')
			result += '\\';
		result += c;
	}
	return result + "\"";
}

} // namespace


std::string
x11_window_class()
{
	return window_app_id() + '\0' + window_application_name() + '\0';
}


void
x11_complete_startup(X11Connection& connection, xcb_window_t window,
	const std::string& startupId)
{
	if (startupId.empty())
		return;
	std::string message = "remove: ID=" + quoted(startupId);
	message += '\0';
	const X11Atoms& atoms = connection.Atoms();
	// An id of 12 plain characters makes 11 + 14 + 1 = 26 bytes: 20 go in the first event, 6 in
	// the second, whose other bytes stay zero.
	for (size_t offset = 0; offset < message.size(); offset += kStartupPiece) {
		xcb_client_message_event_t event = {};
		event.response_type = XCB_CLIENT_MESSAGE;
		event.format = 8;
		event.window = window;
		event.type = offset == 0 ? atoms.netStartupInfoBegin
								 : atoms.netStartupInfo;
		memcpy(event.data.data8, message.data() + offset,
			std::min(kStartupPiece, message.size() - offset));
		xcb_send_event(connection.Connection(), 0, connection.Root(),
			XCB_EVENT_MASK_PROPERTY_CHANGE, (const char*)&event);
	}
	connection.Flush();
}

} // namespace BPrivate
