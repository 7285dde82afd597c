/*
 * Copies changed rectangles of a frame buffer into a store of its own, in the server's pixel
 * format, and puts them from there into the X window. Present clips, copies and puts each
 * rectangle; Repaint only puts again what the store holds. The store is a shared memory segment,
 * or heap memory once sharing has failed, and is made anew when the size changes. One lock guards
 * it all and is held until the puts are finished, so no thread changes pixels the server may still
 * read.
 */
#include "display/x11/X11Presenter.h"

#include "display/x11/X11Connection.h"
#include "support/MutexLocker.h"

#include <Errors.h>

#include <algorithm>

#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace BPrivate {

namespace {

// Request header of PutImage, in bytes.
const uint32 kPutImageHeader = 28;


// The count of trailing zeros is undefined for 0, so an empty mask is answered apart.
int
mask_shift(uint32 mask)
{
	return mask == 0 ? 0 : __builtin_ctz(mask);
}


int
mask_bits(uint32 mask)
{
	return __builtin_popcount(mask);
}


// Fits an 8-bit channel to a mask of any width: 0xff for mask 0xf800 (5 bits) becomes 0x1f, then
// 0xf800. A 10-bit mask gets 0x3fc before the shift.
uint32
channel_to_mask(uint32 value, uint32 mask)
{
	int bits = mask_bits(mask);
	if (bits < 8)
		value >>= 8 - bits;
	else if (bits > 8)
		value <<= bits - 8;
	return (value << mask_shift(mask)) & mask;
}

} // namespace


X11Presenter::X11Presenter(X11Connection& connection, xcb_window_t window) :
	fConnection(connection),
	fWindow(window),
	fContext(xcb_generate_id(connection.Connection())),
	fPixels(NULL),
	fWidth(0),
	fHeight(0),
	fSegment(0),
	fShmAddress(NULL),
	fShmFailed(!connection.HasShm())
{
	uint32 values[] = {0};
	xcb_create_gc(connection.Connection(), fContext, window,
		XCB_GC_GRAPHICS_EXPOSURES, values);
}


// The store goes first, while the connection can still be told to detach the segment.
X11Presenter::~X11Presenter()
{
	MutexLocker locker(fLock);
	ReleaseStore();
	xcb_free_gc(fConnection.Connection(), fContext);
	fConnection.Flush();
}


void
X11Presenter::Present(const void* bits, int32 bytesPerRow, int32 width,
	int32 height, const BRect* rects, int32 count)
{
	// A row shorter than width pixels would make CopyIn read past it.
	if (bits == NULL || width <= 0 || height <= 0 || bytesPerRow < width * 4)
		return;

	MutexLocker locker(fLock);
	// A new store starts as zeros, so after a change of size only the given rectangles hold real
	// pixels.
	if ((width != fWidth || height != fHeight) && Resize(width, height) != B_OK)
		return;

	for (int32 i = 0; i < count; i++) {
		Area area;
		if (!Clip(rects[i], &area))
			continue;
		CopyIn((const uint8*)bits, bytesPerRow, area);
		Put(area);
	}
	FinishPuts();
}


void
X11Presenter::Repaint(int32 x, int32 y, int32 width, int32 height)
{
	MutexLocker locker(fLock);
	if (fPixels == NULL)
		return;
	Area area;
	// BRect includes its last pixel: x 10 and width 5 cover 10 to 14.
	if (!Clip(BRect(x, y, x + width - 1, y + height - 1), &area))
		return;
	Put(area);
	FinishPuts();
}


bool
X11Presenter::HasContent()
{
	MutexLocker locker(fLock);
	return fPixels != NULL;
}


// Rounds outwards, so a partly covered pixel counts, then cuts to the store: 2.5 to 7.2 becomes 2
// to 8, 7 pixels wide. False when nothing is left.
bool
X11Presenter::Clip(const BRect& rect, Area* area) const
{
	if (!rect.IsValid())
		return false;
	int32 left = std::max<int32>(0, (int32)floorf(rect.left));
	int32 top = std::max<int32>(0, (int32)floorf(rect.top));
	int32 right = std::min<int32>(fWidth - 1, (int32)ceilf(rect.right));
	int32 bottom = std::min<int32>(fHeight - 1, (int32)ceilf(rect.bottom));
	if (right < left || bottom < top)
		return false;
	*area = Area{left, top, right - left + 1, bottom - top + 1};
	return true;
}


status_t
X11Presenter::Resize(int32 width, int32 height)
{
	ReleaseStore();
	size_t bytes = (size_t)width * height * 4;
	if (!fShmFailed && AttachShm(bytes) == B_OK) {
		fPixels = (uint32*)fShmAddress;
	} else {
		// One failure settles it: this presenter stays with heap memory for good.
		fShmFailed = true;
		fHeapStore.assign((size_t)width * height, 0);
		fPixels = fHeapStore.data();
	}
	fWidth = width;
	fHeight = height;
	return B_OK;
}


