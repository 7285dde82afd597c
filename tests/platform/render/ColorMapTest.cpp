/*
 * Checks that the system palette agrees with its lookup tables: the transparent index is kept
 * apart from the opaque colours, each opaque colour maps back to its own index, and inversion
 * swaps black with white.
 */
#include <InterfaceDefs.h>

#include "render/ColorMap.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(ColorMapTest, TransparentIndexAndOpaqueEntries)
{
	const color_map* map = system_colors();
	ASSERT_NE(map, nullptr);
	EXPECT_EQ(map->color_list[B_TRANSPARENT_MAGIC_CMAP8].alpha, 0);
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++)
		ASSERT_EQ(map->color_list[i].alpha, 255) << "index " << i;
	// Five bits per channel give 32768 keys, and no colour lookup may land on the transparent
	// index.
	for (int rgb15 = 0; rgb15 < 32768; rgb15++)
		ASSERT_NE(map->index_map[rgb15], B_TRANSPARENT_MAGIC_CMAP8);
}

TEST(ColorMapTest, PaletteColoursFindTheirOwnIndex)
{
	const color_map* map = system_colors();
	std::set<uint32> seen;
	for (int i = 0; i < B_TRANSPARENT_MAGIC_CMAP8; i++) {
		rgb_color c = map->color_list[i];
		uint32 key = (c.red << 16) | (c.green << 8) | c.blue;
		// Two equal entries could not both map back to their own index, so uniqueness is checked
		// before the lookup.
		ASSERT_TRUE(seen.insert(key).second)
			<< "index " << i << " listed twice";
		ASSERT_EQ(BPrivate::color_index_for(c), i);
	}
}

TEST(ColorMapTest, NearestColourAndInversion)
{
	const color_map* map = system_colors();
	rgb_color nearRed = map->color_list[BPrivate::color_index_for(250, 5, 3)];
	EXPECT_EQ(nearRed, make_color(255, 0, 0));
	uint8 black = BPrivate::color_index_for(0, 0, 0);
	uint8 white = BPrivate::color_index_for(255, 255, 255);
	EXPECT_EQ(map->inversion_map[black], white);
	EXPECT_EQ(map->inversion_map[white], black);
	EXPECT_EQ(map->inversion_map[B_TRANSPARENT_MAGIC_CMAP8],
		B_TRANSPARENT_MAGIC_CMAP8);
}

} // namespace
