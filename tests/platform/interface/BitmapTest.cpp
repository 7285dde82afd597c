/*
 * Checks how a BBitmap turns bounds into whole pixels and padded rows, how pixels get into it, and
 * how copies and archives carry them on. Two tables drive the sizes and the SetBits() ranges;
 * single tests cover null data, failed bitmaps, colour conversion, copying, assignment and
 * archiving. Results are mostly read straight from Bits(), so the expected positions depend on the
 * row layout: in B_CMAP8 a pixel is one byte and a row is padded to a multiple of 4. A new bitmap
 * is all zeros, which is how untouched bytes are recognised.
 */
#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include "render/ColorMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>
#include "CaseName.h"

namespace {

// For a status other than B_OK the last three fields are not looked at.
struct SizeCase {
	BRect bounds;
	color_space space;
	status_t status;
	int32 width;
	int32 height;
	int32 bytesPerRow;
};

class BitmapSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(BitmapSizeTest, MakesWholePixelsOrFails)
{
	const SizeCase& c = GetParam();
	BBitmap bitmap(c.bounds, c.space);
	ASSERT_EQ(bitmap.InitCheck(), c.status);
	if (c.status != B_OK) {
		// A failed bitmap can still be asked about itself: it has no pixels, no length and invalid
		// bounds.
		EXPECT_EQ(bitmap.Bits(), nullptr);
		EXPECT_EQ(bitmap.BitsLength(), 0);
		EXPECT_FALSE(bitmap.Bounds().IsValid());
		return;
	}
	// The bounds move to the origin: (10, 20, 25, 35) becomes (0, 0, 15, 15).
	EXPECT_EQ(bitmap.Bounds(), BRect(0, 0, c.width - 1, c.height - 1));
	EXPECT_EQ(bitmap.BytesPerRow(), c.bytesPerRow);
	EXPECT_EQ(bitmap.BitsLength(), c.bytesPerRow * c.height);
	ASSERT_NE(bitmap.Bits(), nullptr);
	// BitsLength() counts whole rows, so the padding has to be zero as well.
	std::vector<uint8> zeros(bitmap.BitsLength(), 0);
	EXPECT_EQ(std::memcmp(bitmap.Bits(), zeros.data(), zeros.size()), 0);
}

// A side is its length rounded down, plus 1: 16.3205 gives 17 pixels, and 17 bytes are padded to
// 20. A negative length, even -0.5, is a bad value, as is B_RGB16 here with good bounds. The last
// case has valid bounds but would need about 4e18 bytes, so it fails for memory instead.
INSTANTIATE_TEST_SUITE_P(Bounds, BitmapSizeTest,
	testing::Values(SizeCase{BRect(0, 0, 15, 15), B_CMAP8, B_OK, 16, 16, 16},
		SizeCase{BRect(0, 0, 31, 31), B_CMAP8, B_OK, 32, 32, 32},
		SizeCase{BRect(10, 20, 25, 35), B_CMAP8, B_OK, 16, 16, 16},
		// A non-square icon attribute: sqrt(300) - 1 = 16.32, rounded down.
		SizeCase{BRect(0, 0, 16.3205f, 16.3205f), B_CMAP8, B_OK, 17, 17, 20},
		SizeCase{BRect(0, 0, 0, 0), B_CMAP8, B_OK, 1, 1, 4},
		SizeCase{BRect(0, 0, 2, 1), B_RGB32, B_OK, 3, 2, 12},
		SizeCase{BRect(0, 0, 15, 15), B_RGBA32, B_OK, 16, 16, 64},
		SizeCase{BRect(0, 0, -1, -1), B_CMAP8, B_BAD_VALUE, 0, 0, 0},
		SizeCase{BRect(0, 0, -0.5f, 10), B_CMAP8, B_BAD_VALUE, 0, 0, 0},
		SizeCase{BRect(0, 0, 15, 15), B_RGB16, B_BAD_VALUE, 0, 0, 0},
		SizeCase{BRect(0, 0, 1e9f, 1e9f), B_RGB32, B_NO_MEMORY, 0, 0, 0}),
	[](const testing::TestParamInfo<SizeCase>& info) {
		const BRect& r = info.param.bounds;
		char text[128];
		snprintf(text, sizeof(text), "%g %g %g %g space %d", r.left, r.top,
			r.right, r.bottom, (int)info.param.space);
		return case_name(info.index, text);
	});

// Where something is copied, end is the smaller of offset + length and the size of the bitmap;
// where nothing is, it is 0.
struct SetBitsCase {
	BRect bounds;
	int32 length;
	int32 offset;
	// The bytes of Bits() that must come from the data: [offset, end).
	int32 end;
};

class BitmapSetBitsTest : public testing::TestWithParam<SetBitsCase> {};

// The data is copied from the offset and stops at the end of the bitmap or
// of the data, whichever comes first; nothing else changes.
TEST_P(BitmapSetBitsTest, CopiesWithinTheBitmap)
{
	const SetBitsCase& c = GetParam();
	BBitmap bitmap(c.bounds, B_CMAP8, false, false);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	// At least one byte, so that lengths of 0 and -1 come with a real pointer and test the length,
	// not null data.
	std::vector<uint8> data(c.length > 0 ? c.length : 1);
	// Values run from 1 to 250 and are never 0, so a copied byte cannot pass for an untouched one.
	for (size_t i = 0; i < data.size(); i++)
		data[i] = (uint8)(1 + i % 250);

	bitmap.SetBits(data.data(), c.length, c.offset, B_CMAP8);

	const uint8* bits = (const uint8*)bitmap.Bits();
	for (int32 i = 0; i < bitmap.BitsLength(); i++) {
		// With 256 bytes at offset 200, bytes 200 to 255 hold data[0] to data[55]. An end of 0
		// expects zeros everywhere, also for the offset of -5.
		uint8 expected = i >= c.offset && i < c.end ? data[i - c.offset] : 0;
		ASSERT_EQ(bits[i], expected) << "byte " << i;
	}
}

// The 16 x 16 bitmap has 256 bytes. An offset at its end or below 0 copies nothing at all, rather
// than the part that would fit. The 17 x 17 one has 17 * 20 = 340, so 300 bytes leave the last 40
// at zero.
INSTANTIATE_TEST_SUITE_P(Lengths, BitmapSetBitsTest,
	testing::Values(SetBitsCase{BRect(0, 0, 15, 15), 256, 0, 256},
		SetBitsCase{BRect(0, 0, 15, 15), 100, 0, 100},
		SetBitsCase{BRect(0, 0, 15, 15), 1024, 0, 256},
		SetBitsCase{BRect(0, 0, 15, 15), 256, 200, 256},
		SetBitsCase{BRect(0, 0, 15, 15), 10, 256, 0},
		SetBitsCase{BRect(0, 0, 15, 15), 10, -5, 0},
		SetBitsCase{BRect(0, 0, 15, 15), 0, 0, 0},
		SetBitsCase{BRect(0, 0, 15, 15), -1, 0, 0},
		SetBitsCase{BRect(0, 0, 31, 31), 1024, 0, 1024},
		// 300 bytes into a 17 x 17 bitmap (rows of 20): all of them fit.
		SetBitsCase{BRect(0, 0, 16.3205f, 16.3205f), 300, 0, 300}),
	[](const testing::TestParamInfo<SetBitsCase>& info) {
		char text[128];
		snprintf(text, sizeof(text), "%g wide %d bytes at %d",
			info.param.bounds.Width() + 1, (int)info.param.length,
			(int)info.param.offset);
		return case_name(info.index, text);
	});

TEST(BitmapTest, SetBitsWithNullDataChangesNothing)
{
	BBitmap bitmap(BRect(0, 0, 15, 15), B_CMAP8);
	bitmap.SetBits(nullptr, 256, 0, B_CMAP8);
	const uint8* bits = (const uint8*)bitmap.Bits();
	for (int32 i = 0; i < bitmap.BitsLength(); i++)
		ASSERT_EQ(bits[i], 0);
}

TEST(BitmapTest, FailedBitmapIgnoresSetBits)
{
	BBitmap bitmap(BRect(0, 0, -1, -1), B_CMAP8);
	uint8 data[16] = {};
	bitmap.SetBits(data, sizeof(data), 0, B_CMAP8);
	EXPECT_EQ(bitmap.Bits(), nullptr);
	// SetBits() returns nothing and just leaves the bitmap alone; ImportBits() can report the
	// error.
	EXPECT_EQ(bitmap.ImportBits(data, sizeof(data), B_ANY_BYTES_PER_ROW, 0,
				  B_CMAP8),
		B_NO_INIT);
}

// RGBA32 pixels (B, G, R, A in memory) go through the colour map; alpha below
// 128 becomes the transparent index.
TEST(BitmapTest, SetBitsConvertsRgbaIntoColorMap)
{
	// Two pixels a row: 2 bytes padded to 4 here, against 8 unpadded bytes in the source. The
	// third source pixel therefore lands in bits[4], not bits[2].
	BBitmap bitmap(BRect(0, 0, 1, 1), B_CMAP8);
	const uint8 pixels[] = {
		0, 0, 255, 255, // red
		255, 255, 255, 255, // white
		0, 255, 0, 127, // green, mostly transparent
		0, 0, 0, 128, // black, mostly opaque
	};
	bitmap.SetBits(pixels, sizeof(pixels), 0, B_RGBA32);
	const uint8* bits = (const uint8*)bitmap.Bits();
	const color_map* map = system_colors();
	// Compared by colour, so the test does not depend on which index the map picks.
	EXPECT_EQ(map->color_list[bits[0]], make_color(255, 0, 0));
	EXPECT_EQ(map->color_list[bits[1]], make_color(255, 255, 255));
	// Row 1 starts after the padded first row (4 bytes).
	EXPECT_EQ(bits[4], B_TRANSPARENT_MAGIC_CMAP8);
	EXPECT_EQ(map->color_list[bits[5]], make_color(0, 0, 0));
	// The padding of the first row stays untouched.
	EXPECT_EQ(bits[2], 0);
	EXPECT_EQ(bits[3], 0);
}

TEST(BitmapTest, ImportBitsConvertsBetweenBitmaps)
{
	BBitmap icon(BRect(0, 0, 1, 0), B_CMAP8);
	uint8 indices[2] = {BPrivate::color_index_for(0, 0, 255),
		B_TRANSPARENT_MAGIC_CMAP8};
	icon.SetBits(indices, 2, 0, B_CMAP8);

	// 3 x 3, larger than the 2 x 1 icon, so some pixels have no source.
	BBitmap rgba(BRect(0, 0, 2, 2), B_RGBA32);
	ASSERT_EQ(rgba.ImportBits(&icon), B_OK);
	const uint8* bits = (const uint8*)rgba.Bits();
	// Blue in the order B, G, R, A. Bytes 7 and 11 are the alpha of the second and third pixels.
	EXPECT_EQ(bits[0], 255);
	EXPECT_EQ(bits[1], 0);
	EXPECT_EQ(bits[2], 0);
	EXPECT_EQ(bits[3], 255);
	EXPECT_EQ(bits[7], 0) << "transparent index gives alpha 0";
	EXPECT_EQ(bits[11], 0) << "beyond the source nothing is written";
}

TEST(BitmapTest, CopyIsDeep)
{
	BBitmap bitmap(BRect(0, 0, 15, 15), B_CMAP8);
	uint8 data[256];
	std::memset(data, 7, sizeof(data));
	bitmap.SetBits(data, sizeof(data), 0, B_CMAP8);
	BBitmap copy(&bitmap);
	ASSERT_EQ(copy.InitCheck(), B_OK);
	// Separate buffers: a shared one would pass the comparison of contents below.
	EXPECT_NE(copy.Bits(), bitmap.Bits());
	EXPECT_EQ(std::memcmp(copy.Bits(), data, sizeof(data)), 0);
}

TEST(BitmapTest, AssignmentTakesTheSourcesSizeAndACopyOfItsPixels)
{
	BBitmap source(BRect(0, 0, 15, 15), B_CMAP8);
	uint8 data[256];
	std::memset(data, 9, sizeof(data));
	source.SetBits(data, sizeof(data), 0, B_CMAP8);
	// Differs from the source in size and colour space, so the assignment has to replace the
	// buffer and not just fill it.
	BBitmap target(BRect(0, 0, 3, 3), B_RGB32);
	target = source;
	ASSERT_EQ(target.InitCheck(), B_OK);
	EXPECT_EQ(target.Bounds(), source.Bounds());
	EXPECT_EQ(target.ColorSpace(), B_CMAP8);
	ASSERT_EQ(target.BitsLength(), source.BitsLength());
	EXPECT_NE(target.Bits(), source.Bits());
	EXPECT_EQ(std::memcmp(target.Bits(), data, sizeof(data)), 0);
	// Assigns the bitmap to itself: dropping the old pixels before copying them would lose them
	// here.
	const BBitmap& same = target;
	target = same;
	EXPECT_EQ(std::memcmp(target.Bits(), data, sizeof(data)), 0);
}

} // namespace

