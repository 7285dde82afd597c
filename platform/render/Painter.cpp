#include "render/Painter.h"

#include <InterfaceDefs.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "render/FontEngine.h"
#include "render/ShapedText.h"


namespace {

const uint32 kWhite = 0xffffffff;

// Rounds v / 255 exactly, for v in 0..65025.
inline uint32
div255(uint32 v)
{
	v += 128;
	return (v + (v >> 8)) >> 8;
}


// src over dst with coverage a (0..255); the result is opaque.
inline uint32
blend(uint32 dst, uint32 src, uint32 a)
{
	if (a >= 255)
		return src | 0xff000000;
	if (a == 0)
		return dst | 0xff000000;
	uint32 na = 255 - a;
	uint32 r = div255(((src >> 16) & 0xff) * a + ((dst >> 16) & 0xff) * na);
	uint32 g = div255(((src >> 8) & 0xff) * a + ((dst >> 8) & 0xff) * na);
	uint32 b = div255((src & 0xff) * a + (dst & 0xff) * na);
	return 0xff000000 | (r << 16) | (g << 8) | b;
}


// Sets pixels [from, to) to value. std::fill takes the value by reference,
// which the stores might alias, so that it is read again for every pixel;
// a copy stays in a register, and eight pixels a step keep the loop short.
inline void
fill_row(uint32* from, uint32* to, uint32 value)
{
	for (; to - from >= 8; from += 8) {
		from[0] = value;
		from[1] = value;
		from[2] = value;
		from[3] = value;
		from[4] = value;
		from[5] = value;
		from[6] = value;
		from[7] = value;
	}
	for (; from < to; from++)
		*from = value;
}


template <typename Op>
inline uint32
per_channel(uint32 dst, uint32 src, Op op)
{
	uint32 r = op((dst >> 16) & 0xff, (src >> 16) & 0xff);
	uint32 g = op((dst >> 8) & 0xff, (src >> 8) & 0xff);
	uint32 b = op(dst & 0xff, src & 0xff);
	return 0xff000000 | (r << 16) | (g << 8) | b;
}


// One source pixel (colour src, alpha alpha) put on dst by a drawing mode.
// high and low are the painter's colours, for B_OP_ERASE and B_OP_SELECT.
inline uint32
combine(drawing_mode mode, uint32 dst, uint32 src, uint32 alpha, uint32 high,
	uint32 low)
{
	switch (mode) {
		case B_OP_COPY:
		case B_OP_OVER:
			return src | 0xff000000;
		case B_OP_ERASE:
			return low | 0xff000000;
		case B_OP_INVERT:
			return (~dst & 0x00ffffff) | 0xff000000;
		case B_OP_ALPHA:
			return blend(dst, src, alpha);
		case B_OP_ADD:
			return per_channel(dst, src, [](uint32 d, uint32 s) {
				return std::min<uint32>(d + s, 255);
			});
		case B_OP_SUBTRACT:
			return per_channel(dst, src,
				[](uint32 d, uint32 s) { return d > s ? d - s : 0; });
		case B_OP_BLEND:
			return per_channel(dst, src,
				[](uint32 d, uint32 s) { return (d + s) / 2; });
		case B_OP_MIN:
			return per_channel(dst, src,
				[](uint32 d, uint32 s) { return std::min(d, s); });
		case B_OP_MAX:
			return per_channel(dst, src,
				[](uint32 d, uint32 s) { return std::max(d, s); });
		case B_OP_SELECT:
			if ((dst & 0x00ffffff) == (high & 0x00ffffff))
				return low | 0xff000000;
			if ((dst & 0x00ffffff) == (low & 0x00ffffff))
				return high | 0xff000000;
			return dst;
	}
	return src | 0xff000000;
}


inline bool
pattern_bit(const pattern& p, int32 x, int32 y)
{
	return (p.data[y & 7] & (0x80 >> (x & 7))) != 0;
}


bool
is_solid(const pattern& p, uint8 value)
{
	for (uint8 byte : p.data) {
		if (byte != value)
			return false;
	}
	return true;
}


// A B_CMAP8 palette as pixels, each entry made when first used: a mini
// icon uses a few of them.
class PaletteCache {
public:
	explicit PaletteCache(const rgb_color* palette) :
		fPalette(palette)
	{
	}

