#ifndef _RENDER_FRAME_BUFFER_H
#define _RENDER_FRAME_BUFFER_H

#include <GraphicsDefs.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <memory>

// A 32-bit pixel surface, the layout of B_RGB32: each pixel is one uint32
// holding 0xAARRGGBB, so that in memory (little-endian) its bytes are
// B, G, R, A. Window framebuffers are opaque: everything the Painter writes
// has alpha 255. Rows are BytesPerRow() bytes apart (at least Width() * 4).
//
// A framebuffer either owns its pixels or wraps memory it is given (a shared
// memory segment of a display backend, say); a wrapped one never frees it.
class FrameBuffer {
public:
	FrameBuffer();
	// Owns width x height pixels, all white.
	FrameBuffer(int32 width, int32 height);
	// Wraps bits; bytesPerRow must be at least width * 4.
	FrameBuffer(uint32* bits, int32 width, int32 height, int32 bytesPerRow);
	FrameBuffer(const FrameBuffer& other);
	FrameBuffer& operator=(const FrameBuffer& other);
	~FrameBuffer();

	// Owns a new surface of that size, all white; the old contents
	// are dropped. Negative sizes, sides over 32768 pixels or more
	// than 64 Mi pixels in all give B_BAD_VALUE and leave an empty
	// framebuffer.
	status_t SetSize(int32 width, int32 height);
	void SetTo(uint32* bits, int32 width, int32 height, int32 bytesPerRow);

	bool IsValid() const { return fBits != NULL; }
	int32 Width() const { return fWidth; }
	int32 Height() const { return fHeight; }
	int32 BytesPerRow() const { return fBytesPerRow; }
	// (0, 0, Width() - 1, Height() - 1).
	BRect Bounds() const;

	uint32* Bits() { return fBits; }
	const uint32* Bits() const { return fBits; }
	uint32* Row(int32 y) { return (uint32*)((uint8*)fBits + y * fBytesPerRow); }
	const uint32* Row(int32 y) const
	{
		return (const uint32*)((const uint8*)fBits + y * fBytesPerRow);
	}

	// Outside the surface PixelAt gives 0 and SetPixel does nothing.
	uint32 PixelAt(int32 x, int32 y) const;
	rgb_color ColorAt(int32 x, int32 y) const;
	void SetPixel(int32 x, int32 y, uint32 pixel);
	void Clear(rgb_color color);

	static uint32 PackColor(rgb_color color)
	{
		return ((uint32)color.alpha << 24) | ((uint32)color.red << 16)
			| ((uint32)color.green << 8) | color.blue;
	}
	// The same, alpha forced to 255, as the Painter writes it.
	static uint32 PackOpaque(rgb_color color)
	{
		return 0xff000000 | ((uint32)color.red << 16)
			| ((uint32)color.green << 8) | color.blue;
	}
	static rgb_color UnpackColor(uint32 pixel);

private:
	std::unique_ptr<uint32[]> fOwned;
	uint32* fBits;
	int32 fWidth;
	int32 fHeight;
	int32 fBytesPerRow;
};

#endif
