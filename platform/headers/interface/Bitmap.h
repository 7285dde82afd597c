#ifndef _BITMAP_H
#define _BITMAP_H

#include <Archivable.h>
#include <GraphicsDefs.h>
#include <Rect.h>

// Bitmap creation flags.
enum {
	B_BITMAP_CLEAR_TO_WHITE = 0x00000001,
	B_BITMAP_ACCEPTS_VIEWS = 0x00000002,
	B_BITMAP_IS_AREA = 0x00000004,
	B_BITMAP_IS_LOCKED = 0x00000008 | B_BITMAP_IS_AREA,
	B_BITMAP_IS_CONTIGUOUS = 0x00000010 | B_BITMAP_IS_LOCKED,
	B_BITMAP_IS_OFFSCREEN = 0x00000020,
	B_BITMAP_WILL_OVERLAY = 0x00000040 | B_BITMAP_IS_OFFSCREEN,
	B_BITMAP_RESERVE_OVERLAY_CHANNEL = 0x00000080,
	B_BITMAP_NO_SERVER_LINK = 0x00000100,
};

#define B_ANY_BYTES_PER_ROW (-1)

namespace BPrivate {
class BitmapPrivate;
struct BitmapDetailRef;
}

// An image in memory, its pixels in one block of rows, top row first.
//
// Size: the bitmap has floor(Width() + 1) x floor(Height() + 1) pixels of the
// bounds given, so fractional bounds round down (BRect(0, 0, 16.3, 16.3) makes
// 17 x 17). Bounds() reports that whole-pixel size with its left top at
// (0, 0). Bounds that make no pixel (BRect(0, 0, -1, -1)) fail InitCheck with
// B_BAD_VALUE; a failed bitmap has NULL Bits() and BitsLength() 0.
//
// Rows: BytesPerRow() is the row's pixel bytes padded up to a multiple of 4
// (B_CMAP8: one byte per pixel, so a 16-pixel row is 16 bytes, a 17-pixel
// row 20; B_RGB32 and B_RGBA32: four bytes per pixel, B, G, R, A in memory).
// A new bitmap is all zero bytes (B_BITMAP_CLEAR_TO_WHITE: all white).
//
// Supported colour spaces: B_CMAP8, B_RGB32, B_RGBA32 (and B_GRAY8).
//
// Archive: "_frame" (BRect), "_cspace" (int32), "_bmflags" (int32),
// "_rowbytes" (int32) and the pixels as "_data" (B_RAW_TYPE). An archive
// whose data is shorter than the bitmap leaves the rest zero.
class BBitmap : public BArchivable {
public:
	BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
		int32 bytesPerRow = B_ANY_BYTES_PER_ROW);
	BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(const BBitmap& source, uint32 flags);
	BBitmap(const BBitmap& source);
	BBitmap(const BBitmap* source, bool acceptsViews = false,
		bool needsContiguous = false);
	BBitmap(BMessage* data);
	virtual ~BBitmap();

	static BArchivable* Instantiate(BMessage* data);
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	BBitmap& operator=(const BBitmap& source);

	status_t InitCheck() const;
	bool IsValid() const;

	uint32 Flags() const;
	BRect Bounds() const;
	color_space ColorSpace() const;
	void* Bits() const;
	int32 BitsLength() const;
	int32 BytesPerRow() const;

	// Copies length bytes of data into the bitmap, starting offset bytes
	// into Bits(), and never past BitsLength(). When colorSpace is the
	// bitmap's own, the bytes are copied as they are (rows as BytesPerRow()
	// lays them out; a 16-pixel B_CMAP8 row has no padding). Otherwise data
	// is read as rows of whole pixels in colorSpace, each row the width of
	// the bitmap (padded to 4 bytes), and converted: into B_CMAP8 through the
	// colour map, a pixel with alpha below 128 (B_RGBA32) or the colour
	// B_TRANSPARENT_32_BIT (B_RGB32) becoming B_TRANSPARENT_MAGIC_CMAP8.
	void SetBits(const void* data, int32 length, int32 offset,
		color_space colorSpace);

	// Like SetBits with conversion, the source rows bytesPerRow bytes apart
	// (B_ANY_BYTES_PER_ROW: the width of the bitmap in colorSpace, padded to
	// 4 bytes); offset is in bytes into Bits(). B_BAD_VALUE for a colour
	// space that cannot be converted or bad arguments.
	status_t ImportBits(const void* data, int32 length, int32 bytesPerRow,
		int32 offset, color_space colorSpace);
	// Copies the other bitmap's pixels from its top left, converting,
	// as far as both bitmaps reach.
	status_t ImportBits(const BBitmap* bitmap);
	status_t ImportBits(const BBitmap* bitmap, BPoint from, BPoint to,
		int32 width, int32 height);

private:
	friend class BPrivate::BitmapPrivate;

	void _Init(BRect bounds, uint32 flags, color_space colorSpace,
		int32 bytesPerRow);
	void _Free();

	uint8* fBits;
	int32 fBitsLength;
	int32 fBytesPerRow;
	int32 fWidth;
	int32 fHeight;
	color_space fColorSpace;
	uint32 fFlags;
	status_t fInitStatus;
	// The platform's larger image of the same picture, for HiDPI screens;
	// dropped whenever the pixels are written through the bitmap's calls.
	BPrivate::BitmapDetailRef* fDetail;
};

#endif
