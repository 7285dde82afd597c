/*
 * Saves a framebuffer to a PNG file and loads one back through libpng. Both directions open the
 * file, make the libpng structures and declare their buffers before calling setjmp, because libpng
 * reports an error by jumping back there; the function then returns a status and the destructors
 * clean up. Reading has libpng convert the pixels and decode them straight into the rows of a
 * local image.
 */
#include "render/PNG.h"

#include "support/PosixErrors.h"

#include <Errors.h>

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// Limits each side only; FrameBuffer::SetSize also limits the total, so 16384 x 16384, four times
// what it allows, is still refused.
const uint32 kMaxReadSide = 16384;


struct FileCloser {
	void operator()(FILE* file) const
	{
		if (file != NULL)
			fclose(file);
	}
};
typedef std::unique_ptr<FILE, FileCloser> FilePointer;


// A failed stdio call's status; never B_OK, even if errno was not set.
status_t
failure_status()
{
	return errno != 0 ? BPrivate::status_from_errno() : B_ERROR;
}


// A libpng read or write structure with its info, destroyed with it. Made
// before the setjmp that catches libpng's errors, so that a longjmp leaves
// it whole.
class PngStruct {
public:
	enum Direction {
		kRead,
		kWrite
	};

	explicit PngStruct(Direction direction) :
		fDirection(direction),
		fPng(direction == kRead ? png_create_read_struct(PNG_LIBPNG_VER_STRING,
				 NULL, NULL, NULL)
								: png_create_write_struct(PNG_LIBPNG_VER_STRING,
									NULL, NULL, NULL)),
		fInfo(fPng != NULL ? png_create_info_struct(fPng) : NULL)
	{
	}

	~PngStruct()
	{
		if (fPng == NULL)
			return;
		if (fDirection == kRead)
			png_destroy_read_struct(&fPng, fInfo != NULL ? &fInfo : NULL, NULL);
		else
			png_destroy_write_struct(&fPng, fInfo != NULL ? &fInfo : NULL);
	}

	PngStruct(const PngStruct&) = delete;
	PngStruct& operator=(const PngStruct&) = delete;

	bool IsValid() const { return fInfo != NULL; }
	png_structp Png() const { return fPng; }
	png_infop Info() const { return fInfo; }

private:
	Direction fDirection;
	// Must stay declared before fInfo, whose initializer uses it: members are initialized in
	// declaration order.
	png_structp fPng;
	png_infop fInfo;
};


// Opens path for reading past its PNG signature.
status_t
open_png(const char* path, FilePointer* file)
{
	file->reset(fopen(path, "rb"));
	if (*file == NULL)
		return failure_status();
	png_byte signature[8];
	// These 8 bytes are now consumed, so ReadPNG has to tell libpng with png_set_sig_bytes. A
	// shorter file is bad data too.
	if (fread(signature, 1, 8, file->get()) != 8
		|| png_sig_cmp(signature, 0, 8) != 0)
		return B_BAD_DATA;
	return B_OK;
}


// Whatever the file holds becomes 8-bit B, G, R, A bytes: 0xAARRGGBB words.
void
request_bgra(png_structp png, png_infop info)
{
	int colorType = png_get_color_type(png, info);
	int depth = png_get_bit_depth(png, info);
	if (depth == 16)
		png_set_strip_16(png);
	if (colorType == PNG_COLOR_TYPE_PALETTE)
		png_set_palette_to_rgb(png);
	if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
		png_set_expand_gray_1_2_4_to_8(png);
	if (png_get_valid(png, info, PNG_INFO_tRNS))
		png_set_tRNS_to_alpha(png);
	if (colorType == PNG_COLOR_TYPE_GRAY
		|| colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
		png_set_gray_to_rgb(png);
	// Only files with neither an alpha channel nor a tRNS chunk get a fourth byte of 255; a
	// palette image with tRNS takes its alpha from that chunk.
	if ((colorType & PNG_COLOR_MASK_ALPHA) == 0
		&& !png_get_valid(png, info, PNG_INFO_tRNS))
		png_set_filler(png, 0xff, PNG_FILLER_AFTER);
	png_set_bgr(png);
	png_set_interlace_handling(png);
	// Comes after all the requests, so that png_get_rowbytes in ReadPNG reports the converted row
	// size.
	png_read_update_info(png, info);
}

} // namespace


status_t
WritePNG(const FrameBuffer& frameBuffer, const char* path)
{
	if (path == NULL || !frameBuffer.IsValid())
		return B_BAD_VALUE;
	FilePointer file(fopen(path, "wb"));
	if (!file)
		return failure_status();
	PngStruct writer(PngStruct::kWrite);
	if (!writer.IsValid())
		return B_NO_MEMORY;
	png_structp png = writer.Png();
	png_infop info = writer.Info();

	int32 width = frameBuffer.Width();
	int32 height = frameBuffer.Height();
	std::vector<png_byte> row((size_t)width * 3);
	if (setjmp(png_jmpbuf(png)))
		return B_IO_ERROR;
	png_init_io(png, file.get());
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
		PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	for (int32 y = 0; y < height; y++) {
		const uint32* pixels = frameBuffer.Row(y);
		for (int32 x = 0; x < width; x++) {
			// A pixel 0xff112233 is stored as the bytes 0x11, 0x22, 0x33.
			row[x * 3] = (pixels[x] >> 16) & 0xff;
			row[x * 3 + 1] = (pixels[x] >> 8) & 0xff;
			row[x * 3 + 2] = pixels[x] & 0xff;
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, info);
	// Forces out what stdio still buffers, so that a late write error is reported here; FileCloser
	// ignores the result of fclose.
	if (fflush(file.get()) != 0)
		return failure_status();
	return B_OK;
}


status_t
ReadPNG(const char* path, FrameBuffer* frameBuffer)
{
	if (path == NULL || frameBuffer == NULL)
		return B_BAD_VALUE;
	FilePointer file;
	status_t status = open_png(path, &file);
	if (status != B_OK)
		return status;
	PngStruct reader(PngStruct::kRead);
	if (!reader.IsValid())
		return B_NO_MEMORY;
	png_structp png = reader.Png();
	png_infop info = reader.Info();

	// Declared before setjmp, so that a longjmp leaves them valid.
	FrameBuffer image;
	std::vector<png_bytep> rows;
	if (setjmp(png_jmpbuf(png)))
		return B_BAD_DATA;
	png_init_io(png, file.get());
	png_set_sig_bytes(png, 8);
	png_set_user_limits(png, kMaxReadSide, kMaxReadSide);
	png_read_info(png, info);
	request_bgra(png, info);

	png_uint_32 width = png_get_image_width(png, info);
	png_uint_32 height = png_get_image_height(png, info);
	// The rows are decoded in place, so libpng's row size must be exactly 4 bytes a pixel. IsValid
	// is tested because SetSize accepts a zero side but leaves no pixels.
	if (png_get_rowbytes(png, info) != (size_t)width * 4
		|| image.SetSize(width, height) != B_OK || !image.IsValid())
		return B_BAD_DATA;
	rows.resize(height);
	for (png_uint_32 y = 0; y < height; y++)
		rows[y] = (png_bytep)image.Row(y);
	png_read_image(png, rows.data());
	// The caller's framebuffer is assigned only once the file has been read to its end, so a
	// decoding error leaves it unchanged.
	png_read_end(png, NULL);
	*frameBuffer = image;
	return B_OK;
}
