/*
 * Loads an arrow from a cursor theme, draws it once on a surface of its own and gives that surface
 * to the pointer at each Set. If loading fails on the way, fSurface stays NULL and Set does
 * nothing.
 */
#include "display/wayland/WaylandCursor.h"

#include <wayland-client.h>
#include <wayland-cursor.h>

#include <stdlib.h>

namespace BPrivate {

namespace {

const int32 kDefaultSize = 24;

int32
cursor_size()
{
	const char* size = getenv("XCURSOR_SIZE");
	int32 value = size != NULL ? atoi(size) : 0;
	// Text without a leading number reads as 0 and so gives the default too. A size of 32 at scale
	// 2 loads a 64 pixel image.
	return value > 0 && value <= 256 ? value : kDefaultSize;
}

} // namespace


WaylandCursor::WaylandCursor(wl_compositor* compositor, wl_shm* shm,
	int32 scale) :
	fTheme(wl_cursor_theme_load(getenv("XCURSOR_THEME"), cursor_size() * scale,
		shm)),
	fSurface(NULL),
	fHotspotX(0),
	fHotspotY(0)
{
	if (fTheme == NULL)
		return;
	wl_cursor* cursor = wl_cursor_theme_get_cursor(fTheme, "left_ptr");
	if (cursor == NULL)
		cursor = wl_cursor_theme_get_cursor(fTheme, "default");
	if (cursor == NULL || cursor->image_count == 0)
		return;
	wl_cursor_image* image = cursor->images[0];
	// The buffer belongs to the theme, which therefore has to outlive the surface.
	wl_buffer* buffer = wl_cursor_image_get_buffer(image);
	if (buffer == NULL)
		return;
	// A theme without the size asked for gives another, which the
	// compositor takes only at a scale that divides it.
	if (image->width % scale != 0 || image->height % scale != 0)
		scale = 1;
	fSurface = wl_compositor_create_surface(compositor);
	// The hotspot is set in logical pixels: 14 in the image is 7 at scale 2.
	fHotspotX = image->hotspot_x / scale;
	fHotspotY = image->hotspot_y / scale;
	wl_surface_set_buffer_scale(fSurface, scale);
	wl_surface_attach(fSurface, buffer, 0, 0);
	wl_surface_damage_buffer(fSurface, 0, 0, image->width, image->height);
	wl_surface_commit(fSurface);
}


WaylandCursor::~WaylandCursor()
{
	if (fSurface != NULL)
		wl_surface_destroy(fSurface);
	if (fTheme != NULL)
		wl_cursor_theme_destroy(fTheme);
}


void
WaylandCursor::Set(wl_pointer* pointer, uint32 serial)
{
	if (fSurface != NULL)
		wl_pointer_set_cursor(pointer, serial, fSurface, fHotspotX, fHotspotY);
}

} // namespace BPrivate
