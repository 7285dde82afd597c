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

// For an icon of type just put into bitmap (size x size): the interface
// kit's chance to hang a larger picture of it on the bitmap for HiDPI
// screens, through the hook it sets as the library loads (nothing happens
// without one).
typedef void (*icon_detail_hook)(BBitmap* bitmap, const char* type, int32 size);
void set_icon_detail_hook(icon_detail_hook hook);
void attach_type_icon_detail(BBitmap* bitmap, const char* type, int32 size);

// Reads the icon file at path, PNG or SVG (by its extension), as size x size
// pixels of RGBA (R, G, B, A bytes, not premultiplied, rows top down): an
// SVG rendered at that size, a PNG scaled to fit (area average down,
// nearest up). Files larger than 8 MiB, and PNG images larger than 1024
// pixels along a side, are refused with B_BAD_DATA. An SVG is read from
// memory, so it cannot pull in other files.
status_t read_icon_rgba(const char* path, int32 size, std::vector<uint8>* rgba);

// A PNG file's RGBA pixels at its own size, within the bounds above.
status_t read_png_rgba(const char* path, int32* width, int32* height,
	std::vector<uint8>* rgba);

// RGBA pixels (R, G, B, A bytes, not premultiplied) of width x height made
// into size x size colour map indices: scaled to fit as above, each pixel the
// perceptually nearest colour of the map, alpha below one half becoming the
// transparent index.
void rgba_to_icon(const uint8* rgba, int32 width, int32 height, int32 size,
	std::vector<uint8>* pixels);

// RGBA pixels of width x height scaled to size x size, as above.
void scale_rgba(const uint8* rgba, int32 width, int32 height, int32 size,
	std::vector<uint8>* scaled);

} // namespace BPrivate

#endif