	uint32 Pixel(uint8 index)
	{
		if (!fMade[index]) {
			fPixels[index] = FrameBuffer::PackOpaque(fPalette[index]);
			fMade[index] = true;
		}
		return fPixels[index];
	}

private:
	const rgb_color* fPalette;
	uint32 fPixels[256];
	bool fMade[256] = {};
};


// What one DrawBitmap works from, set up once for all its rows.
struct BitmapBlit {
	const BitmapSource& bitmap;
	PaletteCache& palette;
	drawing_mode mode;
	uint32 high;
	uint32 low;
	// Source pixels, and the device pixels they go to.
	IntRect from;
	IntRect to;
	bool unscaled;
	// Scaled by the same whole number both ways, or 0.
	int32 factor;
};


// The palette a B_CMAP8 bitmap draws with: its own, else the system's.
const rgb_color*
palette_of(const BitmapSource& bitmap)
{
	if (bitmap.space != B_CMAP8 || bitmap.palette != NULL)
		return bitmap.palette;
	const color_map* map = system_colors();
	return map != NULL ? map->color_list : NULL;
}


// Whether the painter can read the bitmap: a known space, rows long enough,
// and a palette for B_CMAP8.
bool
is_drawable(const BitmapSource& bitmap)
{
	if (bitmap.bits == NULL || bitmap.width <= 0 || bitmap.height <= 0)
		return false;
	int32 minimumRow;
	switch (bitmap.space) {
		case B_CMAP8:
			minimumRow = bitmap.width;
			if (palette_of(bitmap) == NULL)
				return false;
			break;
		case B_RGB32:
		case B_RGBA32:
			minimumRow = bitmap.width * 4;
			break;
		default:
			return false;
	}
	return bitmap.bytesPerRow >= minimumRow;
}


// One row of a B_CMAP8 bitmap drawn unscaled in B_OP_OVER or B_OP_COPY:
// row[x] takes source[x].
inline void
copy_icon_row(uint32* row, const uint8* source, int32 left, int32 right,
	drawing_mode mode, PaletteCache& palette)
{
	for (int32 x = left; x <= right; x++) {
		uint8 index = source[x];
		if (index == B_TRANSPARENT_MAGIC_CMAP8) {
			if (mode == B_OP_COPY)
				row[x] = 0xffffffff;
			continue;
		}
		row[x] = palette.Pixel(index);
	}
}


// The mini icon's case, kept tight: a B_CMAP8 row in B_OP_OVER or B_OP_COPY,
// whole pixels, each source pixel factor device pixels across (1, or the
// screen's scale).
void
draw_icon_row(const BitmapBlit& blit, const uint8* sourceRow, uint32* row,
	const IntRect& part)
{
	const IntRect& from = blit.from;
	const IntRect& to = blit.to;
	int32 factor = blit.factor;
	int32 left = std::max(part.left, to.left - from.left * factor);
	int32 right = std::min(part.right,
		to.left + (blit.bitmap.width - from.left) * factor - 1);
	if (factor == 1) {
		copy_icon_row(row, sourceRow + (from.left - to.left), left, right,
			blit.mode, blit.palette);
		return;
	}
	for (int32 x = left; x <= right;) {
		int32 sx = from.left + (x - to.left) / factor;
		int32 end = std::min(right,
			to.left + (sx - from.left + 1) * factor - 1);
		uint8 index = sourceRow[sx];
		if (index == B_TRANSPARENT_MAGIC_CMAP8) {
			if (blit.mode == B_OP_COPY)
				std::fill(row + x, row + end + 1, kWhite);
			x = end + 1;
			continue;
		}
		std::fill(row + x, row + end + 1, blit.palette.Pixel(index));
		x = end + 1;
	}
}


// One row of any bitmap in any mode, scaled to any size.
void
draw_bitmap_row(const BitmapBlit& blit, const uint8* sourceRow, uint32* row,
	const IntRect& part)
{
	const BitmapSource& bitmap = blit.bitmap;
	const IntRect& from = blit.from;
	const IntRect& to = blit.to;
	const uint32 transparent32 = FrameBuffer::PackColor(B_TRANSPARENT_32_BIT)
		& 0x00ffffff;
	for (int32 x = part.left; x <= part.right; x++) {
		int32 sx = blit.unscaled ? from.left + (x - to.left)
								 : from.left
				+ (int32)((int64)(x - to.left) * from.Width() / to.Width());
		if (sx < 0 || sx >= bitmap.width)
			continue;
		uint32 src;
		uint32 alpha = 255;
		bool transparent;
		if (bitmap.space == B_CMAP8) {
			uint8 index = sourceRow[sx];
			transparent = index == B_TRANSPARENT_MAGIC_CMAP8;
			src = transparent ? kWhite : blit.palette.Pixel(index);
		} else {
			src = ((const uint32*)sourceRow)[sx];
			if (bitmap.space == B_RGBA32) {
				alpha = src >> 24;
				transparent = alpha == 0;
			} else {
				transparent = (src & 0x00ffffff) == transparent32;
			}
		}
		if (blit.mode == B_OP_COPY) {
			row[x] = src | 0xff000000;
			continue;
		}
		if (transparent)
			continue;
		if (bitmap.space == B_RGBA32 && blit.mode == B_OP_OVER)
			row[x] = blend(row[x], src, alpha);
		else
			row[x] = combine(blit.mode, row[x], src, alpha, blit.high,
				blit.low);
	}
}


int32
pixel_of(float v)
{
	double p = std::floor((double)v + 0.5);
	if (std::isnan(p))
		return 0;
	return (int32)std::clamp(p, -1e9, 1e9);
}

} // namespace


