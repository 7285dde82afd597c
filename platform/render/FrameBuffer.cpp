/*
 * Holds a rectangle of pixels, either allocated here or borrowed from the caller, and gives
 * bounds-checked access to single pixels. The sizing constructors and the copy go through SetSize
 * or SetTo, which empty the object before checking their arguments, so a refused call leaves NULL
 * bits and zero sizes. The other methods rely on that state: an empty surface has no rows to loop
 * over.
 */
#include "render/FrameBuffer.h"

#include <algorithm>
#include <cstring>

namespace {

// Large enough for any screen; a window asking for more gets an error, not
// gigabytes of memory.
const int32 kMaxSide = 32768;
// The side limit alone would let 32768 x 32768 through, 16 times this many pixels.
const int64 kMaxPixels = 64 * 1024 * 1024;

} // namespace


FrameBuffer::FrameBuffer() :
	fBits(NULL),
	fWidth(0),
	fHeight(0),
	fBytesPerRow(0)
{
}


FrameBuffer::FrameBuffer(int32 width, int32 height) :
	FrameBuffer()
{
	SetSize(width, height);
}


FrameBuffer::FrameBuffer(uint32* bits, int32 width, int32 height,
	int32 bytesPerRow) :
	FrameBuffer()
{
	SetTo(bits, width, height, bytesPerRow);
}


FrameBuffer::FrameBuffer(const FrameBuffer& other) :
	FrameBuffer()
{
	*this = other;
}


FrameBuffer&
FrameBuffer::operator=(const FrameBuffer& other)
{
	// SetSize below drops the old pixels, so copying an object to itself would lose them.
	if (this == &other)
		return *this;
	// A copy always owns its pixels, tightly packed.
	if (SetSize(other.fWidth, other.fHeight) != B_OK || fBits == NULL)
		return *this;
	// Row by row, since a wrapped source may have padding after each row while the copy has none.
	for (int32 y = 0; y < fHeight; y++)
		memcpy(Row(y), other.Row(y), fWidth * 4);
	return *this;
}


FrameBuffer::~FrameBuffer()
{
}


status_t
FrameBuffer::SetSize(int32 width, int32 height)
{
	fOwned.reset();
	fBits = NULL;
	fWidth = fHeight = fBytesPerRow = 0;
	if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide
		|| (int64)width * height > kMaxPixels)
		return B_BAD_VALUE;
	if (width == 0 || height == 0)
		return B_OK;
	size_t count = (size_t)width * height;
	fOwned.reset(new (std::nothrow) uint32[count]);
	if (!fOwned)
		return B_NO_MEMORY;
	std::fill_n(fOwned.get(), count, 0xffffffffu);
	fBits = fOwned.get();
	fWidth = width;
	fHeight = height;
	fBytesPerRow = width * 4;
	return B_OK;
}


void
FrameBuffer::SetTo(uint32* bits, int32 width, int32 height, int32 bytesPerRow)
{
	fOwned.reset();
	fBits = NULL;
	fWidth = fHeight = fBytesPerRow = 0;
	if (bits == NULL || width <= 0 || height <= 0 || bytesPerRow < width * 4)
		return;
	fBits = bits;
	fWidth = width;
	fHeight = height;
	fBytesPerRow = bytesPerRow;
}


BRect
FrameBuffer::Bounds() const
{
	// An empty surface gives (0, 0, -1, -1), which is not a valid BRect.
	return BRect(0, 0, fWidth - 1, fHeight - 1);
}


uint32
FrameBuffer::PixelAt(int32 x, int32 y) const
{
	if (fBits == NULL || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return 0;
	return Row(y)[x];
}


rgb_color
FrameBuffer::ColorAt(int32 x, int32 y) const
{
	return UnpackColor(PixelAt(x, y));
}


void
FrameBuffer::SetPixel(int32 x, int32 y, uint32 pixel)
{
	if (fBits == NULL || x < 0 || y < 0 || x >= fWidth || y >= fHeight)
		return;
	Row(y)[x] = pixel;
}


void
FrameBuffer::Clear(rgb_color color)
{
	uint32 pixel = PackOpaque(color);
	for (int32 y = 0; y < fHeight; y++)
		std::fill_n(Row(y), fWidth, pixel);
}


rgb_color
FrameBuffer::UnpackColor(uint32 pixel)
{
	return make_color((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff,
		pixel >> 24);
}
