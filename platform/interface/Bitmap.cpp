/*
 * Keeps a block of pixels in one of four colour formats and copies or converts pixels into it.
 * Construction and assignment go through _Init, which either sets up a complete buffer or leaves
 * an error status with a NULL buffer and zero sizes; the other methods rely on that status.
 * Conversion reads a source pixel into a neutral form and writes it out in the target's format,
 * while equal formats are copied byte for byte. Methods that write into an existing buffer first
 * call SetDetail with NULL.
 */
#include <Bitmap.h>

#include <Message.h>
#include <TypeConstants.h>

#include "interface/BitmapPrivate.h"
#include "render/ColorMap.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Bitmaps beyond this many bytes are refused rather than attempted.
const int64 kMaxBitsLength = (int64)1 << 30;

// Returns 0 for a format not handled here, which callers take as a refusal.
int32
bytes_per_pixel(color_space space)
{
	switch (space) {
		case B_CMAP8:
		case B_GRAY8:
			return 1;
		case B_RGB32:
		case B_RGBA32:
			return 4;
		default:
			return 0;
	}
}

// Rounds a row up to a multiple of four bytes: 5 pixels of B_CMAP8 take 8 bytes. The sum is done
// in 64 bits, and 0 reports a row too long for an int32.
int32
padded_row_length(int32 width, color_space space)
{
	int64 bytes = (int64)width * bytes_per_pixel(space);
	bytes = (bytes + 3) & ~(int64)3;
	return bytes > INT32_MAX ? 0 : (int32)bytes;
}

// Whole pixels along one side of the bounds: floor(extent + 1), 0 for none.
int32
pixel_count(float low, float high)
{
	// Bounds include both edges, so 0 to 9 is 10 pixels, and 0 to 9.5 is still 10.
	double extent = std::floor((double)high - (double)low + 1.0);
	// Written as a negation so that a NaN also ends up as no pixels.
	if (!(extent >= 1.0))
		return 0;
	// Casting a larger double would be undefined; a side clamped to this size is then refused by
	// _Init as too large.
	if (extent > (double)INT32_MAX)
		return INT32_MAX;
	return (int32)extent;
}

// The whole pixel a coordinate falls on; false for none inside any bitmap
// (negative, huge or not a number), which no cast may be asked to take.
bool
pixel_index(float coordinate, int32* index)
{
	double whole = std::floor((double)coordinate);
	if (!(whole >= 0.0 && whole < (double)INT32_MAX))
		return false;
	*index = (int32)whole;
	return true;
}

// A pixel in a uniform form while it is converted.
struct Pixel {
	rgb_color color;
	// Kept apart from the colour because B_CMAP8 and B_RGB32 mark transparency with a reserved
	// value, not with alpha.
	bool transparent;
};

// The 32-bit formats lie in memory as blue, green, red and a fourth byte, hence the reversed
// indices.
Pixel
read_pixel(const uint8* source, color_space space)
{
	Pixel pixel;
	switch (space) {
		case B_CMAP8:
			pixel.color = BPrivate::color_for_index(source[0]);
			pixel.transparent = source[0] == B_TRANSPARENT_MAGIC_CMAP8;
			break;
		case B_GRAY8:
			pixel.color = make_color(source[0], source[0], source[0]);
			pixel.transparent = false;
			break;
		case B_RGB32:
			pixel.color = make_color(source[2], source[1], source[0]);
			// Only the three colour bytes are compared; the fourth has no say.
			pixel.transparent = source[2] == B_TRANSPARENT_32_BIT.red
				&& source[1] == B_TRANSPARENT_32_BIT.green
				&& source[0] == B_TRANSPARENT_32_BIT.blue;
			break;
		case B_RGBA32:
		default:
			pixel.color = make_color(source[2], source[1], source[0],
				source[3]);
			// B_CMAP8 and B_RGB32 cannot hold partial alpha, so it is cut at the middle: 127
			// becomes their transparent marker, 128 a plain colour.
			pixel.transparent = source[3] < 128;
			break;
	}
	return pixel;
}