Painter::Painter() :
	Painter(NULL)
{
}


Painter::Painter(FrameBuffer* target) :
	fTarget(NULL),
	fOrigin(0, 0),
	fHigh(make_color(0, 0, 0)),
	fLow(make_color(255, 255, 255)),
	fMode(B_OP_COPY),
	fFaceID(FontEngine::kPlainFace),
	fFontSize(FontEngine::kDefaultSize),
	fPenSize(1),
	fScale(1)
{
	SetTarget(target);
}


void
Painter::SetTarget(FrameBuffer* target)
{
	fTarget = target;
	ClipToFrameBuffer();
}


void
Painter::SetScale(int32 scale)
{
	fScale = std::max<int32>(1, scale);
	ClipToFrameBuffer();
}


IntRect
Painter::_ToDevice(const IntRect& rect) const
{
	if (fScale == 1 || !rect.IsValid())
		return rect;
	return IntRect{rect.left * fScale, rect.top * fScale,
		rect.right * fScale + fScale - 1, rect.bottom * fScale + fScale - 1};
}


void
Painter::ClipToFrameBuffer()
{
	fClip.MakeEmpty();
	if (fTarget != NULL && fTarget->IsValid())
		fClip.Set(IntRect{0, 0, fTarget->Width() - 1, fTarget->Height() - 1});
}


void
Painter::SetClipping(const ClipRegion& region)
{
	ClipRegion clip;
	for (const IntRect& rect : region.Rects())
		clip.Include(_ToDevice(rect));
	if (fTarget != NULL && fTarget->IsValid())
		clip.IntersectWith(
			IntRect{0, 0, fTarget->Width() - 1, fTarget->Height() - 1});
	else
		clip.MakeEmpty();
	fClip = clip;
}


void
Painter::_ApplyPattern(uint32* pixel, int32 x, int32 y, const pattern& p) const
{
	bool high = fScale == 1 ? pattern_bit(p, x, y)
							: pattern_bit(p, x / fScale, y / fScale);
	rgb_color color = high ? fHigh : fLow;
	uint32 src = FrameBuffer::PackColor(color);
	switch (fMode) {
		case B_OP_COPY:
			break;
		case B_OP_OVER:
		case B_OP_INVERT:
			// The low colour's bits are transparent.
			if (!high)
				return;
			break;
		case B_OP_ERASE:
			if (!high)
				return;
			src = FrameBuffer::PackColor(fLow);
			break;
		case B_OP_SELECT:
			if (!high)
				return;
			break;
		default:
			break;
	}
	*pixel = combine(fMode, *pixel, src, color.alpha,
		FrameBuffer::PackColor(fHigh), FrameBuffer::PackColor(fLow));
}


