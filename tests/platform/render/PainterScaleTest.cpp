// The painter on a HiDPI framebuffer: every unit of the coordinates is
// scale x scale device pixels, text and slanted lines at device resolution.

#include <gtest/gtest.h>

#include <Font.h>

#include <functional>
#include <string>
#include <vector>

#include "render/Painter.h"

namespace {

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};

std::string
picture(const FrameBuffer& fb)
{
	std::string out;
	for (int32 y = 0; y < fb.Height(); y++) {
		// The mask drops alpha, so black counts as '#' whatever its alpha byte.
		for (int32 x = 0; x < fb.Width(); x++)
			out += (fb.PixelAt(x, y) & 0xffffff) == 0 ? '#' : '.';
		out += '\n';
	}
	return out;
}

// Darkness of a pixel drawn black on white, 0..255.
int32
ink_at(const FrameBuffer& fb, int32 x, int32 y)
{
	// Black on white leaves the channels equal, so green alone is enough: white gives 0 and black
	// 255.
	return 255 - fb.ColorAt(x, y).green;
}

}	// namespace


TEST(PainterScale, EveryUnitCoversScaleByScaleDevicePixels)
{
	// The red channel differs in each entry, so a wrong palette index shows up as a wrong colour.
	rgb_color palette[256];
	for (int32 i = 0; i < 256; i++)
		palette[i] = make_color(i, 255 - i, i / 2);
	// Two rows of three pixels, each padded to four bytes. Index 255 is the transparent one in
	// B_CMAP8.
	const uint8 bits[] = {1, 255, 2, 0, 3, 4, 255, 0};
	BitmapSource bitmap;
	bitmap.bits = bits;
	bitmap.bytesPerRow = 4;
	bitmap.space = B_CMAP8;
	bitmap.width = 3;
	bitmap.height = 2;
	bitmap.palette = palette;

	struct Case {
		const char* name;
		std::function<void(Painter&)> draw;
	} cases[] = {
		{"fill with origin", [](Painter& p) {
			p.SetOrigin(BPoint(2, 1));
			// The far corner (5.4, 3.5) rounds to unit (5, 4). At scale 2 the fill must end on
			// that whole unit, device pixel (11, 9), rather than round 10.8 and 7 on the device
			// grid.
			p.FillRect(BRect(0, 0, 3.4f, 2.5f));
		}},
		{"outline", [](Painter& p) { p.StrokeRect(BRect(1, 1, 8, 6)); }},
		{"thin outline", [](Painter& p) { p.StrokeRect(BRect(1, 1, 2, 6)); }},
		{"straight lines", [](Painter& p) {
			p.StrokeLine(BPoint(0, 2), BPoint(9, 2));
			p.StrokeLine(BPoint(7, 7), BPoint(7, 0));
		}},
		{"pattern in copy and over", [](Painter& p) {
			p.SetLowColor(kRed);
			// The checkerboard has to follow units, so one square is 2 x 2 device pixels at scale
			// 2.
			p.FillRect(BRect(0, 0, 4, 7), B_MIXED_COLORS);
			p.SetDrawingMode(B_OP_OVER);
			p.SetHighColor(kBlue);
			p.FillRect(BRect(3, 0, 9, 7), B_MIXED_COLORS);
		}},
		{"invert", [](Painter& p) {
			p.FillRect(BRect(0, 0, 4, 4));
			// Overlaps the black fill in units 2..4, so both black and white pixels get inverted.
			p.InvertRect(BRect(2, 2, 7, 6));
		}},
		{"bitmap over and copy", [&](Painter& p) {
			p.SetDrawingMode(B_OP_OVER);
			p.DrawBitmap(bitmap, BPoint(1, 1));
			p.SetDrawingMode(B_OP_COPY);
			p.DrawBitmap(bitmap, BPoint(5, 4));
		}},
		{"bitmap stretched", [&](Painter& p) {
			// Three columns over nine units and two rows over six: each source pixel covers 3 x 3
			// units, or 6 x 6 device pixels at scale 2.
			p.DrawBitmap(bitmap, BRect(0, 0, 2, 1), BRect(1, 1, 9, 6));
		}},
		{"clipped by a region with a hole", [](Painter& p) {
			ClipRegion clip(IntRect{1, 1, 8, 6});
			clip.Exclude(IntRect{3, 2, 5, 4});
			p.SetClipping(clip);
			p.FillRect(BRect(0, 0, 9, 7));
		}},
	};
	for (const Case& c : cases) {
		// Fresh framebuffers and painters for each case keep an origin, mode or clipping from
		// leaking into the next one.
		FrameBuffer one(10, 8);
		FrameBuffer two(20, 16);
		Painter atOne(&one);
		Painter atTwo(&two);
		atTwo.SetScale(2);
		for (Painter* painter : {&atOne, &atTwo}) {
			painter->SetHighColor(kBlack);
			c.draw(*painter);
		}
		int32 wrong = 0;
		for (int32 y = 0; y < two.Height(); y++) {
			// Integer division finds the unit of a device pixel: device (7, 5) is compared with
			// unit (3, 2).
			for (int32 x = 0; x < two.Width(); x++)
				wrong += two.PixelAt(x, y) != one.PixelAt(x / 2, y / 2);
		}
		EXPECT_EQ(wrong, 0) << c.name;
	}
}


