/*
 * Allocates a pixel buffer as an anonymous memory file, mapped here for drawing and shared with
 * the compositor through a wl_shm pool. Create takes the steps that can fail and hands ownership
 * to the caller. Released runs once the compositor is done with the pixels.
 */
#include "display/wayland/WaylandBuffer.h"

#include "support/FileDescriptor.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

namespace BPrivate {

// Widening width to size_t first keeps the product from overflowing int32: 32768 x 32768 x 4 is 4
// GiB.
WaylandBuffer::WaylandBuffer(int32 width, int32 height,
	std::function<void()> released) :
	fBuffer(NULL),
	fBits(NULL),
	fSize((size_t)width * height * 4),
	fWidth(width),
	fHeight(height),
	fBusy(false),
	fReleased(std::move(released))
{
}


WaylandBuffer::~WaylandBuffer()
{
	if (fBuffer != NULL)
		wl_buffer_destroy(fBuffer);
	if (fBits != NULL)
		munmap(fBits, fSize);
}


std::unique_ptr<WaylandBuffer>
WaylandBuffer::Create(wl_shm* shm, int32 width, int32 height,
	std::function<void()> released, bool alpha)
{
	if (width <= 0 || height <= 0)
		return nullptr;
	std::unique_ptr<WaylandBuffer> buffer(
		new WaylandBuffer(width, height, std::move(released)));
	FileDescriptor memory(memfd_create("tuckbox-window", MFD_CLOEXEC));
	if (!memory.IsValid() || ftruncate(memory.Get(), buffer->fSize) != 0)
		return nullptr;
	void* bits = mmap(NULL, buffer->fSize, PROT_READ | PROT_WRITE, MAP_SHARED,
		memory.Get(), 0);
	// MAP_FAILED is not NULL, so fBits is set only after this check; the destructor would
	// otherwise try to unmap it.
	if (bits == MAP_FAILED)
		return nullptr;
	buffer->fBits = (uint8*)bits;

	wl_shm_pool* pool = wl_shm_create_pool(shm, memory.Get(), buffer->fSize);
	buffer->fBuffer = wl_shm_pool_create_buffer(pool, 0, width, height,
		buffer->BytesPerRow(),
		alpha ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888);
	// The buffer keeps the memory; the pool is needed no more.
	wl_shm_pool_destroy(pool);
	static const wl_buffer_listener listener = {&WaylandBuffer::Released};
	wl_buffer_add_listener(buffer->fBuffer, &listener, buffer.get());
	return buffer;
}


void
WaylandBuffer::Released(void* data, wl_buffer* buffer)
{
	WaylandBuffer* self = (WaylandBuffer*)data;
	// Cleared before the callback, which thus already finds this buffer free.
	self->fBusy = false;
	if (self->fReleased)
		self->fReleased();
}

} // namespace BPrivate
