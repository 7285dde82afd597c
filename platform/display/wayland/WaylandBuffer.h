#ifndef _WAYLAND_BUFFER_H
#define _WAYLAND_BUFFER_H

#include <SupportDefs.h>

#include <functional>
#include <memory>

struct wl_buffer;
struct wl_shm;

namespace BPrivate {

// A window's pixels in memory shared with the compositor (wl_shm, XRGB8888:
// bytes B, G, R, X, as B_RGB32). It is busy from its commit until the
// compositor releases it; only a free buffer may be written.
class WaylandBuffer {
public:
	// NULL when the memory cannot be had. alpha: ARGB8888 (premultiplied)
	// in place of XRGB8888, for a surface that shows what lies below it.
	static std::unique_ptr<WaylandBuffer> Create(wl_shm* shm, int32 width,
		int32 height, std::function<void()> released, bool alpha = false);
	~WaylandBuffer();

	wl_buffer* Buffer() const { return fBuffer; }
	uint8* Bits() const { return fBits; }
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 BytesPerRow() const { return fWidth * 4; }

	bool Busy() const { return fBusy; }
	void SetBusy() { fBusy = true; }

private:
	WaylandBuffer(int32 width, int32 height, std::function<void()> released);

	static void Released(void* data, wl_buffer* buffer);

	wl_buffer* fBuffer;
	uint8* fBits;
	size_t fSize;
	int32 fWidth;
	int32 fHeight;
	bool fBusy;
	std::function<void()> fReleased;
};

} // namespace BPrivate

#endif