void
write_pixel(uint8* target, color_space space, const Pixel& pixel)
{
	const rgb_color& c = pixel.color;
	switch (space) {
		case B_CMAP8:
			target[0] = pixel.transparent ? B_TRANSPARENT_MAGIC_CMAP8
										  : BPrivate::color_index_for(c);
			break;
		case B_GRAY8:
			// The weights add up to 256, so the shift brings white back to exactly 255. Grey has
			// no transparent value, and the flag is dropped.
			target[0] = (uint8)((c.red * 77 + c.green * 151 + c.blue * 28)
				>> 8);
			break;
		case B_RGB32:
			if (pixel.transparent) {
				target[0] = B_TRANSPARENT_32_BIT.blue;
				target[1] = B_TRANSPARENT_32_BIT.green;
				target[2] = B_TRANSPARENT_32_BIT.red;
				target[3] = B_TRANSPARENT_32_BIT.alpha;
				break;
			}
			target[0] = c.blue;
			target[1] = c.green;
			target[2] = c.red;
			target[3] = 255;
			break;
		case B_RGBA32:
		default:
			target[0] = c.blue;
			target[1] = c.green;
			target[2] = c.red;
			target[3] = pixel.transparent ? 0 : c.alpha;
			break;
	}
}

} // namespace


BBitmap::BBitmap(BRect bounds, uint32 flags, color_space colorSpace,
	int32 bytesPerRow)
{
	_Init(bounds, flags, colorSpace, bytesPerRow);
}


BBitmap::BBitmap(BRect bounds, color_space colorSpace, bool acceptsViews,
	bool needsContiguous)
{
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	_Init(bounds, flags, colorSpace, B_ANY_BYTES_PER_ROW);
}


// Taking over the source's row length makes both buffers the same size, so one memcpy copies
// everything, padding included. An invalid source reports an empty Bounds, and the copy becomes
// invalid too.
BBitmap::BBitmap(const BBitmap& source, uint32 flags)
{
	_Init(source.Bounds(), flags, source.fColorSpace, source.fBytesPerRow);
	if (fInitStatus == B_OK && source.fInitStatus == B_OK)
		std::memcpy(fBits, source.fBits, fBitsLength);
}


BBitmap::BBitmap(const BBitmap& source) :
	BBitmap(source, source.fFlags)
{
}


BBitmap::BBitmap(const BBitmap* source, bool acceptsViews, bool needsContiguous)
{
	if (source == NULL) {
		// An empty rectangle makes _Init fail, so a NULL source gives an invalid bitmap with
		// B_BAD_VALUE.
		_Init(BRect(), 0, B_CMAP8, B_ANY_BYTES_PER_ROW);
		return;
	}
	uint32 flags = (acceptsViews ? B_BITMAP_ACCEPTS_VIEWS : 0)
		| (needsContiguous ? B_BITMAP_IS_CONTIGUOUS : 0);
	_Init(source->Bounds(), flags, source->fColorSpace, source->fBytesPerRow);
	if (fInitStatus == B_OK && source->fInitStatus == B_OK)
		std::memcpy(fBits, source->fBits, fBitsLength);
}


// Rebuilds a bitmap from the fields Archive writes. The frame and colour space are required;
// flags, row length and pixels may be missing.
BBitmap::BBitmap(BMessage* data) :
	BArchivable(data)
{
	BRect frame;
	int32 space = B_NO_COLOR_SPACE;
	int32 flags = 0;
	int32 bytesPerRow = B_ANY_BYTES_PER_ROW;
	if (data == NULL || data->FindRect("_frame", &frame) != B_OK
		|| data->FindInt32("_cspace", &space) != B_OK) {
		_Init(BRect(), 0, B_NO_COLOR_SPACE, B_ANY_BYTES_PER_ROW);
		return;
	}
	data->FindInt32("_bmflags", &flags);
	if (data->FindInt32("_rowbytes", &bytesPerRow) != B_OK)
		bytesPerRow = B_ANY_BYTES_PER_ROW;
	_Init(frame, (uint32)flags, (color_space)space, bytesPerRow);
	// _Init can be run again here because its failures leave no buffer behind.
	if (fInitStatus != B_OK && bytesPerRow != B_ANY_BYTES_PER_ROW) {
		// A row length this bitmap cannot have: take the natural one, the
		// pixels then cannot be placed.
		_Init(frame, (uint32)flags, (color_space)space, B_ANY_BYTES_PER_ROW);
		return;
	}

	const void* bits = NULL;
	ssize_t length = 0;
	// Copies no more than the shorter of the two lengths; pixels the archive lacks keep the fill
	// from _Init.
	if (fInitStatus == B_OK
		&& data->FindData("_data", B_RAW_TYPE, &bits, &length) == B_OK
		&& bits != NULL && length > 0)
		std::memcpy(fBits, bits, length < fBitsLength ? length : fBitsLength);
}


