/*
 * Loads PNG and SVG files as square RGBA pixels and converts pixels to B_CMAP8 icons.
 * read_icon_rgba picks the path by file name: an SVG is rendered directly at the wanted size,
 * anything else is decoded as PNG and resampled only if its sides differ. RGBA here is not
 * premultiplied, so cairo's output is converted back before it is returned. rgba_to_icon and
 * packed_icon_pixels both produce rows without padding. Apart from this, one process-wide hook can
 * be called for a bitmap with its type and size.
 */
#include "storage/MimeIconImage.h"

#include "render/ColorMap.h"
#include "storage/StorageUtils.h"

#include <Bitmap.h>

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <png.h>

#include <cstring>
#include <sys/stat.h>

namespace BPrivate {

namespace {

icon_detail_hook sIconDetailHook = NULL;

} // namespace


void
set_icon_detail_hook(icon_detail_hook hook)
{
	// NULL is accepted and turns attach_type_icon_detail into a no-op.
	sIconDetailHook = hook;
}


void
attach_type_icon_detail(BBitmap* bitmap, const char* type, int32 size)
{
	if (sIconDetailHook != NULL)
		sIconDetailHook(bitmap, type, size);
}


namespace {

// Bounds both the requested size and a PNG's sides, so one RGBA buffer takes at most 1024 x 1024 x
// 4 bytes, 4 MiB.
const int32 kMaxSide = 1024;
const off_t kMaxFileSize = 8 * 1024 * 1024;

// Averages the source pixels that fall onto target pixel (x, y), weighting
// colours by alpha so that transparent pixels do not darken the edges.
void
average_pixel(const uint8* rgba, int32 width, int32 height, int32 size, int32 x,
	int32 y, uint8* out)
{
	// The source span is half open. From width 48 to size 32, target columns 0, 1 and 2 take
	// source columns 0, 1 to 2, and 3. The 64-bit product keeps the multiplication from
	// overflowing.
	int32 x0 = (int32)((int64)x * width / size);
	int32 x1 = (int32)((int64)(x + 1) * width / size);
	int32 y0 = (int32)((int64)y * height / size);
	int32 y1 = (int32)((int64)(y + 1) * height / size);
	// When enlarging, a span can be empty: from 16 to 32, column 0 gives 0 to 0. It is widened to
	// one pixel so that there is something to sample.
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
	// Wholly transparent areas have no colour to recover, and dividing by their alpha sum would be
	// a division by zero.
	if (count == 0 || alpha == 0) {
		memset(out, 0, 4);
		return;
	}
	// Colours are divided by the alpha sum but alpha by the pixel count: an opaque red pixel
	// beside a transparent one gives red 255 with alpha 127.
	out[0] = (uint8)(red / alpha);
	out[1] = (uint8)(green / alpha);
	out[2] = (uint8)(blue / alpha);
	out[3] = (uint8)(alpha / count);
}

bool
ends_with(const char* text, const char* suffix)
{
	size_t length = strlen(text);
	size_t suffixLength = strlen(suffix);
	return length >= suffixLength
		&& strcasecmp(text + length - suffixLength, suffix) == 0;
}

// A regular file within the size bound.
status_t
check_file(const char* path)
{
	struct stat st;
	if (stat(path, &st) != 0)
		return B_ENTRY_NOT_FOUND;
	if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileSize)
		return B_BAD_DATA;
	return B_OK;
}

// Cairo keeps premultiplied native-endian 0xAARRGGBB words.
void
unpremultiply_surface(cairo_surface_t* surface, int32 size,
	std::vector<uint8>* rgba)
{
	// Cairo requires a flush before its pixels are read directly.
	cairo_surface_flush(surface);
	const uint8* data = cairo_image_surface_get_data(surface);
	int stride = cairo_image_surface_get_stride(surface);
	rgba->assign((size_t)size * size * 4, 0);
	for (int32 y = 0; y < size; y++) {
		const uint32* row = (const uint32*)(data + (size_t)y * stride);
		for (int32 x = 0; x < size; x++) {
			uint32 pixel = row[x];
			uint32 alpha = pixel >> 24;
			// The buffer is already zeroed, and alpha is the divisor below.
			if (alpha == 0)
				continue;
			uint8* out = rgba->data() + ((size_t)y * size + x) * 4;
			// Adding half of alpha rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64)
			// / 128 = 128.
			out[0] = (uint8)((((pixel >> 16) & 0xff) * 255 + alpha / 2)
				/ alpha);
			out[1] = (uint8)((((pixel >> 8) & 0xff) * 255 + alpha / 2) / alpha);
			out[2] = (uint8)(((pixel & 0xff) * 255 + alpha / 2) / alpha);
			out[3] = (uint8)alpha;
		}
	}
}

status_t
render_svg(const char* path, int32 size, std::vector<uint8>* rgba)
{
	std::string data;
	status_t status = read_regular_file(path, kMaxFileSize, &data);
	if (status != B_OK)
		return status;
	GError* error = NULL;
	RsvgHandle* handle = rsvg_handle_new_from_data((const guint8*)data.data(),
		data.size(), &error);
	if (handle == NULL) {
		g_clear_error(&error);
		return B_BAD_DATA;
	}
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
		size, size);
	cairo_t* cairo = cairo_create(surface);
	RsvgRectangle viewport = {0, 0, (double)size, (double)size};
	gboolean rendered = rsvg_handle_render_document(handle, cairo, &viewport,
		&error);
	cairo_destroy(cairo);
	// The surface status also catches a surface that could not be created. On failure rgba is left
	// untouched.
	if (rendered && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
		unpremultiply_surface(surface, size, rgba);
	else
		status = B_BAD_DATA;
	cairo_surface_destroy(surface);
	g_object_unref(handle);
	g_clear_error(&error);
	return status;
}

} // namespace


