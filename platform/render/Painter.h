#ifndef _RENDER_PAINTER_H
#define _RENDER_PAINTER_H

#include <GraphicsDefs.h>
#include <Point.h>
#include <Rect.h>

#include "render/ClipRegion.h"
#include "render/FrameBuffer.h"

struct Glyph;

// Pixels of a bitmap to draw, as a BBitmap hands them out. Rows are
// bytesPerRow apart; width and height count pixels. B_CMAP8 pixels go
// through palette (256 entries; NULL means the system colour map). Also
// B_RGB32 and B_RGBA32 (0xAARRGGBB words); other spaces draw nothing.
struct BitmapSource {
	const void* bits = NULL;
	int32 bytesPerRow = 0;
	color_space space = B_NO_COLOR_SPACE;
	int32 width = 0;
	int32 height = 0;
	const rgb_color* palette = NULL;

	// Works with any class that has BBitmap's Bits, BytesPerRow, ColorSpace
	// and Bounds.
	template <class Bitmap>
	static BitmapSource Of(const Bitmap* bitmap)
	{
		BitmapSource source;
		if (bitmap == NULL)
			return source;
		BRect bounds = bitmap->Bounds();
		source.bits = bitmap->Bits();
		source.bytesPerRow = bitmap->BytesPerRow();
		source.space = bitmap->ColorSpace();
		source.width = bounds.IntegerWidth() + 1;
		source.height = bounds.IntegerHeight() + 1;
		return source;
	}
};

// Draws into a FrameBuffer.
//
// Coordinates. Calls take view coordinates (floats, y down); the origin is
// added to reach framebuffer coordinates. Pixel centres are on integers, and
// a coordinate v lands on the pixel floor(v + 0.5), so integer coordinates
// are exact: FillRect(BRect(0, 0, 15, 15)) covers 16 x 16 pixels, and
// StrokeRect(BRect(0, 0, 9, 9)) touches x = 0..9 on rows 0 and 9 and
// y = 0..9 on columns 0 and 9.
//
// Clipping. Nothing is drawn outside the clipping region (framebuffer
// coordinates) nor outside the framebuffer. A new painter clips to the whole
// framebuffer.
//
// Scale. On a HiDPI screen each unit of the coordinates above (origin and
// clipping included) is scale x scale device pixels of the framebuffer:
// rectangles and lines cover exactly the device pixels of the units they
// cover at scale 1, lines that are not straight are drawn at device
// resolution, scale device pixels thick; bitmaps are scaled by whole pixels;
// text is rasterised at scale times the font's size, each glyph standing at
// scale times its place at scale 1, so that widths and layout do not change.
//
// Patterns are 8 x 8 bits, aligned to the framebuffer's units: bit
// (0x80 >> (x & 7)) of byte (y & 7); a set bit takes the high colour, a
// clear one the low.
//
// Modes, for fills and strokes:
//   B_OP_COPY       high bits high colour, low bits low colour;
//   B_OP_OVER       high bits high colour, low bits left alone;
//   B_OP_ERASE      high bits low colour, low bits left alone;
//   B_OP_INVERT     high bits invert the destination;
//   B_OP_ALPHA      the pattern colour blended by its own alpha;
//   B_OP_ADD, B_OP_SUBTRACT, B_OP_BLEND, B_OP_MIN, B_OP_MAX  per channel,
//                   the pattern colour with the destination;
//   B_OP_SELECT     the high colour's pixels become low and the low's high.
// The alpha byte of a colour counts only in B_OP_ALPHA; all written pixels
// are opaque.
//
// Bitmaps: B_OP_COPY copies every pixel (the transparent B_CMAP8 index 255 is
// drawn white, the colour of a blank page); the other modes leave the
// transparent index undrawn (B_RGB32: pixels equal to B_TRANSPARENT_32_BIT;
// B_RGBA32 is blended by its alpha in B_OP_OVER and B_OP_ALPHA).
//
// Text: shaped lines (see FontEngine), antialiased glyphs in the high
// colour, colour glyphs (emoji) in their own colours by their alpha, blended
// over what is there in every mode (B_OP_ERASE uses the low colour,
// B_OP_ALPHA also the high colour's alpha, B_OP_INVERT inverts where a glyph
// covers half a pixel or more). A glyph rests on the baseline: with the
// baseline at y = 11, an "H" has its lowest row at y = 10 and descenders
// start at y = 11.
class Painter {
public:
	Painter();
	explicit Painter(FrameBuffer* target);

	// Also clips to the whole of the new target.
	void SetTarget(FrameBuffer* target);
	FrameBuffer* Target() const { return fTarget; }

	// Device pixels per unit, 1 or more; set it before the clipping.
	void SetScale(int32 scale);
	int32 Scale() const { return fScale; }

	// Where the view's (0, 0) falls in the framebuffer.
	void SetOrigin(BPoint origin) { fOrigin = origin; }
	BPoint Origin() const { return fOrigin; }

	// In framebuffer coordinates (units); always also limited to the
	// framebuffer.
	void SetClipping(const ClipRegion& region);
	void ClipToFrameBuffer();
	// In device pixels.
	const ClipRegion& Clipping() const { return fClip; }

	void SetHighColor(rgb_color color) { fHigh = color; }
	rgb_color HighColor() const { return fHigh; }
	void SetLowColor(rgb_color color) { fLow = color; }
	rgb_color LowColor() const { return fLow; }
	void SetDrawingMode(drawing_mode mode) { fMode = mode; }
	drawing_mode DrawingMode() const { return fMode; }
	// Text is drawn in a face of the FontEngine's at a size in units.
	void SetFont(int32 faceID, float size)
	{
		fFaceID = faceID;
		fFontSize = size;
	}
	int32 FaceID() const { return fFaceID; }
	float FontSize() const { return fFontSize; }
	// Only 1-pixel pens are drawn; the size is kept for callers.
	void SetPenSize(float size) { fPenSize = size; }
	float PenSize() const { return fPenSize; }

	void FillRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, const pattern& p = B_SOLID_HIGH);
	// Both end points included.
	void StrokeLine(BPoint from, BPoint to, const pattern& p = B_SOLID_HIGH);
	void InvertRect(BRect rect);

	// Nearest-pixel scaling from source (bitmap coordinates) to dest
	// (view coordinates).
	void DrawBitmap(const BitmapSource& bitmap, BRect source, BRect dest);
	void DrawBitmap(const BitmapSource& bitmap, BPoint where);

	// UTF-8 text, length in bytes (stops at a NUL; -1 for all), its
	// baseline starting at baseline. Returns how far the pen moves:
	// the font's StringWidth of the same text.
	float DrawString(const char* text, int32 length, BPoint baseline);

private:
	IntRect _ToDevice(const IntRect& rect) const;
	void _StrokeSlanted(int32 x0, int32 y0, int32 x1, int32 y1,
		const pattern& p);
	void _FillPixels(const IntRect& rect, const pattern& p);
	void _FillClipped(IntRect rect, const pattern& p);
	void _ApplyPattern(uint32* pixel, int32 x, int32 y, const pattern& p) const;
	void _DrawGlyph(const Glyph& glyph, int32 left, int32 top, uint32 color,
		uint32 alpha);
	void _DrawColourGlyph(const Glyph& glyph, int32 left, int32 top,
		uint32 alpha);

	FrameBuffer* fTarget;
	BPoint fOrigin;
	ClipRegion fClip;
	rgb_color fHigh;
	rgb_color fLow;
	drawing_mode fMode;
	int32 fFaceID;
	float fFontSize;
	float fPenSize;
	int32 fScale;
};

#endif