BBitmap::~BBitmap()
{
	_Free();
}


BArchivable*
BBitmap::Instantiate(BMessage* data)
{
	if (!validate_instantiation(data, "BBitmap"))
		return NULL;
	// NULL means the object itself could not be allocated; a bitmap that is returned may still be
	// invalid, which InitCheck tells.
	return new (std::nothrow) BBitmap(data);
}


// Refuses an invalid bitmap with its own error. Otherwise each field is added only if the ones
// before it succeeded, and the first failure is returned.
status_t
BBitmap::Archive(BMessage* data, bool deep) const
{
	if (data == NULL)
		return B_BAD_VALUE;
	if (fInitStatus != B_OK)
		return fInitStatus;
	status_t status = BArchivable::Archive(data, deep);
	if (status == B_OK)
		status = data->AddRect("_frame", Bounds());
	if (status == B_OK)
		status = data->AddInt32("_cspace", (int32)fColorSpace);
	if (status == B_OK)
		status = data->AddInt32("_bmflags", (int32)fFlags);
	if (status == B_OK)
		status = data->AddInt32("_rowbytes", fBytesPerRow);
	if (status == B_OK)
		status = data->AddData("_data", B_RAW_TYPE, fBits, fBitsLength);
	return status;
}


BBitmap&
BBitmap::operator=(const BBitmap& source)
{
	// Without this test, self-assignment would free the very pixels it is about to copy.
	if (this == &source)
		return *this;
	// _Init overwrites the buffer pointer without deleting it, so the old buffer must go first.
	_Free();
	_Init(source.Bounds(), source.fFlags, source.fColorSpace,
		source.fBytesPerRow);
	if (fInitStatus == B_OK && source.fInitStatus == B_OK)
		std::memcpy(fBits, source.fBits, fBitsLength);
	return *this;
}


// Expects a bitmap that owns no buffer. The status starts as B_BAD_VALUE and turns B_OK only on
// the last line, so each early return leaves an invalid bitmap with zero sizes.
void
BBitmap::_Init(BRect bounds, uint32 flags, color_space colorSpace,
	int32 bytesPerRow)
{
	fBits = NULL;
	fBitsLength = 0;
	fBytesPerRow = 0;
	fWidth = 0;
	fHeight = 0;
	fColorSpace = colorSpace;
	fFlags = flags;
	fInitStatus = B_BAD_VALUE;
	fDetail = NULL;

	int32 width = pixel_count(bounds.left, bounds.right);
	int32 height = pixel_count(bounds.top, bounds.bottom);
	if (width == 0 || height == 0 || bytes_per_pixel(colorSpace) == 0)
		return;

	int32 minimumRow = padded_row_length(width, colorSpace);
	if (minimumRow == 0) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	int32 rowLength = minimumRow;
	// A requested row may be longer than needed but not shorter. For 5 pixels of B_CMAP8, whose
	// minimum is 8, a request of 6 fails and 10 is taken as it is.
	if (bytesPerRow != B_ANY_BYTES_PER_ROW) {
		if (bytesPerRow < minimumRow)
			return;
		rowLength = bytesPerRow;
	}

	// Multiplied in 64 bits so the limit sees the true size; anything within the limit also fits
	// the int32 length.
	int64 length = (int64)rowLength * height;
	if (length > kMaxBitsLength) {
		fInitStatus = B_NO_MEMORY;
		return;
	}
	fBits = new (std::nothrow) uint8[length];
	if (fBits == NULL) {
		fInitStatus = B_NO_MEMORY;
		return;
	}

	// Without the flag the buffer starts zeroed. White is a palette index in B_CMAP8 and all bits
	// set elsewhere, which also makes B_RGBA32 opaque.
	int fill = 0;
	if ((flags & B_BITMAP_CLEAR_TO_WHITE) != 0)
		fill = colorSpace == B_CMAP8 ? BPrivate::color_index_for(255, 255, 255)
									 : 0xff;
	std::memset(fBits, fill, length);

	fBitsLength = (int32)length;
	fBytesPerRow = rowLength;
	fWidth = width;
	fHeight = height;
	fInitStatus = B_OK;
}


