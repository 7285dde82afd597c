#ifndef _PLATFORM_COLOR_MAP_H
#define _PLATFORM_COLOR_MAP_H

#include <GraphicsDefs.h>

// The platform's colour map, the palette of every B_CMAP8 pixel.
//
// Layout of color_list (all entries opaque, alpha 255, except index 255):
//   0 .. 215    the 6 x 6 x 6 colour cube: index = 36 * r + 6 * g + b, each
//               of r, g, b in 0..5 standing for 0, 51, 102, 153, 204, 255.
//               So 0 is black and 215 is white.
//   216 .. 250  35 greys between the cube's greys: from each cube grey level
//               L (0, 51, 102, 153, 204) the seven values L + round(51 k / 8),
//               k = 1..7, in rising order.
//   251         (216, 216, 216), the panel grey (the default view colour)
//   252         (255, 203, 0), the window tab yellow
//   253         (184, 184, 184), a shadow grey
//   254         (80, 80, 80), a dark text grey
//   255         B_TRANSPARENT_MAGIC_CMAP8: "no pixel". Its colour_list entry
//               is B_TRANSPARENT_32_BIT (119, 116, 119, 0).
//
// color_index_for gives a colour of the list its own index; any other colour
// goes through index_map.
// index_map maps a 15-bit colour, ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3),
// to the nearest opaque entry (squared distance in RGB, never 255).
// inversion_map maps an index to the index of its inverted colour
// (255 - r, 255 - g, 255 - b); 255 maps to itself.
//
// The map is built once per process, on first use, and never changes.
//
// Icons are converted more carefully than drawing: perceptual_color_index
// picks the colour the eye finds nearest (CIEDE2000 over CIELAB), so that a
// light blue stays blue where the squared RGB distance of index_map would
// make it lavender.

namespace BPrivate {

// The nearest opaque index for a colour; alpha is not looked at.
uint8 color_index_for(uint8 red, uint8 green, uint8 blue);
inline uint8
color_index_for(rgb_color color)
{
	return color_index_for(color.red, color.green, color.blue);
}

// The colour an index stands for (index 255 has alpha 0).
rgb_color color_for_index(uint8 index);

// The nearest opaque index by CIEDE2000: among the 24 entries nearest in
// plain CIELAB distance (the nearest by CIEDE2000 is among them for all but
// a few colours, and then the one found is within 1.5 of it), the nearest
// by CIEDE2000. Remembered per colour; thread-safe.
uint8 perceptual_color_index(uint8 red, uint8 green, uint8 blue);

// The CIEDE2000 difference of two sRGB colours (alpha ignored): about 1 is
// the least difference a person sees, above 10 colours look different.
float color_difference(rgb_color a, rgb_color b);

} // namespace BPrivate

#endif