TEST(PainterScale, SlantedLinesAreDrawnAtDeviceResolutionScaleThick)
{
	// At scale 1, (0, 0) to (3, 1) is "##.." over "..##"; doubled it would
	// step by four device pixels, drawn at scale 2 it steps by two or three.
	for (int reversed = 0; reversed < 2; reversed++) {
		FrameBuffer fb(8, 4);
		Painter painter(&fb);
		painter.SetScale(2);
		painter.SetHighColor(kBlack);
		if (reversed)
			painter.StrokeLine(BPoint(3, 1), BPoint(0, 0));
		else
			painter.StrokeLine(BPoint(0, 0), BPoint(3, 1));
		// Each column holds two black pixels, the thickness of one unit. The line steps down after
		// two columns, then after three, and is the same from either end.
		EXPECT_EQ(picture(fb),
			"##......\n"
			"#####...\n"
			"..######\n"
			".....###\n") << (reversed ? "reversed" : "");
	}

	// Steep and falling: two device pixels across in every row, never
	// outside the end units.
	FrameBuffer fb(12, 30);
	Painter painter(&fb);
	painter.SetScale(3);
	painter.SetHighColor(kBlack);
	painter.StrokeLine(BPoint(3, 0), BPoint(0, 9));
	for (int32 y = 0; y < fb.Height(); y++) {
		int32 count = 0;
		for (int32 x = 0; x < fb.Width(); x++) {
			if ((fb.PixelAt(x, y) & 0xffffff) == 0) {
				count++;
				EXPECT_LT(x, 12) << y;
			}
		}
		// At scale 3 the line is three device pixels across in each row.
		EXPECT_EQ(count, 3) << "row " << y;
	}
	// Unit (3, 0) starts at device column 9, and unit (0, 9) ends at device row 29, so both end
	// units are reached.
	EXPECT_EQ(fb.PixelAt(9, 0) & 0xffffff, 0u);
	EXPECT_EQ(fb.PixelAt(0, 29) & 0xffffff, 0u);
}


TEST(PainterScale, TextIsRasterisedAtDeviceResolutionInTheSameLayout)
{
	BFont font;
	// In units; at scale 2 the pen starts at device column 8 and the baseline is device row 30.
	const BPoint baseline(4, 15);

	// A stem of "l": one unit wide at scale 1, two sharp device pixels at
	// scale 2, on rows twice as high.
	FrameBuffer one(20, 20);
	FrameBuffer two(40, 40);
	Painter atOne(&one);
	Painter atTwo(&two);
	atTwo.SetScale(2);
	float advanceOne = 0;
	float advanceTwo = 0;
	for (Painter* painter : {&atOne, &atTwo}) {
		painter->SetFont(font);
		painter->SetHighColor(kBlack);
		(painter == &atOne ? advanceOne : advanceTwo)
			= painter->DrawString("l", -1, baseline);
	}
	// Advances are in units, so the scale must not change them, and layout measured with the font
	// stays valid.
	EXPECT_EQ(advanceTwo, advanceOne);
	EXPECT_EQ(advanceTwo, font.StringWidth("l"));

	int32 topOne = -1;
	int32 topTwo = -1;
	// Scanning upwards leaves the topmost inked row in each variable. The tests against 20 keep
	// reads inside the smaller framebuffer.
	for (int32 y = 39; y >= 0; y--) {
		for (int32 x = 0; x < 40; x++) {
			if (x < 20 && y < 20 && ink_at(one, x, y) > 128)
				topOne = y;
			if (ink_at(two, x, y) > 128)
				topTwo = y;
		}
	}
	ASSERT_GE(topOne, 0);
	EXPECT_EQ(topTwo, topOne * 2);
	for (int32 y = topTwo; y < 30; y++) {
		std::string row;
		for (int32 x = 0; x < 40; x++) {
			int32 ink = ink_at(two, x, y);
			// Ink from 65 to 192 becomes '+', a half-covered pixel, which a sharp stem must not
			// have.
			row += ink > 192 ? '#' : ink > 64 ? '+' : '.';
		}
		EXPECT_EQ(row.find('+'), std::string::npos) << "blurred: " << row;
		size_t stem = row.find("##");
		ASSERT_NE(stem, std::string::npos) << row;
		// Nothing dark may follow the two stem pixels, so the stem is exactly two wide.
		EXPECT_EQ(row.find('#', stem + 2), std::string::npos) << row;
		EXPECT_GE((int32)stem, 8) << "left of the pen: " << row;
	}
	for (int32 x = 0; x < 40; x++)
		EXPECT_LT(ink_at(two, x, 30), 64) << "below the baseline at " << x;

	// Curves get their own device pixels: the text is not the scale-1
	// picture doubled.
	FrameBuffer word(160, 40);
	Painter painter(&word);
	painter.SetScale(2);
	painter.SetFont(font);
	painter.SetHighColor(kBlack);
	painter.DrawString("Documents", -1, BPoint(2, 15));
	int32 uneven = 0;
	// Visits the top left device pixel of each unit and compares the other three with it. A
	// doubled scale 1 picture would count 0.
	for (int32 y = 0; y < 40; y += 2) {
		for (int32 x = 0; x < 160; x += 2) {
			uint32 p = word.PixelAt(x, y);
			uneven += word.PixelAt(x + 1, y) != p || word.PixelAt(x, y + 1) != p
				|| word.PixelAt(x + 1, y + 1) != p;
		}
	}
	EXPECT_GT(uneven, 10);
}