// Leaves the status and dimensions as they were, so it must be followed by _Init or the end of the
// object.
void
BBitmap::_Free()
{
	delete[] fBits;
	fBits = NULL;
	fBitsLength = 0;
	delete fDetail;
	fDetail = NULL;
}


status_t
BBitmap::InitCheck() const
{
	return fInitStatus;
}


bool
BBitmap::IsValid() const
{
	return fInitStatus == B_OK;
}


uint32
BBitmap::Flags() const
{
	return fFlags;
}


// The origin is moved to zero: a bitmap made with (10, 10, 19, 19) reports (0, 0, 9, 9).
BRect
BBitmap::Bounds() const
{
	if (fInitStatus != B_OK)
		return BRect();
	return BRect(0, 0, fWidth - 1, fHeight - 1);
}


color_space
BBitmap::ColorSpace() const
{
	return fColorSpace;
}


// NULL for an invalid bitmap. Assigning to the bitmap frees this buffer, so an earlier pointer
// must not be kept across that.
void*
BBitmap::Bits() const
{
	return fBits;
}


int32
BBitmap::BitsLength() const
{
	return fBitsLength;
}


int32
BBitmap::BytesPerRow() const
{
	return fBytesPerRow;
}


// With equal formats this is a plain byte copy from offset, padding included, cut off at the end
// of the buffer. Other formats go through ImportBits, whose source rows are taken as padded to
// four bytes. Bad arguments are ignored silently.
void
BBitmap::SetBits(const void* data, int32 length, int32 offset,
	color_space colorSpace)
{
	if (fInitStatus != B_OK || data == NULL || length <= 0 || offset < 0
		|| offset >= fBitsLength)
		return;
	BPrivate::BitmapPrivate::SetDetail(this, NULL);

	if (colorSpace == fColorSpace) {
		int32 count = length < fBitsLength - offset ? length
													: fBitsLength - offset;
		std::memcpy(fBits + offset, data, count);
		return;
	}
	ImportBits(data, length, B_ANY_BYTES_PER_ROW, offset, colorSpace);
}


status_t
BBitmap::ImportBits(const void* data, int32 length, int32 bytesPerRow,
	int32 offset, color_space colorSpace)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	int32 sourcePixelSize = bytes_per_pixel(colorSpace);
	if (data == NULL || length < 0 || offset < 0 || offset >= fBitsLength
		|| sourcePixelSize == 0)
		return B_BAD_VALUE;
	BPrivate::BitmapPrivate::SetDetail(this, NULL);

	int32 sourceRow = bytesPerRow == B_ANY_BYTES_PER_ROW
		? padded_row_length(fWidth, colorSpace)
		: bytesPerRow;
	// Each source row must hold a full row of pixels. This also catches the 0 that
	// padded_row_length gives for an overlong row.
	if (sourceRow < (int64)fWidth * sourcePixelSize)
		return B_BAD_VALUE;

	// Source pixel i lands on target pixel first + i, row after row; the
	// copy ends at whichever side runs out first.
	int32 targetPixelSize = bytes_per_pixel(fColorSpace);
	// Turns the byte offset into a pixel number. In a B_RGB32 bitmap 10 pixels wide with 40-byte
	// rows, offset 48 is row 1, column 2, so first is 12.
	int64 first = (int64)(offset / fBytesPerRow) * fWidth
		+ (offset % fBytesPerRow) / targetPixelSize;
	int64 total = (int64)fWidth * fHeight;
	const uint8* source = (const uint8*)data;

	// Whole rows of the same colour space: copy row by row.
	if (colorSpace == fColorSpace && first == 0) {
		// Leaves out the padding, so the target's padding bytes stay untouched.
		int32 rowBytes = fWidth * targetPixelSize;
		for (int32 y = 0; y < fHeight; y++) {
			int64 start = (int64)y * sourceRow;
			if (start >= length)
				break;
			int64 count = length - start < rowBytes ? length - start : rowBytes;
			// Trims a cut-off row to whole pixels: 50 bytes of 40-byte B_RGB32 rows give one full
			// row, then 8 of the remaining 10 bytes.
			count -= count % targetPixelSize;
			memcpy(fBits + (int64)y * fBytesPerRow, source + start, count);
			if (count < rowBytes)
				break;
		}
		return B_OK;
	}
	for (int64 i = 0; first + i < total; i++) {
		// Source and target positions wrap separately, each skipping its own padding. With first
		// at 12 and a width of 10, source pixel 8 of row 0 lands at the start of target row 2.
		int64 sourceOffset = (i / fWidth) * sourceRow
			+ (i % fWidth) * sourcePixelSize;
		if (sourceOffset + sourcePixelSize > length)
			break;
		int64 target = first + i;
		uint8* pixel = fBits + (target / fWidth) * fBytesPerRow
			+ (target % fWidth) * targetPixelSize;
		if (colorSpace == fColorSpace)
			std::memcpy(pixel, source + sourceOffset, targetPixelSize);
		else
			write_pixel(pixel, fColorSpace,
				read_pixel(source + sourceOffset, colorSpace));
	}
	return B_OK;
}


