#ifndef _SQUARE_WINDOW_H
#define _SQUARE_WINDOW_H

// The window of a stand-in program on Wayland (the tests' drag source and
// drop target): an xdg-shell toplevel of a fixed size (sway lets it float
// where the test puts it), one colour all over, shown at its first
// configure.

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <sys/mman.h>
#include <unistd.h>

#include <stdint.h>

class SquareWindow {
public:
	SquareWindow(wl_compositor* compositor, wl_shm* shm, xdg_wm_base* wmBase,
		int size, uint32_t colour, const char* title, const char* appId) :
		fSize(size)
	{
		fBuffer = SolidBuffer(shm, size, colour);
		fSurface = wl_compositor_create_surface(compositor);
		fXdgSurface = xdg_wm_base_get_xdg_surface(wmBase, fSurface);
		static const xdg_surface_listener surfaceListener = {&Configured};
		xdg_surface_add_listener(fXdgSurface, &surfaceListener, this);
		fToplevel = xdg_surface_get_toplevel(fXdgSurface);
		static const xdg_toplevel_listener toplevelListener
			= {&ToplevelConfigured, &Closed, nullptr, nullptr};
		xdg_toplevel_add_listener(fToplevel, &toplevelListener, this);
		xdg_toplevel_set_title(fToplevel, title);
		xdg_toplevel_set_app_id(fToplevel, appId);
		xdg_toplevel_set_min_size(fToplevel, size, size);
		xdg_toplevel_set_max_size(fToplevel, size, size);
		wl_surface_commit(fSurface);
	}

	// Everything goes before the connection, as a leak checker wants it.
	~SquareWindow()
	{
		xdg_toplevel_destroy(fToplevel);
		xdg_surface_destroy(fXdgSurface);
		wl_surface_destroy(fSurface);
		if (fBuffer != NULL)
			wl_buffer_destroy(fBuffer);
	}

	SquareWindow(const SquareWindow&) = delete;
	SquareWindow& operator=(const SquareWindow&) = delete;

	wl_surface* Surface() const { return fSurface; }
	// It has had its first configure, and its pixels are committed.
	bool IsConfigured() const { return fConfigured; }

private:
	static wl_buffer* SolidBuffer(wl_shm* shm, int side, uint32_t colour)
	{
		int stride = side * 4;
		int size = stride * side;
		int fd = memfd_create("square", MFD_CLOEXEC);
		if (fd < 0 || ftruncate(fd, size) != 0)
			return NULL;
		uint32_t* pixels = (uint32_t*)mmap(NULL, size, PROT_READ | PROT_WRITE,
			MAP_SHARED, fd, 0);
		if (pixels == MAP_FAILED)
			return NULL;
		for (int i = 0; i < side * side; i++)
			pixels[i] = colour;
		munmap(pixels, size);
		wl_shm_pool* pool = wl_shm_create_pool(shm, fd, size);
		wl_buffer* buffer = wl_shm_pool_create_buffer(pool, 0, side, side,
			stride, WL_SHM_FORMAT_XRGB8888);
		wl_shm_pool_destroy(pool);
		close(fd);
		return buffer;
	}

	static void Configured(void* data, xdg_surface* surface, uint32_t serial)
	{
		SquareWindow* self = (SquareWindow*)data;
		xdg_surface_ack_configure(surface, serial);
		if (self->fConfigured)
			return;
		self->fConfigured = true;
		wl_surface_attach(self->fSurface, self->fBuffer, 0, 0);
		wl_surface_damage_buffer(self->fSurface, 0, 0, self->fSize,
			self->fSize);
		wl_surface_commit(self->fSurface);
	}

	static void ToplevelConfigured(void* data, xdg_toplevel* toplevel,
		int32_t width, int32_t height, wl_array* states)
	{
	}

	static void Closed(void* data, xdg_toplevel* toplevel) {}

	int fSize;
	bool fConfigured = false;
	wl_buffer* fBuffer = NULL;
	wl_surface* fSurface = NULL;
	xdg_surface* fXdgSurface = NULL;
	xdg_toplevel* fToplevel = NULL;
};

#endif
