#include "XdndPeer.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>


bool
XdndPeer::ConnectAs(const char* program)
{
	if (Connect())
		return true;
	fprintf(stderr, "%s: cannot connect\n", program);
	return false;
}


std::string
XdndPeer::AtomName(xcb_atom_t value)
{
	if (value == XCB_ATOM_NONE)
		return "None";
	xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(Connection(),
		xcb_get_atom_name(Connection(), value), NULL);
	if (reply == NULL)
		return "?";
	std::string name(xcb_get_atom_name_name(reply),
		xcb_get_atom_name_name_length(reply));
	free(reply);
	return name;
}


void
XdndPeer::Send(xcb_window_t to, xcb_window_t from, const char* type,
	uint32_t data1, uint32_t data2, uint32_t data3, uint32_t data4)
{
	xcb_client_message_event_t message;
	memset(&message, 0, sizeof(message));
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = to;
	message.type = Atom(type);
	message.data.data32[0] = from;
	message.data.data32[1] = data1;
	message.data.data32[2] = data2;
	message.data.data32[3] = data3;
	message.data.data32[4] = data4;
	xcb_send_event(Connection(), 0, to, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
	xcb_flush(Connection());
}
