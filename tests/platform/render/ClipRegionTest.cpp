/*
 * Checks ClipRegion against a slow but obvious model, a set holding each covered pixel. The
 * pixels_of overloads turn rectangles and regions into such sets, so that after each random
 * operation both sides can be compared directly. Fixed cases then cover operations between two
 * regions, queries on the result and the rounding done by pixel_rect.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

#include "render/ClipRegion.h"

namespace {

typedef std::set<std::pair<int32, int32>> PixelSet;

const int32 kGrid = 12;

PixelSet
pixels_of(const IntRect& rect)
{
	PixelSet set;
	// Both edges are inclusive, so {5, 5, 9, 9} gives 25 pixels, and a right edge left of the left
	// edge gives an empty set.
	for (int32 y = rect.top; y <= rect.bottom; y++)
		for (int32 x = rect.left; x <= rect.right; x++)
			set.insert({x, y});
	return set;
}

PixelSet
pixels_of(const ClipRegion& region)
{
	PixelSet set;
	for (const IntRect& r : region.Rects()) {
		PixelSet part = pixels_of(r);
		for (auto& p : part) {
			// Disjointness: no pixel may be listed twice.
			EXPECT_TRUE(set.insert(p).second)
				<< "overlap at " << p.first << "," << p.second;
		}
	}
	return set;
}

} // namespace


// Random sequences of operations against a plain set of pixels.
TEST(ClipRegion, OperationsMatchPixelSets)
{
	// The fixed seed repeats the same sequence in each run, so a reported round and step can be
	// reproduced.
	std::mt19937 random(1234);
	auto randomRect = [&]() {
		// Left and top fall in -1..10. Right and bottom lie from one less to five more, so widths
		// run from 0 to 6 and empty rectangles are tried too.
		int32 l = random() % kGrid - 1, t = random() % kGrid - 1;
		return IntRect{l, t, l + (int32)(random() % 7) - 1,
			t + (int32)(random() % 7) - 1};
	};

	for (int round = 0; round < 200; round++) {
		ClipRegion region;
		PixelSet model;
		for (int step = 0; step < 8; step++) {
			IntRect r = randomRect();
			PixelSet rp = pixels_of(r);
			PixelSet next;
			switch (random() % 3) {
				case 0:
					region.Include(r);
					next = model;
					next.insert(rp.begin(), rp.end());
					break;
				case 1:
					region.Exclude(r);
					for (auto& p : model)
						if (!rp.count(p))
							next.insert(p);
					break;
				case 2:
					region.IntersectWith(r);
					for (auto& p : model)
						if (rp.count(p))
							next.insert(p);
					break;
			}
			model = next;
			ASSERT_EQ(pixels_of(region), model)
				<< "round " << round << " step " << step;
			ASSERT_EQ(region.CountPixels(), (int64)model.size());
		}
	}
}


TEST(ClipRegion, RegionOperationsAndQueries)
{
	ClipRegion a(IntRect{0, 0, 9, 9});
	ClipRegion b(IntRect{5, 5, 14, 14});

	ClipRegion both(a);
	both.IntersectWith(b);
	EXPECT_EQ(pixels_of(both), pixels_of(IntRect{5, 5, 9, 9}));

	ClipRegion onlyA(a);
	onlyA.Exclude(b);
	// The squares share 5..9 on both axes, which is 25 pixels.
	EXPECT_EQ(onlyA.CountPixels(), 100 - 25);
	EXPECT_FALSE(onlyA.Contains(5, 5));
	EXPECT_TRUE(onlyA.Contains(4, 9));

	ClipRegion any(a);
	any.Include(b);
	EXPECT_EQ(any.CountPixels(), 100 + 100 - 25);
	EXPECT_EQ(any.Frame(), (IntRect{0, 0, 14, 14}));

	any.OffsetBy(-3, 2);
	EXPECT_TRUE(any.Contains(-3, 2));
	EXPECT_FALSE(any.Contains(-4, 2));

	ClipRegion empty;
	EXPECT_TRUE(empty.IsEmpty());
	EXPECT_FALSE(empty.Frame().IsValid());
	ClipRegion self(a);
	// The argument is the region being changed, so Exclude must cope with reading its own
	// rectangles.
	self.Exclude(self);
	EXPECT_TRUE(self.IsEmpty());
}


TEST(ClipRegion, PixelRectRoundsToNearestCentre)
{
	struct Case {
		BRect rect;
		IntRect expected;
	} cases[] = {
		{BRect(0, 0, 15, 15), {0, 0, 15, 15}},
		{BRect(0.4f, 0.5f, 9.49f, 9.5f), {0, 1, 9, 10}},
		{BRect(-0.5f, -0.6f, -0.5f, 2), {0, -1, 0, 2}},
	};
	for (const Case& c : cases)
		EXPECT_EQ(pixel_rect(c.rect), c.expected);
	EXPECT_FALSE(pixel_rect(BRect()).IsValid());
	// Rounding alone would turn -0.2 into 0 and make this one column wide; a rectangle invalid
	// before rounding has to stay invalid.
	EXPECT_FALSE(pixel_rect(BRect(0, 0, -0.2f, 5)).IsValid());
}