namespace {

TEST(BitmapArchiveTest, RoundTripAndBadArchives)
{
	// 17 pixels in rows of 20 bytes, 3 rows: 60 bytes. The data numbers all of them, padding
	// included, and the archive must bring each one back.
	BBitmap bitmap(BRect(0, 0, 16.5f, 2), B_CMAP8);
	std::vector<uint8> data(bitmap.BitsLength());
	for (size_t i = 0; i < data.size(); i++)
		data[i] = (uint8)i;
	bitmap.SetBits(data.data(), data.size(), 0, B_CMAP8);

	BMessage archive;
	ASSERT_EQ(bitmap.Archive(&archive), B_OK);
	// The caller owns the object that Instantiate() returns.
	std::unique_ptr<BArchivable> object(BBitmap::Instantiate(&archive));
	BBitmap* copy = dynamic_cast<BBitmap*>(object.get());
	ASSERT_NE(copy, nullptr);
	ASSERT_EQ(copy->InitCheck(), B_OK);
	EXPECT_EQ(copy->Bounds(), bitmap.Bounds());
	EXPECT_EQ(copy->BytesPerRow(), 20);
	EXPECT_EQ(memcmp(copy->Bits(), data.data(), data.size()), 0);

	// The constructor can only leave an error in InitCheck(), while Instantiate() returns no
	// object at all.
	BMessage empty;
	BBitmap fromEmpty(&empty);
	EXPECT_NE(fromEmpty.InitCheck(), B_OK);
	EXPECT_EQ(BBitmap::Instantiate(&empty), nullptr);

	// Pixel data shorter than the bitmap fills what it can; a row length the
	// bitmap cannot have gives a blank bitmap of the right size.
	for (int32 rowBytes : {16, 8}) {
		BMessage shortData;
		shortData.AddRect("_frame", BRect(0, 0, 15, 15));
		shortData.AddInt32("_cspace", B_CMAP8);
		shortData.AddInt32("_rowbytes", rowBytes);
		uint8 few[3] = {9, 9, 9};
		shortData.AddData("_data", B_RAW_TYPE, few, sizeof(few));
		BBitmap partial(&shortData);
		ASSERT_EQ(partial.InitCheck(), B_OK);
		EXPECT_EQ(partial.BytesPerRow(), 16);
		// Rows of 16 bytes match the bitmap, so the three bytes arrive and byte 3 stays 0. Rows of
		// 8 cannot hold 16 pixels, so the data is ignored, yet the bitmap is valid and keeps its
		// own 16.
		EXPECT_EQ(((const uint8*)partial.Bits())[2], rowBytes == 16 ? 9 : 0);
		EXPECT_EQ(((const uint8*)partial.Bits())[3], 0);
	}
}

} // namespace
