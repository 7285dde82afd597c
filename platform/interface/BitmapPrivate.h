#ifndef _BITMAP_PRIVATE_H
#define _BITMAP_PRIVATE_H

// A bitmap's larger image for HiDPI screens. The kits' bitmaps keep their
// size (a mini icon is 16 x 16 B_CMAP8); where the platform knows a larger
// source of the same picture (the desktop's icon at 32 or 48 pixels) it
// hangs it on the bitmap, and views on a screen of that scale draw it in
// place of the bitmap's own pixels scaled by whole pixels.

#include <Bitmap.h>

#include "render/Painter.h"

#include <memory>
#include <vector>

namespace BPrivate {

// width x height pixels, 0xAARRGGBB words (B_RGBA32, not premultiplied),
// rows top down. Immutable: bitmaps of the same picture share one.
struct BitmapDetail {
	int32 width = 0;
	int32 height = 0;
	std::vector<uint32> pixels;
};

struct BitmapDetailRef {
	std::shared_ptr<const BitmapDetail> detail;
};

class BitmapPrivate {
public:
	static std::shared_ptr<const BitmapDetail> Detail(const BBitmap* bitmap);
	// A detail that is not a whole multiple of the bitmap's size in both
	// directions, or NULL, drops the bitmap's detail.
	static void SetDetail(BBitmap* bitmap,
		std::shared_ptr<const BitmapDetail> detail);
	// What a painter of that scale draws for the source rectangle of
	// bitmap: its detail (source then in the detail's pixels) where it has
	// one and the mode keeps the detail's alpha (B_OP_OVER, B_OP_ALPHA),
	// else the bitmap's own pixels. Valid while the bitmap is unchanged.
	static BitmapSource SourceFor(const BBitmap* bitmap, int32 scale,
		drawing_mode mode, BRect* source);
};

// The detail of width x height R, G, B, A bytes; the same picture made
// twice gives the one shared detail.
std::shared_ptr<const BitmapDetail> make_bitmap_detail(int32 width,
	int32 height, const uint8* rgba);

// For an icon of the type just put into bitmap (size x size): on a screen
// of scale 2 or more, the desktop's icon of the type at scale x size becomes
// its detail, when the desktop has one.
void attach_icon_detail(BBitmap* bitmap, const char* type, int32 size);

} // namespace BPrivate

#endif
