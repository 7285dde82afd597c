#ifndef _X11_CONNECTION_H
#define _X11_CONNECTION_H

#include "display/x11/X11Atoms.h"

#include <String.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <memory>

namespace BPrivate {

// One connection to an X server with what the backend needs to know about
// it. xcb is thread-safe, so window threads present through it while the
// event thread reads.
class X11Connection {
public:
	// Opens displayName (NULL: $DISPLAY).
	static status_t Open(const char* displayName,
		std::unique_ptr<X11Connection>* connection);
	~X11Connection();

	xcb_connection_t* Connection() const { return fConnection; }
	xcb_screen_t* Screen() const { return fScreen; }
	xcb_window_t Root() const { return fScreen->root; }
	// The screen's number on its display (":0.1" is 1).
	int ScreenNumber() const { return fScreenNumber; }
	const X11Atoms& Atoms() const { return fAtoms; }

	// MIT-SHM is usable (extension present and the server can attach).
	bool HasShm() const { return fHasShm; }
	// The largest request the server takes, in bytes.
	uint32 MaxRequestBytes() const { return fMaxRequestBytes; }

	// Pixel layout of the root visual, for converting B_RGB32 pixels.
	uint8 Depth() const { return fScreen->root_depth; }
	uint32 RedMask() const { return fRedMask; }
	uint32 GreenMask() const { return fGreenMask; }
	uint32 BlueMask() const { return fBlueMask; }
	// B_RGB32 pixels can be sent as they are.
	bool IsNativeRGB32() const;
	// The server's pixel value of a colour.
	uint32 PixelFor(uint8 red, uint8 green, uint8 blue) const;

	const char* HostName() const { return fHostName.String(); }

	// Both windows were made by one client (the server gives each client
	// ids of its own, apart from the bits of the resource id mask).
	bool SameClient(xcb_window_t a, xcb_window_t b) const
	{
		uint32 mask = xcb_get_setup(fConnection)->resource_id_mask;
		return (a & ~mask) == (b & ~mask);
	}

	// Sends a 32-bit client message of type about window to destination
	// (the window itself, or a window standing in for it), unflushed.
	void SendClientMessage(xcb_window_t destination, xcb_window_t window,
		xcb_atom_t type, uint32 data0 = 0, uint32 data1 = 0, uint32 data2 = 0,
		uint32 data3 = 0, uint32 data4 = 0);

	void Flush();
	// A round trip: every request sent so far has been handled.
	void Sync();

private:
	X11Connection();
	status_t Init(const char* displayName);
	status_t FindVisual();
	void CheckShm();

	xcb_connection_t* fConnection;
	xcb_screen_t* fScreen;
	int fScreenNumber;
	X11Atoms fAtoms;
	bool fHasShm;
	uint32 fMaxRequestBytes;
	uint8 fBitsPerPixel;
	uint32 fRedMask;
	uint32 fGreenMask;
	uint32 fBlueMask;
	BString fHostName;
};

} // namespace BPrivate

#endif
