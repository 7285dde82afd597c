#include "XdndPeer.h"

#include <stdlib.h>
#include <string.h>


xcb_atom_t
peer_atom(xcb_connection_t* connection, const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, strlen(name), name), NULL);
	xcb_atom_t result = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return result;
}


std::string
peer_atom_name(xcb_connection_t* connection, xcb_atom_t value)
{
	if (value == XCB_ATOM_NONE)
		return "None";
	xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection,
		xcb_get_atom_name(connection, value), NULL);
	if (reply == NULL)
		return "?";
	std::string name(xcb_get_atom_name_name(reply),
		xcb_get_atom_name_name_length(reply));
	free(reply);
	return name;
}


void
send_xdnd_message(xcb_connection_t* connection, xcb_window_t to,
	xcb_window_t from, const char* type, uint32_t data1, uint32_t data2,
	uint32_t data3, uint32_t data4)
{
	xcb_client_message_event_t message;
	memset(&message, 0, sizeof(message));
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = to;
	message.type = peer_atom(connection, type);
	message.data.data32[0] = from;
	message.data.data32[1] = data1;
	message.data.data32[2] = data2;
	message.data.data32[3] = data3;
	message.data.data32[4] = data4;
	xcb_send_event(connection, 0, to, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
	xcb_flush(connection);
}