status_t
BBitmap::ImportBits(const BBitmap* bitmap)
{
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return B_BAD_VALUE;
	// Only the area common to both is copied. If this bitmap is invalid its size is 0, and the
	// call below reports B_NO_INIT.
	int32 width = fWidth < bitmap->fWidth ? fWidth : bitmap->fWidth;
	int32 height = fHeight < bitmap->fHeight ? fHeight : bitmap->fHeight;
	return ImportBits(bitmap, B_ORIGIN, B_ORIGIN, width, height);
}


// Copies a rectangle, clipped to both bitmaps without an error: asking for 100 columns from x = 95
// of a 100 pixel wide source copies 5. A start beyond an edge copies nothing and still returns
// B_OK.
status_t
BBitmap::ImportBits(const BBitmap* bitmap, BPoint from, BPoint to, int32 width,
	int32 height)
{
	if (fInitStatus != B_OK)
		return B_NO_INIT;
	if (bitmap == NULL || bitmap->InitCheck() != B_OK || width < 0
		|| height < 0)
		return B_BAD_VALUE;

	int32 fromX, fromY, toX, toY;
	if (!pixel_index(from.x, &fromX) || !pixel_index(from.y, &fromY)
		|| !pixel_index(to.x, &toX) || !pixel_index(to.y, &toY))
		return B_BAD_VALUE;
	BPrivate::BitmapPrivate::SetDetail(this, NULL);

	int32 sourcePixelSize = bytes_per_pixel(bitmap->fColorSpace);
	int32 targetPixelSize = bytes_per_pixel(fColorSpace);
	for (int32 y = 0; y < height; y++) {
		// Leaving at the first row outside also keeps these sums from overflowing when a start or
		// height is huge.
		if (fromY + y >= bitmap->fHeight || toY + y >= fHeight)
			break;
		const uint8* sourceRow = bitmap->fBits
			+ (int64)(fromY + y) * bitmap->fBytesPerRow;
		uint8* targetRow = fBits + (int64)(toY + y) * fBytesPerRow;
		for (int32 x = 0; x < width; x++) {
			if (fromX + x >= bitmap->fWidth || toX + x >= fWidth)
				break;
			const uint8* source = sourceRow
				+ (int64)(fromX + x) * sourcePixelSize;
			uint8* target = targetRow + (int64)(toX + x) * targetPixelSize;
			// A straight copy keeps every byte, partial alpha included, which a trip through Pixel
			// would not.
			if (bitmap->fColorSpace == fColorSpace)
				std::memcpy(target, source, targetPixelSize);
			else
				write_pixel(target, fColorSpace,
					read_pixel(source, bitmap->fColorSpace));
		}
	}
	return B_OK;
}