status_t
X11Presenter::AttachShm(size_t bytes)
{
	int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
	if (id < 0)
		return B_NO_MEMORY;
	void* address = shmat(id, NULL, 0);
	if (address == (void*)-1) {
		shmctl(id, IPC_RMID, NULL);
		return B_NO_MEMORY;
	}

	xcb_connection_t* connection = fConnection.Connection();
	xcb_shm_seg_t segment = xcb_generate_id(connection);
	// The checked call waits for the server's answer. A server on another machine cannot reach the
	// segment and answers with an error.
	xcb_generic_error_t* error = xcb_request_check(connection,
		xcb_shm_attach_checked(connection, segment, id, 0));
	// Once attached (or refused) the segment needs no name any more: it
	// goes away with its last user.
	shmctl(id, IPC_RMID, NULL);
	// No field holds the mapping yet, so ReleaseStore would not find it; it is undone here.
	if (error != NULL) {
		free(error);
		shmdt(address);
		return B_ERROR;
	}
	memset(address, 0, bytes);
	fSegment = segment;
	fShmAddress = address;
	return B_OK;
}


void
X11Presenter::ReleaseStore()
{
	if (fSegment != 0) {
		xcb_shm_detach(fConnection.Connection(), fSegment);
		// The detach must have reached the server before the memory is let go.
		fConnection.Sync();
		shmdt(fShmAddress);
		fSegment = 0;
		fShmAddress = NULL;
	}
	fHeapStore.clear();
	fHeapStore.shrink_to_fit();
	fPixels = NULL;
	// With no size, the next Present sees a difference and makes a store.
	fWidth = 0;
	fHeight = 0;
}


void
X11Presenter::CopyIn(const uint8* bits, int32 bytesPerRow, const Area& area)
{
	const bool native = fConnection.IsNativeRGB32();
	const bool swap = xcb_get_setup(fConnection.Connection())->image_byte_order
		== XCB_IMAGE_ORDER_MSB_FIRST;
	for (int32 y = area.y; y < area.y + area.height; y++) {
		const uint32* source = (const uint32*)(bits + (size_t)y * bytesPerRow)
			+ area.x;
		uint32* target = fPixels + (size_t)y * fWidth + area.x;
		if (native) {
			memcpy(target, source, (size_t)area.width * 4);
			continue;
		}
		for (int32 x = 0; x < area.width; x++) {
			uint32 pixel = source[x];
			// The source is 0xAARRGGBB; its alpha is dropped.
			uint32 value = channel_to_mask((pixel >> 16) & 0xff,
							   fConnection.RedMask())
				| channel_to_mask((pixel >> 8) & 0xff, fConnection.GreenMask())
				| channel_to_mask(pixel & 0xff, fConnection.BlueMask());
			target[x] = swap ? __builtin_bswap32(value) : value;
		}
	}
}


void
X11Presenter::Put(const Area& area)
{
	if (UsesShm()) {
		// The store is described whole, with the area as both source and destination. The 0 before
		// the segment asks for no completion event, which is why FinishPuts has to wait.
		xcb_shm_put_image(fConnection.Connection(), fWindow, fContext, fWidth,
			fHeight, area.x, area.y, area.width, area.height, area.x, area.y,
			fConnection.Depth(), XCB_IMAGE_FORMAT_Z_PIXMAP, 0, fSegment, 0);
		return;
	}
	PutPlain(area);
}


// Shared memory must not change while the server may still read it: with
// it, waits until the server has read what was put.
void
X11Presenter::FinishPuts()
{
	if (UsesShm())
		fConnection.Sync();
	else
		fConnection.Flush();
}


// Sends the area in pieces that stay below the server's request limit.
void
X11Presenter::PutPlain(const Area& area)
{
	uint32 maxData = fConnection.MaxRequestBytes() > kPutImageHeader + 4
		? fConnection.MaxRequestBytes() - kPutImageHeader
		: 4;
	int32 columns = std::min<int32>(area.width,
		std::max<uint32>(1, maxData / 4));
	for (int32 x = area.x; x < area.x + area.width; x += columns) {
		int32 width = std::min<int32>(columns, area.x + area.width - x);
		// With 65536 bytes of data allowed, an 800 x 600 area goes as 30 pieces of 20 rows (65536
		// / 3200). Columns are split only when one row is too long for a request.
		int32 rows = std::max<int32>(1, maxData / (width * 4));
		for (int32 y = area.y; y < area.y + area.height; y += rows) {
			int32 height = std::min<int32>(rows, area.y + area.height - y);
			// PutImage wants the piece's rows packed, while the store's rows are fWidth apart.
			fRowBuffer.resize((size_t)width * height);
			for (int32 row = 0; row < height; row++) {
				memcpy(fRowBuffer.data() + (size_t)row * width,
					fPixels + (size_t)(y + row) * fWidth + x,
					(size_t)width * 4);
			}
			xcb_put_image(fConnection.Connection(), XCB_IMAGE_FORMAT_Z_PIXMAP,
				fWindow, fContext, width, height, x, y, 0, fConnection.Depth(),
				(uint32)(fRowBuffer.size() * 4),
				(const uint8*)fRowBuffer.data());
		}
	}
}

} // namespace BPrivate
