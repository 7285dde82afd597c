#ifndef _WAYLAND_CURSOR_H
#define _WAYLAND_CURSOR_H

#include <SupportDefs.h>

struct wl_compositor;
struct wl_cursor_theme;
struct wl_pointer;
struct wl_shm;
struct wl_surface;

namespace BPrivate {

// The arrow our windows show under the pointer: on Wayland a client sets
// its own cursor whenever the pointer enters one of its surfaces. From the
// cursor theme XCURSOR_THEME names (the default one otherwise), at
// XCURSOR_SIZE (24 unless set) times the scale.
class WaylandCursor {
public:
	WaylandCursor(wl_compositor* compositor, wl_shm* shm, int32 scale);
	~WaylandCursor();
	WaylandCursor(const WaylandCursor&) = delete;
	WaylandCursor& operator=(const WaylandCursor&) = delete;

	// On the pointer's enter of serial.
	void Set(wl_pointer* pointer, uint32 serial);

private:
	wl_cursor_theme* fTheme;
	wl_surface* fSurface;
	int32 fHotspotX;
	int32 fHotspotY;
};

} // namespace BPrivate

#endif
