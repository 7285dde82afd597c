#ifndef _MIME_ICON_IMAGE_H
#define _MIME_ICON_IMAGE_H

#include <SupportDefs.h>

#include <vector>

class BBitmap;

namespace BPrivate {

// The pixels of a size x size icon bitmap of any colour space, as colour
// map indices with rows exactly size bytes long, top down (the form icon
// attributes and the type store keep). B_BAD_VALUE for no bitmap of that
// size.
status_t packed_icon_pixels(const BBitmap* icon, int32 size,
	std::vector<uint8>* pixels);

// Reads the PNG file at path and makes of it an icon of size x size B_CMAP8
// pixels (rows top down, no padding): scaled to fit (area average down,
// nearest up), converted through the colour map, alpha below 128 becoming
// the transparent index. Images larger than 1024 pixels along a side, or
// files larger than 8 MiB, are refused with B_BAD_DATA.
status_t read_png_icon(const char* path, int32 size, std::vector<uint8>* pixels);

// RGBA pixels (R, G, B, A bytes, not premultiplied) of width x height made
// into size x size colour map indices, as above.
void rgba_to_icon(const uint8* rgba, int32 width, int32 height, int32 size,
	std::vector<uint8>* pixels);

} // namespace BPrivate

#endif
