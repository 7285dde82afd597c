/*
 * Adds to the X11 test client a connect that reports failure, an atom name lookup that waits for
 * the server, and client messages that carry their sender.
 */
#include "XdndPeer.h"

#include <stdio.h>
#include <stdlib.h>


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
	// The reply's name has no terminating NUL, so its length must be passed.
	std::string name(xcb_get_atom_name_name(reply),
		xcb_get_atom_name_name_length(reply));
	free(reply);
	return name;
}


void
XdndPeer::Send(xcb_window_t to, xcb_window_t from, const char* type,
	uint32_t data1, uint32_t data2, uint32_t data3, uint32_t data4)
{
	SendMessage(to, XCB_EVENT_MASK_NO_EVENT, to, type,
		{from, data1, data2, data3, data4});
}
