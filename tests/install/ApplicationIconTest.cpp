// The window icon's source: a program of the build (or of a prefix) finds
// the package's icon beside its bin folder, rendered at the size asked.

#include "app/ApplicationIcon.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Pixel {
	int x;
	int y;
	uint8 red, green, blue, alpha;
};

TEST(ApplicationIconTest, ProgramsFindThePackagesIconAtAnySize)
{
	// This test program has no icon of its own: it gets the shared one,
	// which the build keeps beside its program folder.
	for (int32 size : {16, 32, 48, 96}) {
		SCOPED_TRACE(size);
		std::vector<uint8> rgba;
		ASSERT_EQ(B_OK, BPrivate::get_application_icon(size, &rgba));
		ASSERT_EQ((size_t)size * size * 4, rgba.size());
	}

	// At 48, its drawing's own grid: clear corners, the cardboard of the
	// box, the label's white between its rows.
	std::vector<uint8> rgba;
	ASSERT_EQ(B_OK, BPrivate::get_application_icon(48, &rgba));
	const Pixel expected[] = {
		{0, 0, 0, 0, 0, 0},
		{47, 47, 0, 0, 0, 0},
		{7, 30, 0xd4, 0x9a, 0x56, 255},
		{30, 34, 0xfb, 0xfa, 0xf5, 255},
	};
	for (const Pixel& pixel : expected) {
		SCOPED_TRACE(testing::Message() << pixel.x << "," << pixel.y);
		const uint8* got = &rgba[(pixel.y * 48 + pixel.x) * 4];
		EXPECT_EQ(pixel.alpha, got[3]);
		if (pixel.alpha == 0)
			continue;
		EXPECT_NEAR(pixel.red, got[0], 2);
		EXPECT_NEAR(pixel.green, got[1], 2);
		EXPECT_NEAR(pixel.blue, got[2], 2);
	}

	EXPECT_EQ(B_BAD_VALUE, BPrivate::get_application_icon(0, &rgba));
	EXPECT_EQ(B_BAD_VALUE, BPrivate::get_application_icon(16, NULL));
}

} // namespace
