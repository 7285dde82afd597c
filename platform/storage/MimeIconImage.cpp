#include "storage/MimeIconImage.h"

#include "render/ColorMap.h"

#include <Bitmap.h>

#include <png.h>

#include <cstring>
#include <sys/stat.h>

namespace BPrivate {

namespace {

const int32 kMaxSide = 1024;
const off_t kMaxFileSize = 8 * 1024 * 1024;

// Averages the source pixels that fall onto target pixel (x, y), weighting
// colours by alpha so that transparent pixels do not darken the edges.
void
AveragePixel(const uint8* rgba, int32 width, int32 height, int32 size,
	int32 x, int32 y, uint8* out)
{
	int32 x0 = (int32)((int64)x * width / size);
	int32 x1 = (int32)((int64)(x + 1) * width / size);
	int32 y0 = (int32)((int64)y * height / size);
	int32 y1 = (int32)((int64)(y + 1) * height / size);
	if (x1 <= x0)
		x1 = x0 + 1;
	if (y1 <= y0)
		y1 = y0 + 1;

	uint64 red = 0, green = 0, blue = 0, alpha = 0, count = 0;
	for (int32 sy = y0; sy < y1 && sy < height; sy++) {
		for (int32 sx = x0; sx < x1 && sx < width; sx++) {
			const uint8* p = rgba + ((int64)sy * width + sx) * 4;
			red += (uint64)p[0] * p[3];
			green += (uint64)p[1] * p[3];
			blue += (uint64)p[2] * p[3];
			alpha += p[3];
			count++;
		}
	}
	if (count == 0 || alpha == 0) {
		memset(out, 0, 4);
		return;
	}
	out[0] = (uint8)(red / alpha);
	out[1] = (uint8)(green / alpha);
	out[2] = (uint8)(blue / alpha);
	out[3] = (uint8)(alpha / count);
}

} // namespace


status_t
packed_icon_pixels(const BBitmap* icon, int32 size, std::vector<uint8>* pixels)
{
	if (icon == NULL || icon->InitCheck() != B_OK
		|| icon->Bounds() != BRect(0, 0, size - 1, size - 1))
		return B_BAD_VALUE;
	BBitmap indexed(BRect(0, 0, size - 1, size - 1), B_CMAP8);
	status_t status = indexed.ImportBits(icon);
	if (status != B_OK)
		return status;
	pixels->resize((size_t)size * size);
	const uint8* bits = (const uint8*)indexed.Bits();
	for (int32 y = 0; y < size; y++) {
		memcpy(pixels->data() + (size_t)y * size,
			bits + (size_t)y * indexed.BytesPerRow(), size);
	}
	return B_OK;
}


void
rgba_to_icon(const uint8* rgba, int32 width, int32 height, int32 size,
	std::vector<uint8>* pixels)
{
	pixels->assign((size_t)size * size, B_TRANSPARENT_MAGIC_CMAP8);
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			uint8 p[4];
			AveragePixel(rgba, width, height, size, x, y, p);
			if (p[3] < 128)
				continue;
			(*pixels)[(size_t)y * size + x] = color_index_for(p[0], p[1], p[2]);
		}
	}
}


status_t
read_png_icon(const char* path, int32 size, std::vector<uint8>* pixels)
{
	if (path == NULL || size <= 0 || size > kMaxSide)
		return B_BAD_VALUE;
	struct stat st;
	if (stat(path, &st) != 0)
		return B_ENTRY_NOT_FOUND;
	if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
		return B_BAD_DATA;

	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path)) {
		png_image_free(&image);
		return B_BAD_DATA;
	}
	if (image.width == 0 || image.height == 0 || image.width > (png_uint_32)kMaxSide
		|| image.height > (png_uint_32)kMaxSide) {
		png_image_free(&image);
		return B_BAD_DATA;
	}
	image.format = PNG_FORMAT_RGBA;
	std::vector<uint8> rgba(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, NULL, rgba.data(), 0, NULL)) {
		png_image_free(&image);
		return B_BAD_DATA;
	}
	rgba_to_icon(rgba.data(), image.width, image.height, size, pixels);
	png_image_free(&image);
	return B_OK;
}

} // namespace BPrivate