// Fills a rectangle already inside the clipping.
void
Painter::_FillPixels(const IntRect& rect, const pattern& p)
{
	uint32 solid = 0;
	bool fast = false;
	if (fMode == B_OP_COPY || fMode == B_OP_OVER) {
		if (is_solid(p, 0xff)) {
			solid = FrameBuffer::PackOpaque(fHigh);
			fast = true;
		} else if (fMode == B_OP_COPY && is_solid(p, 0)) {
			solid = FrameBuffer::PackOpaque(fLow);
			fast = true;
		} else if (fMode == B_OP_OVER && is_solid(p, 0))
			return;
	}
	for (int32 y = rect.top; y <= rect.bottom; y++) {
		uint32* row = fTarget->Row(y);
		if (fast) {
			fill_row(row + rect.left, row + rect.right + 1, solid);
			continue;
		}
		for (int32 x = rect.left; x <= rect.right; x++)
			_ApplyPattern(row + x, x, y, p);
	}
}


// Fills a rectangle of framebuffer pixels wherever the clipping allows.
void
Painter::_FillClipped(IntRect rect, const pattern& p)
{
	if (!rect.IsValid())
		return;
	for (const IntRect& clip : fClip.Rects()) {
		IntRect part = intersect_rects(rect, clip);
		if (part.IsValid())
			_FillPixels(part, p);
	}
}


void
Painter::FillRect(BRect rect, const pattern& p)
{
	if (fTarget == NULL || !rect.IsValid())
		return;
	rect.OffsetBy(fOrigin);
	_FillClipped(_ToDevice(pixel_rect(rect)), p);
}


void
Painter::StrokeRect(BRect rect, const pattern& p)
{
	if (fTarget == NULL || !rect.IsValid())
		return;
	rect.OffsetBy(fOrigin);
	IntRect r = pixel_rect(rect);
	if (r.Width() <= 2 || r.Height() <= 2) {
		// No inside left: the outline is the whole rectangle.
		_FillClipped(_ToDevice(r), p);
		return;
	}
	// Each pixel once, so that inverting and blending modes work.
	_FillClipped(_ToDevice(IntRect{r.left, r.top, r.right, r.top}), p);
	_FillClipped(_ToDevice(IntRect{r.left, r.bottom, r.right, r.bottom}), p);
	_FillClipped(_ToDevice(IntRect{r.left, r.top + 1, r.left, r.bottom - 1}),
		p);
	_FillClipped(_ToDevice(IntRect{r.right, r.top + 1, r.right, r.bottom - 1}),
		p);
}


void
Painter::StrokeLine(BPoint from, BPoint to, const pattern& p)
{
	if (fTarget == NULL)
		return;
	int32 x0 = pixel_of(from.x + fOrigin.x);
	int32 y0 = pixel_of(from.y + fOrigin.y);
	int32 x1 = pixel_of(to.x + fOrigin.x);
	int32 y1 = pixel_of(to.y + fOrigin.y);
	if (x0 == x1 || y0 == y1) {
		_FillClipped(_ToDevice(IntRect{std::min(x0, x1), std::min(y0, y1),
						 std::max(x0, x1), std::max(y0, y1)}),
			p);
		return;
	}
	_StrokeSlanted(x0, y0, x1, y1, p);
}


