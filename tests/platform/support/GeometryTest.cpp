/*
 * Pins down BRect arithmetic: edges belong to the rectangle, so Width() is right minus left and a
 * 16-pixel icon has width 15. Moving, insetting, corner setting, intersection and union are
 * checked against worked coordinates.
 */
#include <Rect.h>

#include <gtest/gtest.h>

TEST(GeometryTest, RectsAreInclusive)
{
	BRect icon(0, 0, 15, 15);
	EXPECT_EQ(icon.Width(), 15);
	EXPECT_TRUE(icon.Contains(BPoint(15, 15)));
	EXPECT_TRUE(icon.Contains(BPoint(0, 0)));
	EXPECT_FALSE(icon.Contains(BPoint(15.5f, 3)));
	EXPECT_FALSE(BRect().IsValid());
	EXPECT_FALSE(BRect().Contains(BPoint(0, 0)));
}

TEST(GeometryTest, OffsetAndInsetKeepOrChangeTheSize)
{
	BRect toggle(0, 0, 8, 8);
	// The size of 8 is kept, so the right edge becomes 89 + 8 = 97.
	toggle.OffsetTo(100 - 11, 3);
	EXPECT_EQ(toggle, BRect(89, 3, 97, 11));

	BRect drag(10, 20, 10, 20);
	// A negative inset grows the rectangle on each side: 10 - 3 = 7 and 10 + 3 = 13.
	drag.InsetBy(-3, -3);
	EXPECT_EQ(drag, BRect(7, 17, 13, 23));
	drag.OffsetBy(1, -1);
	EXPECT_EQ(drag, BRect(8, 16, 14, 22));
}

TEST(GeometryTest, SelfFormsChainAndCornersMoveTwoEdges)
{
	BRect rect(0, 0, 10, 10);
	// Comparing addresses shows that the chain works on rect itself, not on a copy. The inset
	// gives (2, 1, 8, 9), then the offset (7, 6, 13, 14).
	EXPECT_EQ(&rect.InsetBySelf(2, 1).OffsetBySelf(5, 5), &rect);
	EXPECT_EQ(rect, BRect(7, 6, 13, 14));

	rect.SetLeftTop(BPoint(1, 2));
	rect.SetRightBottom(BPoint(3, 4));
	EXPECT_EQ(rect, BRect(1, 2, 3, 4));
	EXPECT_EQ(rect.LeftTop(), BPoint(1, 2));
	EXPECT_EQ(rect.RightBottom(), BPoint(3, 4));
}

TEST(GeometryTest, IntersectionAndUnion)
{
	BRect a(0, 0, 10, 10), b(5, 5, 20, 20), c(11, 0, 12, 1);
	EXPECT_EQ(a & b, BRect(5, 5, 10, 10));
	EXPECT_EQ(a | b, BRect(0, 0, 20, 20));
	EXPECT_TRUE(a.Intersects(b));
	// c begins at 11, just past a's last column, 10.
	EXPECT_FALSE(a.Intersects(c));
	EXPECT_FALSE((a & c).IsValid());
	EXPECT_TRUE(a.Contains(BRect(0, 0, 10, 10)));
}
