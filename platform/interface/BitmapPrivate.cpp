/*
 * Keeps a sharper picture beside a small bitmap and picks it when painting at a higher scale.
 * attach_icon_detail fetches a large icon, make_bitmap_detail turns it into a shared immutable
 * image, and SetDetail hangs that on the bitmap if the sizes agree. SourceFor later chooses
 * between the two and converts the source rectangle. Icons from storage enter through a hook
 * installed at static initialization.
 */
#include "interface/BitmapPrivate.h"

#include "display/Desktop.h"
#include "storage/MimeDatabase.h"
#include "storage/MimeIconImage.h"
#include "support/MutexLocker.h"

#include <cstring>
#include <string>
#include <unordered_map>

namespace BPrivate {

std::shared_ptr<const BitmapDetail>
BitmapPrivate::Detail(const BBitmap* bitmap)
{
	if (bitmap == NULL || bitmap->fDetail == NULL)
		return NULL;
	return bitmap->fDetail->detail;
}


void
BitmapPrivate::SetDetail(BBitmap* bitmap,
	std::shared_ptr<const BitmapDetail> detail)
{
	if (bitmap == NULL)
		return;
	int32 width = bitmap->fWidth;
	int32 height = bitmap->fHeight;
	// Both directions must grow by the same whole factor. For a 16 x 16 bitmap 32 x 32 passes with
	// factor 2, while 32 x 48 gives 2 and 3 and is refused. SourceFor relies on this when it takes
	// its factor from the width alone.
	bool fits = detail && width > 0 && height > 0 && detail->width % width == 0
		&& detail->height % height == 0
		&& detail->width / width == detail->height / height
		&& detail->pixels.size() == (size_t)detail->width * detail->height;
	if (!fits) {
		delete bitmap->fDetail;
		bitmap->fDetail = NULL;
		return;
	}
	if (bitmap->fDetail == NULL)
		bitmap->fDetail = new BitmapDetailRef;
	bitmap->fDetail->detail = std::move(detail);
}


BitmapSource
BitmapPrivate::SourceFor(const BBitmap* bitmap, int32 scale, drawing_mode mode,
	BRect* source)
{
	BitmapSource own = BitmapSource::Of(bitmap);
	const BitmapDetail* detail = bitmap != NULL && bitmap->fDetail != NULL
		? bitmap->fDetail->detail.get()
		: NULL;
	if (detail == NULL || scale < 2 || (mode != B_OP_OVER && mode != B_OP_ALPHA)
		|| !source->IsValid())
		return own;
	int32 factor = detail->width / bitmap->fWidth;
	// Snapped to whole pixels first, then scaled with inclusive edges: with factor 2, pixels 4 to
	// 7 become 8 to 15.
	IntRect pixels = pixel_rect(*source);
	*source = BRect(pixels.left * factor, pixels.top * factor,
		(pixels.right + 1) * factor - 1, (pixels.bottom + 1) * factor - 1);
	BitmapSource larger;
	larger.bits = detail->pixels.data();
	larger.bytesPerRow = detail->width * 4;
	larger.space = B_RGBA32;
	larger.width = detail->width;
	larger.height = detail->height;
	return larger;
}


std::shared_ptr<const BitmapDetail>
make_bitmap_detail(int32 width, int32 height, const uint8* rgba)
{
	if (width <= 0 || height <= 0 || rgba == NULL)
		return NULL;
	// Every row of a big folder asks for the same few icons: one copy of
	// each picture, for as long as some bitmap shows it.
	static Mutex sLock;
	static std::unordered_map<std::string, std::weak_ptr<const BitmapDetail>>
		sShared GUARDED_BY(sLock);

	std::string key((const char*)rgba, (size_t)width * height * 4);
	// The same bytes could be a 2 x 8 or a 4 x 4 picture, so the width is part of the key; the
	// height follows from the length.
	key.append((const char*)&width, sizeof(width));
	MutexLocker guard(sLock);
	auto found = sShared.find(key);
	if (found != sShared.end()) {
		// The table holds weak references, so an entry may outlive its picture. In that case
		// lock() gives nothing and the entry is refilled below.
		if (std::shared_ptr<const BitmapDetail> shared = found->second.lock())
			return shared;
	}
	// Drops only entries whose picture is gone; the table may stay above 256 while more are in
	// use.
	if (sShared.size() > 256) {
		for (auto i = sShared.begin(); i != sShared.end();)
			i = i->second.expired() ? sShared.erase(i) : std::next(i);
	}

	auto detail = std::make_shared<BitmapDetail>();
	detail->width = width;
	detail->height = height;
	detail->pixels.resize((size_t)width * height);
	for (size_t i = 0; i < detail->pixels.size(); i++) {
		const uint8* p = rgba + i * 4;
		// Bytes 11, 22, 33, 44 (R, G, B, A, in hex) become the word 0x44112233.
		detail->pixels[i] = ((uint32)p[3] << 24) | ((uint32)p[0] << 16)
			| ((uint32)p[1] << 8) | p[2];
	}
	sShared[key] = detail;
	return detail;
}


void
attach_icon_detail(BBitmap* bitmap, const char* type, int32 size)
{
	int32 scale = Desktop::CurrentScale();
	if (bitmap == NULL || type == NULL || scale < 2)
		return;
	int32 detailSize = size * scale;
	std::vector<uint8> rgba;
	// make_bitmap_detail reads detailSize x detailSize x 4 bytes without knowing the buffer's
	// length, so the size is checked here.
	if (MimeDatabase::GetScaledIconRGBA(type, size, detailSize, &rgba) != B_OK
		|| rgba.size() != (size_t)detailSize * detailSize * 4)
		return;
	BitmapPrivate::SetDetail(bitmap,
		make_bitmap_detail(detailSize, detailSize, rgba.data()));
}


namespace {

// BMimeType::GetIcon (storage) hands its icons over through this.
struct Registrar {
	Registrar() { set_icon_detail_hook(&attach_icon_detail); }
} sRegistrar;

} // namespace

} // namespace BPrivate
