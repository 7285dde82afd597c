#ifndef _WAYLAND_POINT_H
#define _WAYLAND_POINT_H

#include <Point.h>

#include <wayland-util.h>

#include <math.h>

namespace BPrivate {

// A point in surface coordinates (logical pixels, the kits' units) as the
// unit it falls in.
inline BPoint
wayland_point(wl_fixed_t x, wl_fixed_t y)
{
	return BPoint(floor(wl_fixed_to_double(x)), floor(wl_fixed_to_double(y)));
}

} // namespace BPrivate

#endif
