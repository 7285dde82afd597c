#ifndef _XDND_PEER_H
#define _XDND_PEER_H

#include "X11TestClient.h"

#include <stdint.h>

#include <string>

#include <xcb/xcb.h>

// What the stand-in XDND peers (a dragging file manager, a file manager's
// folder window) both need to speak the protocol: a connection of their
// own to the server DISPLAY names, atom names, and the protocol's client
// messages.
class XdndPeer : public X11TestClient {
public:
	// false, with a line naming program on standard error, when the server
	// cannot be reached.
	bool ConnectAs(const char* program);

	// The atom's name; "None" for XCB_ATOM_NONE, "?" when the server knows
	// none.
	std::string AtomName(xcb_atom_t value);

	// Sends the XDND client message type to window to, naming from as the
	// sender in its first field, and flushes.
	void Send(xcb_window_t to, xcb_window_t from, const char* type,
		uint32_t data1, uint32_t data2, uint32_t data3, uint32_t data4);
};

#endif
