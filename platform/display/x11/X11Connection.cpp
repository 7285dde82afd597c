/*
 * Connects to an X server and gathers what drawing on it needs: the screen, its pixel layout, the
 * largest request and whether shared memory can be tried. Open is the way in; it runs Init on a
 * new object and hands that over only if each required step succeeds. Init picks the screen before
 * FindVisual, which reads that screen's depth and root visual. The colour masks found there later
 * drive PixelFor and IsNativeRGB32.
 */
#include "display/x11/X11Connection.h"

#include <Errors.h>

#include <xcb/shm.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace BPrivate {

X11Connection::X11Connection() :
	fConnection(NULL),
	fScreen(NULL),
	fScreenNumber(0),
	fAtoms(),
	fHasShm(false),
	fMaxRequestBytes(0),
	fBitsPerPixel(0),
	fRedMask(0),
	fGreenMask(0),
	fBlueMask(0)
{
}


X11Connection::~X11Connection()
{
	// xcb_connect returns an object even when connecting fails, and that too must go through
	// xcb_disconnect, so an Init that stopped early is released here.
	if (fConnection != NULL)
		xcb_disconnect(fConnection);
}


status_t
X11Connection::Open(const char* displayName,
	std::unique_ptr<X11Connection>* connection)
{
	// On failure the caller's pointer keeps its old value, and the half-opened connection is
	// closed as this one goes out of scope.
	std::unique_ptr<X11Connection> opened(new X11Connection());
	status_t status = opened->Init(displayName);
	if (status != B_OK)
		return status;
	*connection = std::move(opened);
	return B_OK;
}


status_t
X11Connection::Init(const char* displayName)
{
	fConnection = xcb_connect(displayName, &fScreenNumber);
	if (xcb_connection_has_error(fConnection))
		return B_ERROR;

	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
	// A screen number past the end of the list leaves rem at 0, which is refused below.
	for (int i = 0; i < fScreenNumber && screens.rem > 0; i++)
		xcb_screen_next(&screens);
	if (screens.rem == 0)
		return B_ERROR;
	fScreen = screens.data;

	status_t status = fAtoms.Intern(fConnection);
	if (status != B_OK)
		return status;
	status = FindVisual();
	if (status != B_OK)
		return status;

	// XCB counts request length in units of four bytes, so 65535 units make 262140 bytes.
	fMaxRequestBytes = xcb_get_maximum_request_length(fConnection) * 4;
	// A lower limit, for trying how large images are split.
	if (const char* limit = getenv("TUCKBOX_X11_MAX_REQUEST")) {
		uint32 bytes = strtoul(limit, NULL, 10);
		// Text that is not a number parses as 0 and is ignored here, and the limit can only be
		// lowered.
		if (bytes >= 64 && bytes < fMaxRequestBytes)
			fMaxRequestBytes = bytes;
	}
	CheckShm();

	// One byte is held back so that a truncated name still ends in a zero.
	char host[256] = "";
	if (gethostname(host, sizeof(host) - 1) == 0)
		fHostName = host;
	return B_OK;
}


status_t
X11Connection::FindVisual()
{
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	for (xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(
			 setup);
		 formats.rem > 0; xcb_format_next(&formats)) {
		if (formats.data->depth == fScreen->root_depth)
			fBitsPerPixel = formats.data->bits_per_pixel;
	}

	for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(
			 fScreen);
		 depths.rem > 0; xcb_depth_next(&depths)) {
		for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(
				 depths.data);
			 visuals.rem > 0; xcb_visualtype_next(&visuals)) {
			if (visuals.data->visual_id != fScreen->root_visual)
				continue;
			fRedMask = visuals.data->red_mask;
			fGreenMask = visuals.data->green_mask;
			fBlueMask = visuals.data->blue_mask;
		}
	}
	// Only true-colour screens of 24 or 32 bits a pixel are supported.
	if (fBitsPerPixel != 32 || fRedMask == 0 || fGreenMask == 0
		|| fBlueMask == 0)
		return B_NOT_SUPPORTED;
	return B_OK;
}


void
X11Connection::CheckShm()
{
	// For trying the plain path on a server that has shared memory.
	const char* noShm = getenv("TUCKBOX_X11_NO_SHM");
	if (noShm != NULL && noShm[0] != '\0' && noShm[0] != '0')
		return;

	const xcb_query_extension_reply_t* extension
		= xcb_get_extension_data(fConnection, &xcb_shm_id);
	// Must come before the version query: XCB shuts the connection down on a request for an
	// extension the server lacks. The extension data belongs to XCB and is not freed, unlike the
	// reply below.
	if (extension == NULL || !extension->present)
		return;
	xcb_shm_query_version_reply_t* version
		= xcb_shm_query_version_reply(fConnection,
			xcb_shm_query_version(fConnection), NULL);
	if (version == NULL)
		return;
	free(version);
	// A remote server has the extension but cannot see our memory; the
	// first attach tells, and the presenter falls back then.
	fHasShm = true;
}


bool
X11Connection::IsNativeRGB32() const
{
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	// In memory such a pixel is the bytes blue, green, red and one unused.
	return fBitsPerPixel == 32 && fRedMask == 0xff0000 && fGreenMask == 0x00ff00
		&& fBlueMask == 0x0000ff
		&& setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
}


uint32
X11Connection::PixelFor(uint8 red, uint8 green, uint8 blue) const
{
	// Fits an 8-bit channel to the width of its mask, then moves it into place. With mask 0xf800
	// (5 bits, shift 11), 255 becomes 31 and then 0xf800.
	auto scale = [](uint32 value, uint32 mask) {
		if (mask == 0)
			return 0u;
		int shift = __builtin_ctz(mask);
		int bits = __builtin_popcount(mask);
		value = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
		return (value << shift) & mask;
	};
	return scale(red, fRedMask) | scale(green, fGreenMask)
		| scale(blue, fBlueMask);
}


void
X11Connection::SendClientMessage(xcb_window_t destination, xcb_window_t window,
	xcb_atom_t type, uint32 data0, uint32 data1, uint32 data2, uint32 data3,
	uint32 data4)
{
	xcb_client_message_event_t message;
	memset(&message, 0, sizeof(message));
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = type;
	message.data.data32[0] = data0;
	message.data.data32[1] = data1;
	message.data.data32[2] = data2;
	message.data.data32[3] = data3;
	message.data.data32[4] = data4;
	// With an empty event mask the server delivers to the client that created the destination
	// window. The event is only queued until a flush.
	xcb_send_event(fConnection, 0, destination, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
}


void
X11Connection::Flush()
{
	xcb_flush(fConnection);
}


void
X11Connection::Sync()
{
	// The focus itself is not wanted: its reply arrives only after the server has processed every
	// earlier request.
	free(xcb_get_input_focus_reply(fConnection,
		xcb_get_input_focus(fConnection), NULL));
}

} // namespace BPrivate