// A line between the units (x0, y0) and (x1, y1), neither straight across
// nor down, at device resolution.
void
Painter::_StrokeSlanted(int32 x0, int32 y0, int32 x1, int32 y1,
	const pattern& p)
{
	IntRect frame = fClip.Frame();
	if (!frame.IsValid())
		return;

	// Along the major axis, the minor coordinate of each pixel is the line's
	// rounded to the nearest (halves away from the start), as Bresenham's
	// would be. Computed directly, so that only the part inside the clipping
	// is walked, however long the line; the ends are put in order first so
	// that both directions give the same pixels. Scaled, the line runs from
	// the first unit's device pixels to the last one's, a band of scale
	// pixels across the major axis, its middle on the line through the
	// units' centres.
	bool xMajor = std::abs((int64)x1 - x0) >= std::abs((int64)y1 - y0);
	if (xMajor ? x0 > x1 : y0 > y1) {
		std::swap(x0, x1);
		std::swap(y0, y1);
	}
	const int64 s = fScale;
	int64 major = xMajor ? (int64)x1 - x0 : (int64)y1 - y0;
	int64 minor = xMajor ? std::abs((int64)y1 - y0) : std::abs((int64)x1 - x0);
	bool minorUp = xMajor ? y1 > y0 : x1 > x0;
	int64 start = (xMajor ? x0 : y0) * s;
	int64 minorStart = (xMajor ? y0 : x0) * s;
	int64 first = std::max<int64>(start, xMajor ? frame.left : frame.top);
	int64 last = std::min<int64>((xMajor ? x1 : y1) * s + s - 1,
		xMajor ? frame.right : frame.bottom);

	bool solid = (fMode == B_OP_COPY || fMode == B_OP_OVER)
		&& is_solid(p, 0xff);
	uint32 solidPixel = FrameBuffer::PackOpaque(fHigh);
	for (int64 m = first; m <= last; m++) {
		// Twice the band's offset from the start, before rounding:
		// (2 * along + 1 - s) * minor / major.
		int64 numerator = (2 * (m - start) + 1 - s) * minor + major;
		int64 denominator = 2 * major;
		int64 offset = numerator >= 0
			? numerator / denominator
			: -((-numerator + denominator - 1) / denominator);
		// The band stays within the end units' device pixels.
		offset = std::clamp<int64>(offset, 0, minor * s);
		for (int64 j = 0; j < s; j++) {
			int64 n = minorUp ? minorStart + offset + j
							  : minorStart + s - 1 - offset - j;
			if (n < (xMajor ? frame.top : frame.left)
				|| n > (xMajor ? frame.bottom : frame.right))
				continue;
			int32 x = (int32)(xMajor ? m : n);
			int32 y = (int32)(xMajor ? n : m);
			if (!frame.Contains(x, y) || !fClip.Contains(x, y))
				continue;
			uint32* pixel = fTarget->Row(y) + x;
			if (solid)
				*pixel = solidPixel;
			else
				_ApplyPattern(pixel, x, y, p);
		}
	}
}


void
Painter::InvertRect(BRect rect)
{
	drawing_mode mode = fMode;
	fMode = B_OP_INVERT;
	FillRect(rect, B_SOLID_HIGH);
	fMode = mode;
}


void
Painter::DrawBitmap(const BitmapSource& bitmap, BPoint where)
{
	BRect source(0, 0, bitmap.width - 1, bitmap.height - 1);
	DrawBitmap(bitmap, source, source.OffsetByCopy(where.x, where.y));
}


void
Painter::DrawBitmap(const BitmapSource& bitmap, BRect source, BRect dest)
{
	if (fTarget == NULL || !is_drawable(bitmap) || !source.IsValid()
		|| !dest.IsValid())
		return;
	PaletteCache palette(palette_of(bitmap));
	dest.OffsetBy(fOrigin);
	IntRect to = _ToDevice(pixel_rect(dest));
	IntRect from = pixel_rect(source);
	int32 factor = to.Width() % from.Width() == 0
			&& to.Height() == to.Width() / from.Width() * from.Height()
		? to.Width() / from.Width()
		: 0;
	BitmapBlit blit{bitmap, palette, fMode, FrameBuffer::PackColor(fHigh),
		FrameBuffer::PackColor(fLow), from, to,
		from.Width() == to.Width() && from.Height() == to.Height(), factor};
	bool iconCase = factor > 0 && bitmap.space == B_CMAP8
		&& (fMode == B_OP_OVER || fMode == B_OP_COPY);

	const uint8* bits = (const uint8*)bitmap.bits;
	for (const IntRect& clip : fClip.Rects()) {
		IntRect part = intersect_rects(to, clip);
		if (!part.IsValid())
			continue;
		for (int32 y = part.top; y <= part.bottom; y++) {
			int32 sy = blit.unscaled ? from.top + (y - to.top)
									 : from.top
					+ (int32)((int64)(y - to.top) * from.Height()
						/ to.Height());
			if (sy < 0 || sy >= bitmap.height)
				continue;
			const uint8* sourceRow = bits + (size_t)sy * bitmap.bytesPerRow;
			if (iconCase)
				draw_icon_row(blit, sourceRow, fTarget->Row(y), part);
			else
				draw_bitmap_row(blit, sourceRow, fTarget->Row(y), part);
		}
	}
}


