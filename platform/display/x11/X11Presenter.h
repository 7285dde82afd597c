#ifndef _X11_PRESENTER_H
#define _X11_PRESENTER_H

#include <Rect.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>
#include <xcb/shm.h>

#include <vector>

#include "support/Mutex.h"

namespace BPrivate {

class X11Connection;

// Shows a window's 32-bit frame buffer in its X window. It keeps a copy of
// what it last presented (in shared memory where the server has MIT-SHM), so
// that the event thread can answer Expose without touching the window's own
// buffer, which belongs to the window's thread.
class X11Presenter {
public:
	X11Presenter(X11Connection& connection, xcb_window_t window);
	~X11Presenter();

	// Copies the given rectangles (window coordinates, inclusive) of a
	// B_RGB32 buffer of width x height pixels into the copy and shows them.
	// Any thread.
	void Present(const void* bits, int32 bytesPerRow, int32 width, int32 height,
		const BRect* rects, int32 count);
	// Shows the copy again in the given area (an Expose).
	void Repaint(int32 x, int32 y, int32 width, int32 height);

	bool UsesShm() const REQUIRES(fLock) { return fSegment != 0; }
	// Something has been presented since the last resize.
	bool HasContent();

private:
	struct Area {
		int32 x, y, width, height;
	};

	bool Clip(const BRect& rect, Area* area) const REQUIRES(fLock);
	status_t Resize(int32 width, int32 height) REQUIRES(fLock);
	status_t AttachShm(size_t bytes) REQUIRES(fLock);
	void ReleaseStore() REQUIRES(fLock);
	void CopyIn(const uint8* bits, int32 bytesPerRow, const Area& area)
		REQUIRES(fLock);
	void Put(const Area& area) REQUIRES(fLock);
	void PutPlain(const Area& area) REQUIRES(fLock);
	void FinishPuts() REQUIRES(fLock);

	X11Connection& fConnection;
	xcb_window_t fWindow;
	xcb_gcontext_t fContext;
	Mutex fLock;

	// The presented pixels in the server's format, fWidth x fHeight.
	uint32* fPixels GUARDED_BY(fLock);
	int32 fWidth GUARDED_BY(fLock);
	int32 fHeight GUARDED_BY(fLock);
	std::vector<uint32> fHeapStore GUARDED_BY(fLock);
	xcb_shm_seg_t fSegment GUARDED_BY(fLock);
	void* fShmAddress GUARDED_BY(fLock);
	bool fShmFailed GUARDED_BY(fLock);
	std::vector<uint32> fRowBuffer GUARDED_BY(fLock);
};

} // namespace BPrivate

#endif
