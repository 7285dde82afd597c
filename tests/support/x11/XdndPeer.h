#ifndef _XDND_PEER_H
#define _XDND_PEER_H

#include <stdint.h>

#include <string>

#include <xcb/xcb.h>

// What the stand-in XDND peers (a dragging file manager, a file manager's
// folder window) both need to speak the protocol over their connection.

xcb_atom_t peer_atom(xcb_connection_t* connection, const char* name);
// The atom's name; "None" for XCB_ATOM_NONE, "?" when the server knows none.
std::string peer_atom_name(xcb_connection_t* connection, xcb_atom_t value);

// Sends the XDND client message type to window to, naming from as the
// sender in its first field, and flushes.
void send_xdnd_message(xcb_connection_t* connection, xcb_window_t to,
	xcb_window_t from, const char* type, uint32_t data1, uint32_t data2,
	uint32_t data3, uint32_t data4);

#endif