float
Painter::DrawString(const char* text, int32 length, BPoint baseline)
{
	if (text == NULL || length == 0)
		return 0;
	// Shaped at the font's size, so that text takes the room StringWidth
	// gives it; on a HiDPI screen each glyph stands at scale times its
	// place there, its pixels from the font at the device's size.
	std::shared_ptr<const ShapedText> shaped
		= FontEngine::Default().Shape(fFaceID, fFontSize, text,
			length < 0 ? -1 : length);
	if (fTarget == NULL || fClip.IsEmpty())
		return (float)shaped->Width();
	std::vector<const Glyph*> images;
	FontEngine::Default().GetGlyphImages(*shaped, fFontSize * fScale, &images);

	int32 penX = pixel_of(baseline.x + fOrigin.x) * fScale;
	int32 baseY = pixel_of(baseline.y + fOrigin.y) * fScale;
	uint32 color = FrameBuffer::PackColor(fMode == B_OP_ERASE ? fLow : fHigh);
	uint32 alpha = fMode == B_OP_ALPHA ? fHigh.alpha : 255;
	for (size_t i = 0; i < images.size(); i++) {
		const Glyph* glyph = images[i];
		if (glyph == NULL || glyph->width == 0)
			continue;
		const ShapedGlyph& place = shaped->glyphs[i];
		// From 1/64 units to the nearest device pixel (>> floors).
		int32 x = penX + ((place.x * fScale + 32) >> 6);
		int32 y = baseY - ((place.y * fScale + 32) >> 6);
		if (glyph->IsColour())
			_DrawColourGlyph(*glyph, x + glyph->left, y - glyph->top, alpha);
		else
			_DrawGlyph(*glyph, x + glyph->left, y - glyph->top, color, alpha);
	}
	return (float)shaped->Width();
}


// A colour glyph's pixels at (left, top) in device pixels, blended by their
// alpha as bitmaps are (B_OP_ALPHA also by the high colour's); B_OP_INVERT
// and B_OP_ERASE take its alpha as coverage, as for any glyph.
void
Painter::_DrawColourGlyph(const Glyph& glyph, int32 left, int32 top,
	uint32 alpha)
{
	IntRect box{left, top, left + glyph.width - 1, top + glyph.height - 1};
	uint32 low = FrameBuffer::PackColor(fLow);
	for (const IntRect& clip : fClip.Rects()) {
		IntRect part = intersect_rects(box, clip);
		if (!part.IsValid())
			continue;
		for (int32 y = part.top; y <= part.bottom; y++) {
			const uint32* pixels = glyph.colour.data()
				+ (size_t)(y - top) * glyph.width;
			uint32* row = fTarget->Row(y);
			for (int32 x = part.left; x <= part.right; x++) {
				uint32 src = pixels[x - left];
				uint32 a = src >> 24;
				if (a == 0)
					continue;
				if (fMode == B_OP_INVERT) {
					if (a >= 128)
						row[x] = (~row[x] & 0x00ffffff) | 0xff000000;
					continue;
				}
				if (fMode == B_OP_ERASE)
					src = low;
				row[x] = blend(row[x], src,
					alpha == 255 ? a : div255(a * alpha));
			}
		}
	}
}


// One glyph's coverage at (left, top) in device pixels, in the high colour
// (the low one for B_OP_ERASE) through the clipping region.
void
Painter::_DrawGlyph(const Glyph& glyph, int32 left, int32 top, uint32 color,
	uint32 alpha)
{
	IntRect box{left, top, left + glyph.width - 1, top + glyph.height - 1};
	for (const IntRect& clip : fClip.Rects()) {
		IntRect part = intersect_rects(box, clip);
		if (!part.IsValid())
			continue;
		for (int32 y = part.top; y <= part.bottom; y++) {
			const uint8* coverage = glyph.coverage.data()
				+ (size_t)(y - top) * glyph.width;
			uint32* row = fTarget->Row(y);
			for (int32 x = part.left; x <= part.right; x++) {
				uint32 c = coverage[x - left];
				if (c == 0)
					continue;
				if (fMode == B_OP_INVERT) {
					if (c >= 128)
						row[x] = (~row[x] & 0x00ffffff) | 0xff000000;
					continue;
				}
				row[x] = blend(row[x], color,
					alpha == 255 ? c : div255(c * alpha));
			}
		}
	}
}
