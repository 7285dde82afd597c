#ifndef FOLDER_VIEW_PIXELS_H
#define FOLDER_VIEW_PIXELS_H

// What a drawn folder view must show, read from its window's pixels.

#include "FolderViewFixture.h"

#include "render/FrameBuffer.h"

#include <cmath>

const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kRed = make_color(255, 0, 0);

class FolderViewPixelTest : public FolderViewTest {
protected:
	FrameBuffer Pixels()
	{
		FrameBuffer pixels;
		EXPECT_TRUE(BTesting::WaitForIdle());
		EXPECT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
		return pixels;
	}

	// The toggle box's left and top, as pixel columns and rows.
	BPoint ToggleBox()
	{
		BRect bounds = ViewBounds();
		return BPoint(std::lround(bounds.right - 11), 3);
	}

	BPoint ToggleCentreOnScreen()
	{
		BRect bounds = ViewBounds();
		return OnScreen(BPoint(bounds.right - 7, 7));
	}

	// Outline, separator, toggle box and sign in colour; the sign is a plus
	// when collapsed.
	void ExpectFrame(const FrameBuffer& pixels, bool expanded, rgb_color colour)
	{
		BRect bounds = ViewBounds();
		int32 bottom = std::lround(bounds.bottom);
		BPoint box = ToggleBox();
		int32 l = (int32)box.x;
		EXPECT_EQ(bottom, expanded ? 18 : 14);
		// The dragger covers the top left corner (0, 0, 7, 7).
		EXPECT_EQ(pixels.ColorAt(0, 10), colour);
		EXPECT_EQ(pixels.ColorAt(10, 0), colour);
		EXPECT_EQ(pixels.ColorAt(5, 14), colour) << "separator";
		EXPECT_EQ(pixels.ColorAt(5, bottom), colour);
		EXPECT_EQ(pixels.ColorAt(std::lround(bounds.right), 10), colour);
		EXPECT_EQ(pixels.ColorAt(5, 12), kWhite);
		EXPECT_EQ(pixels.ColorAt(l, 7), colour) << "toggle box, left";
		EXPECT_EQ(pixels.ColorAt(l + 8, 7), colour) << "toggle box, right";
		EXPECT_EQ(pixels.ColorAt(l + 4, 3), colour) << "toggle box, top";
		EXPECT_EQ(pixels.ColorAt(l + 4, 11), colour) << "toggle box, bottom";
		EXPECT_EQ(pixels.ColorAt(l + 1, 7), kWhite);
		EXPECT_EQ(pixels.ColorAt(l + 3, 7), colour) << "minus sign";
		EXPECT_EQ(pixels.ColorAt(l + 4, 5), expanded ? kWhite : colour)
			<< "vertical of the plus sign";
		if (expanded) {
			EXPECT_EQ(pixels.ColorAt(5, 16), kWhite);
		}
		// The title, somewhere in the strip left of the toggle box.
		bool title = false;
		for (int32 y = 2; y < 14 && !title; y++) {
			for (int32 x = 3; x < l - 1 && !title; x++)
				title = pixels.ColorAt(x, y) == colour;
		}
		EXPECT_TRUE(title);
	}
};

#endif