status_t
packed_icon_pixels(const BBitmap* icon, int32 size, std::vector<uint8>* pixels)
{
	// BRect edges are inclusive, so a 32 pixel icon has bounds 0 to 31.
	if (icon == NULL || icon->InitCheck() != B_OK
		|| icon->Bounds() != BRect(0, 0, size - 1, size - 1))
		return B_BAD_VALUE;
	BBitmap indexed(BRect(0, 0, size - 1, size - 1), B_CMAP8);
	status_t status = indexed.ImportBits(icon);
	if (status != B_OK)
		return status;
	pixels->resize((size_t)size * size);
	const uint8* bits = (const uint8*)indexed.Bits();
	// Bitmap rows may be padded to BytesPerRow, so they are copied one at a time.
	for (int32 y = 0; y < size; y++) {
		memcpy(pixels->data() + (size_t)y * size,
			bits + (size_t)y * indexed.BytesPerRow(), size);
	}
	return B_OK;
}


// Each axis is scaled on its own, so a picture that is not square is stretched. The source must
// not lie in scaled, which is overwritten first.
void
scale_rgba(const uint8* rgba, int32 width, int32 height, int32 size,
	std::vector<uint8>* scaled)
{
	scaled->assign((size_t)size * size * 4, 0);
	for (int32 y = 0; y < size; y++) {
		for (int32 x = 0; x < size; x++) {
			average_pixel(rgba, width, height, size, x, y,
				scaled->data() + ((size_t)y * size + x) * 4);
		}
	}
}


void
rgba_to_icon(const uint8* rgba, int32 width, int32 height, int32 size,
	std::vector<uint8>* pixels)
{
	std::vector<uint8> scaled;
	if (width != size || height != size) {
		scale_rgba(rgba, width, height, size, &scaled);
		rgba = scaled.data();
	}
	pixels->assign((size_t)size * size, B_TRANSPARENT_MAGIC_CMAP8);
	for (size_t i = 0; i < pixels->size(); i++) {
		const uint8* p = rgba + i * 4;
		// The colour map has no partial alpha: 127 stays transparent, 128 becomes a solid colour.
		if (p[3] < 128)
			continue;
		(*pixels)[i] = perceptual_color_index(p[0], p[1], p[2]);
	}
}


status_t
read_png_rgba(const char* path, int32* width, int32* height,
	std::vector<uint8>* rgba)
{
	status_t status = check_file(path);
	if (status != B_OK)
		return status;
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_file(&image, path)) {
		png_image_free(&image);
		return B_BAD_DATA;
	}
	// The header's dimensions are checked before they decide the size of the allocation.
	if (image.width == 0 || image.height == 0
		|| image.width > (png_uint_32)kMaxSide
		|| image.height > (png_uint_32)kMaxSide) {
		png_image_free(&image);
		return B_BAD_DATA;
	}
	// Must be set before PNG_IMAGE_SIZE, which depends on it; libpng then converts any PNG to
	// 8-bit RGBA.
	image.format = PNG_FORMAT_RGBA;
	rgba->resize(PNG_IMAGE_SIZE(image));
	if (!png_image_finish_read(&image, NULL, rgba->data(), 0, NULL)) {
		png_image_free(&image);
		return B_BAD_DATA;
	}
	*width = image.width;
	*height = image.height;
	png_image_free(&image);
	return B_OK;
}


status_t
read_icon_rgba(const char* path, int32 size, std::vector<uint8>* rgba)
{
	if (path == NULL || rgba == NULL || size <= 0 || size > kMaxSide)
		return B_BAD_VALUE;
	status_t status = check_file(path);
	if (status != B_OK)
		return status;
	if (ends_with(path, ".svg"))
		return render_svg(path, size, rgba);

	int32 width;
	int32 height;
	std::vector<uint8> source;
	status = read_png_rgba(path, &width, &height, &source);
	if (status != B_OK)
		return status;
	if (width == size && height == size)
		*rgba = std::move(source);
	else
		scale_rgba(source.data(), width, height, size, rgba);
	return B_OK;
}

} // namespace BPrivate
