#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <Bitmap.h>
#include <Errors.h>
#include <Font.h>

#include "render/Painter.h"

namespace {

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};

// One character per pixel, a line per row: '#' black, '.' white, 'r' red,
// 'b' blue, '?' anything else.
std::string
picture(const FrameBuffer& fb)
{
	std::string out;
	for (int32 y = 0; y < fb.Height(); y++) {
		for (int32 x = 0; x < fb.Width(); x++) {
			rgb_color c = fb.ColorAt(x, y);
			c.alpha = 255;
			out += c == kBlack ? '#'
				: c == kWhite  ? '.'
				: c == kRed    ? 'r'
				: c == kBlue   ? 'b'
							   : '?';
		}
		out += '\n';
	}
	return out;
}

std::string
rows(std::initializer_list<const char*> lines)
{
	std::string out;
	for (const char* line : lines)
		out += std::string(line) + '\n';
	return out;
}

// Darkness of a pixel drawn black on white, 0..255.
int32
ink_at(const FrameBuffer& fb, int32 x, int32 y)
{
	return 255 - fb.ColorAt(x, y).green;
}

} // namespace


TEST(Painter, StrokeRectTouchesExactlyItsIntegerEdges)
{
	FrameBuffer fb(12, 12);
	Painter painter(&fb);
	painter.SetHighColor(kBlack);
	painter.StrokeRect(BRect(0, 0, 9, 9));
	EXPECT_EQ(picture(fb),
		rows({"##########..", "#........#..", "#........#..", "#........#..",
			"#........#..", "#........#..", "#........#..", "#........#..",
			"#........#..", "##########..", "............", "............"}));

	// Degenerate rectangles are lines or a single point; invalid ones nothing.
	FrameBuffer small(4, 3);
	Painter p2(&small);
	p2.SetHighColor(kBlack);
	p2.StrokeRect(BRect(1, 0, 1, 2));
	p2.StrokeRect(BRect(3, 1, 3, 1));
	p2.StrokeRect(BRect(2, 2, 1, 2));
	EXPECT_EQ(picture(small), rows({".#..", ".#.#", ".#.."}));
}


TEST(Painter, StrokeLineDrawsBothEndsAndTheSamePixelsEitherWay)
{
	struct Case {
		BPoint from, to;
		std::string expected;
	} cases[] = {
		{BPoint(1, 1), BPoint(6, 1),
			rows({"........", ".######.", "........", "........"})},
		{BPoint(2, 3), BPoint(2, 0),
			rows({"..#.....", "..#.....", "..#.....", "..#....."})},
		{BPoint(0, 0), BPoint(3, 3),
			rows({"#.......", ".#......", "..#.....", "...#...."})},
		{BPoint(0, 0), BPoint(7, 3),
			rows({"##......", "..##....", "....##..", "......##"})},
		{BPoint(5, 2), BPoint(5, 2),
			rows({"........", "........", ".....#..", "........"})},
		// Off the framebuffer partly: only the visible part, no crash.
		{BPoint(-4, 1), BPoint(100, 1),
			rows({"........", "########", "........", "........"})},
		{BPoint(2, 3), BPoint(0, 0),
			rows({"#.......", ".#......", ".#......", "..#....."})},
		// Ends a long way off: only what shows is walked.
		{BPoint(-1e9f, -1e9f), BPoint(1e9f, 1e9f),
			rows({"#.......", ".#......", "..#.....", "...#...."})},
		{BPoint(-2e9f, 1.5f), BPoint(2e9f, 2.4f),
			rows({"........", "........", "########", "........"})},
	};
	for (const Case& c : cases) {
		for (int reversed = 0; reversed < 2; reversed++) {
			FrameBuffer fb(8, 4);
			Painter painter(&fb);
			painter.SetHighColor(kBlack);
			if (reversed)
				painter.StrokeLine(c.to, c.from);
			else
				painter.StrokeLine(c.from, c.to);
			EXPECT_EQ(picture(fb), c.expected)
				<< c.from.x << "," << c.from.y << " to " << c.to.x << ","
				<< c.to.y << (reversed ? " reversed" : "");
		}
	}
}


TEST(Painter, FillRectWithOriginRoundingAndPatterns)
{
	FrameBuffer fb(6, 4);
	Painter painter(&fb);
	painter.SetHighColor(kBlack);
	painter.SetLowColor(kRed);
	painter.SetOrigin(BPoint(2, 1));
	// View (0, 0)-(1.4, 1.5) lands on framebuffer (2, 1)-(3, 3).
	painter.FillRect(BRect(0, 0, 1.4f, 1.5f));
	painter.FillRect(BRect(-2, -1, -2, -1), B_SOLID_LOW);
	EXPECT_EQ(picture(fb), rows({"r.....", "..##..", "..##..", "..##.."}));

	// A checkerboard in the framebuffer's grid; in B_OP_OVER the low colour's
	// bits are left alone.
	FrameBuffer mixed(4, 2);
	Painter p2(&mixed);
	p2.SetHighColor(kBlack);
	p2.SetLowColor(kRed);
	p2.FillRect(BRect(0, 0, 3, 1), B_MIXED_COLORS);
	EXPECT_EQ(picture(mixed), rows({"#r#r", "r#r#"}));
	p2.SetHighColor(kBlue);
	p2.SetDrawingMode(B_OP_OVER);
	p2.FillRect(BRect(0, 0, 3, 1), B_MIXED_COLORS);
	EXPECT_EQ(picture(mixed), rows({"brbr", "rbrb"}));
	p2.FillRect(BRect(0, 0, 3, 1), B_SOLID_LOW);
	EXPECT_EQ(picture(mixed), rows({"brbr", "rbrb"}));
}


TEST(Painter, DrawingModesOnSolidFills)
{
	struct Case {
		drawing_mode mode;
		rgb_color high;
		rgb_color destination;
		rgb_color expected;
	} cases[] = {
		// The alpha byte does not count in copy mode.
		{B_OP_COPY, {255, 0, 0, 0}, {10, 20, 30, 255}, {255, 0, 0, 255}},
		{B_OP_OVER, {0, 0, 0, 0}, {10, 20, 30, 255}, {0, 0, 0, 255}},
		{B_OP_ERASE, {0, 0, 0, 255}, {10, 20, 30, 255}, {1, 2, 3, 255}},
		{B_OP_INVERT, {0, 0, 0, 255}, {10, 20, 30, 255}, {245, 235, 225, 255}},
		{B_OP_ALPHA, {255, 255, 255, 128}, {0, 0, 0, 255},
			{128, 128, 128, 255}},
		{B_OP_ALPHA, {255, 0, 0, 0}, {0, 50, 0, 255}, {0, 50, 0, 255}},
		{B_OP_ADD, {200, 10, 0, 255}, {100, 20, 30, 255}, {255, 30, 30, 255}},
		{B_OP_SUBTRACT, {200, 10, 0, 255}, {100, 20, 30, 255},
			{0, 10, 30, 255}},
		{B_OP_MIN, {200, 10, 0, 255}, {100, 20, 30, 255}, {100, 10, 0, 255}},
		{B_OP_MAX, {200, 10, 0, 255}, {100, 20, 30, 255}, {200, 20, 30, 255}},
	};
	for (const Case& c : cases) {
		FrameBuffer fb(2, 2);
		fb.Clear(c.destination);
		Painter painter(&fb);
		painter.SetHighColor(c.high);
		painter.SetLowColor(make_color(1, 2, 3));
		painter.SetDrawingMode(c.mode);
		painter.FillRect(BRect(0, 0, 0, 0));
		rgb_color got = fb.ColorAt(0, 0);
		EXPECT_EQ(got, c.expected)
			<< "mode " << c.mode << ": got " << (int)got.red << ","
			<< (int)got.green << "," << (int)got.blue << "," << (int)got.alpha;
		EXPECT_EQ(fb.ColorAt(1, 1), c.destination) << "mode " << c.mode;
	}
}


TEST(Painter, ClippingToARegionWithAHole)
{
	FrameBuffer fb(6, 5);
	Painter painter(&fb);
	painter.SetHighColor(kBlack);
	ClipRegion clip(IntRect{1, 0, 4, 4});
	clip.Exclude(IntRect{2, 1, 3, 3});
	// Reaches outside the framebuffer too: clipped to it as well.
	clip.Include(IntRect{5, 4, 50, 50});
	painter.SetClipping(clip);
	painter.FillRect(BRect(-10, -10, 100, 100));
	EXPECT_EQ(picture(fb),
		rows({".####.", ".#..#.", ".#..#.", ".#..#.", ".#####"}));

	// Lines, bitmaps and text obey the same clipping; a diagonal here.
	FrameBuffer fb2(4, 4);
	Painter p2(&fb2);
	p2.SetHighColor(kBlack);
	p2.SetClipping(ClipRegion(IntRect{0, 0, 1, 3}));
	p2.StrokeLine(BPoint(0, 0), BPoint(3, 3));
	EXPECT_EQ(picture(fb2), rows({"#...", ".#..", "....", "...."}));

	// An empty clipping draws nothing.
	p2.SetClipping(ClipRegion());
	p2.FillRect(fb2.Bounds());
	EXPECT_EQ(picture(fb2), rows({"#...", ".#..", "....", "...."}));
}


class PainterBitmap : public ::testing::Test {
protected:
	void SetUp() override
	{
		for (int32 i = 0; i < 256; i++)
			fPalette[i] = make_color(i, i, i);
		fPalette[1] = kRed;
		fPalette[2] = kBlue;
		fPalette[3] = kBlack;
		// 3 x 2, rows padded to 4 bytes as B_CMAP8 bitmaps are.
		const uint8 pixels[] = {1, 255, 2, 0xee, 3, 3, 255, 0xee};
		fBits.assign(pixels, pixels + sizeof(pixels));
		fSource.bits = fBits.data();
		fSource.bytesPerRow = 4;
		fSource.space = B_CMAP8;
		fSource.width = 3;
		fSource.height = 2;
		fSource.palette = fPalette;
	}

	rgb_color fPalette[256];
	std::vector<uint8> fBits;
	BitmapSource fSource;
};


TEST_F(PainterBitmap, OverSkipsTheTransparentIndexCopyDrawsItWhite)
{
	FrameBuffer fb(5, 3);
	fb.Clear(kBlue);
	Painter painter(&fb);
	painter.SetDrawingMode(B_OP_OVER);
	painter.DrawBitmap(fSource, BPoint(1, 1));
	EXPECT_EQ(picture(fb), rows({"bbbbb", "brbbb", "b##bb"}));

	fb.Clear(kBlue);
	painter.SetDrawingMode(B_OP_COPY);
	painter.DrawBitmap(fSource, BPoint(1, 1));
	EXPECT_EQ(picture(fb), rows({"bbbbb", "br.bb", "b##.b"}));
}


TEST_F(PainterBitmap, ScaledClippedAndPartlyOutside)
{
	FrameBuffer fb(6, 4);
	Painter painter(&fb);
	painter.SetDrawingMode(B_OP_OVER);
	painter.DrawBitmap(fSource, BRect(0, 0, 2, 1), BRect(0, 0, 5, 3));
	EXPECT_EQ(picture(fb), rows({"rr..bb", "rr..bb", "####..", "####.."}));

	FrameBuffer fb2(3, 2);
	Painter p2(&fb2);
	p2.SetDrawingMode(B_OP_OVER);
	p2.SetOrigin(BPoint(-1, 1));
	p2.DrawBitmap(fSource, BPoint(0, 0));
	EXPECT_EQ(picture(fb2), rows({"...", ".b."}));

	// Nonsense sizes draw nothing rather than read past the bits.
	BitmapSource bad = fSource;
	bad.bytesPerRow = 2;
	FrameBuffer fb3(3, 2);
	Painter p3(&fb3);
	p3.DrawBitmap(bad, BPoint(0, 0));
	bad = fSource;
	bad.space = B_RGB16;
	p3.DrawBitmap(bad, BPoint(0, 0));
	EXPECT_EQ(picture(fb3), rows({"...", "..."}));
}


TEST(Painter, Rgba32BitmapsBlendInOverAndCopyInCopy)
{
	const uint32 pixels[] = {0xffff0000, 0x00000000, 0x800000ff};
	BitmapSource source;
	source.bits = pixels;
	source.bytesPerRow = sizeof(pixels);
	source.space = B_RGBA32;
	source.width = 3;
	source.height = 1;

	FrameBuffer fb(3, 1);
	Painter painter(&fb);
	painter.SetDrawingMode(B_OP_OVER);
	painter.DrawBitmap(source, BPoint(0, 0));
	EXPECT_EQ(fb.ColorAt(0, 0), kRed);
	EXPECT_EQ(fb.ColorAt(1, 0), kWhite);
	EXPECT_EQ(fb.ColorAt(2, 0), make_color(127, 127, 255));

	painter.SetDrawingMode(B_OP_COPY);
	painter.DrawBitmap(source, BPoint(0, 0));
	EXPECT_EQ(fb.ColorAt(1, 0), kBlack);
	EXPECT_EQ(fb.ColorAt(2, 0), kBlue);
}


TEST(Painter, BBitmapThroughTheSystemColourMap)
{
	// 16 x 16 as a mini icon: a black pixel, the rest transparent but one
	// row of white.
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(icon.InitCheck(), B_OK);
	std::vector<uint8> bits(256, B_TRANSPARENT_MAGIC_CMAP8);
	bits[0] = 0;
	for (int32 x = 0; x < 16; x++)
		bits[16 * 2 + x] = 215;
	icon.SetBits(bits.data(), bits.size(), 0, B_CMAP8);

	FrameBuffer fb(18, 18);
	fb.Clear(kBlue);
	Painter painter(&fb);
	painter.SetDrawingMode(B_OP_OVER);
	painter.SetOrigin(BPoint(1, 1));
	painter.DrawBitmap(BitmapSource::Of(&icon), BPoint(0, 0));
	EXPECT_EQ(fb.ColorAt(1, 1), kBlack);
	EXPECT_EQ(fb.ColorAt(2, 1), kBlue);
	EXPECT_EQ(fb.ColorAt(5, 3), kWhite);
	EXPECT_EQ(fb.ColorAt(16, 16), kBlue);
	EXPECT_EQ(fb.ColorAt(17, 3), kBlue);
}


TEST(FrameBuffer, SizesAndWrappedMemory)
{
	FrameBuffer fb;
	EXPECT_EQ(fb.SetSize(3, 2), B_OK);
	EXPECT_EQ(fb.ColorAt(2, 1), kWhite);
	EXPECT_EQ(fb.PixelAt(3, 0), 0u) << "outside reads as 0";
	fb.SetPixel(-1, 0, 0); // ignored

	// Sizes no window may have are refused, and leave nothing allocated.
	EXPECT_EQ(fb.SetSize(-1, 5), B_BAD_VALUE);
	EXPECT_FALSE(fb.IsValid());
	EXPECT_EQ(fb.SetSize(20000, 20000), B_BAD_VALUE);
	EXPECT_FALSE(fb.IsValid());
	Painter painter(&fb);
	painter.FillRect(BRect(0, 0, 10, 10)); // nothing to draw on, no crash

	// A wrapped surface honours its stride and is copied tightly.
	uint32 bits[4 * 2] = {};
	FrameBuffer wrapped(bits, 2, 2, 16);
	Painter p2(&wrapped);
	p2.SetHighColor(kRed);
	p2.FillRect(BRect(0, 0, 5, 5));
	EXPECT_EQ(bits[0], 0xffff0000u);
	EXPECT_EQ(bits[1], 0xffff0000u);
	EXPECT_EQ(bits[2], 0u) << "padding untouched";
	EXPECT_EQ(bits[4], 0xffff0000u);
	FrameBuffer copy(wrapped);
	EXPECT_EQ(copy.BytesPerRow(), 8);
	EXPECT_EQ(copy.ColorAt(1, 1), kRed);
}


namespace {

// A 3 x 2 CMAP8 bitmap with transparent pixels, on a palette of its own.
class ScaleBitmap {
public:
	ScaleBitmap()
	{
		for (int32 i = 0; i < 256; i++)
			fPalette[i] = make_color(i, 255 - i, i / 2);
		fSource.bits = kBits;
		fSource.bytesPerRow = 4;
		fSource.space = B_CMAP8;
		fSource.width = 3;
		fSource.height = 2;
		fSource.palette = fPalette;
	}

	const BitmapSource& Source() const { return fSource; }

private:
	static constexpr uint8 kBits[] = {1, 255, 2, 0, 3, 4, 255, 0};

	rgb_color fPalette[256];
	BitmapSource fSource;
};

struct ScaleCase {
	const char* name;
	std::function<void(Painter&)> draw;
};

// Drawing of every kind, to compare at scale 1 and 2.
std::vector<ScaleCase>
scale_cases(const BitmapSource& bitmap)
{
	return {
		{"fill with origin",
			[](Painter& p) {
				p.SetOrigin(BPoint(2, 1));
				p.FillRect(BRect(0, 0, 3.4f, 2.5f));
			}},
		{"outline", [](Painter& p) { p.StrokeRect(BRect(1, 1, 8, 6)); }},
		{"thin outline", [](Painter& p) { p.StrokeRect(BRect(1, 1, 2, 6)); }},
		{"straight lines",
			[](Painter& p) {
				p.StrokeLine(BPoint(0, 2), BPoint(9, 2));
				p.StrokeLine(BPoint(7, 7), BPoint(7, 0));
			}},
		{"pattern in copy and over",
			[](Painter& p) {
				p.SetLowColor(kRed);
				p.FillRect(BRect(0, 0, 4, 7), B_MIXED_COLORS);
				p.SetDrawingMode(B_OP_OVER);
				p.SetHighColor(kBlue);
				p.FillRect(BRect(3, 0, 9, 7), B_MIXED_COLORS);
			}},
		{"invert",
			[](Painter& p) {
				p.FillRect(BRect(0, 0, 4, 4));
				p.InvertRect(BRect(2, 2, 7, 6));
			}},
		{"bitmap over and copy",
			[bitmap](Painter& p) {
				p.SetDrawingMode(B_OP_OVER);
				p.DrawBitmap(bitmap, BPoint(1, 1));
				p.SetDrawingMode(B_OP_COPY);
				p.DrawBitmap(bitmap, BPoint(5, 4));
			}},
		{"bitmap stretched",
			[bitmap](Painter& p) {
				p.DrawBitmap(bitmap, BRect(0, 0, 2, 1), BRect(1, 1, 9, 6));
			}},
		{"clipped by a region with a hole",
			[](Painter& p) {
				ClipRegion clip(IntRect{1, 1, 8, 6});
				clip.Exclude(IntRect{3, 2, 5, 4});
				p.SetClipping(clip);
				p.FillRect(BRect(0, 0, 9, 7));
			}},
	};
}

// Draws the case on 10 x 8 units at scale 1 and at scale 2; the device
// pixels at scale 2 that differ from their unit at scale 1.
int32
pixels_unlike_scale_one(const ScaleCase& c)
{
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
		for (int32 x = 0; x < two.Width(); x++)
			wrong += two.PixelAt(x, y) != one.PixelAt(x / 2, y / 2);
	}
	return wrong;
}

// The topmost row of fb with ink over 128; -1 when there is none.
int32
top_ink_row(const FrameBuffer& fb)
{
	for (int32 y = 0; y < fb.Height(); y++) {
		for (int32 x = 0; x < fb.Width(); x++) {
			if (ink_at(fb, x, y) > 128)
				return y;
		}
	}
	return -1;
}

// Row y of fb: '#' where the ink is over 192, '+' over 64, else '.'.
std::string
ink_row(const FrameBuffer& fb, int32 y)
{
	std::string row;
	for (int32 x = 0; x < fb.Width(); x++) {
		int32 ink = ink_at(fb, x, y);
		row += ink > 192 ? '#' : ink > 64 ? '+' : '.';
	}
	return row;
}

// The units of 2 x 2 device pixels of fb that are not of one colour.
int32
uneven_units(const FrameBuffer& fb)
{
	int32 uneven = 0;
	for (int32 y = 0; y < fb.Height(); y += 2) {
		for (int32 x = 0; x < fb.Width(); x += 2) {
			uint32 p = fb.PixelAt(x, y);
			uneven += fb.PixelAt(x + 1, y) != p || fb.PixelAt(x, y + 1) != p
				|| fb.PixelAt(x + 1, y + 1) != p;
		}
	}
	return uneven;
}

} // namespace


// On a HiDPI framebuffer every unit of the coordinates is scale x scale
// device pixels; text and slanted lines are drawn at device resolution.
TEST(PainterScale, EveryUnitCoversScaleByScaleDevicePixels)
{
	ScaleBitmap bitmap;
	for (const ScaleCase& c : scale_cases(bitmap.Source()))
		EXPECT_EQ(pixels_unlike_scale_one(c), 0) << c.name;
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
		EXPECT_EQ(picture(fb),
			"##......\n"
			"#####...\n"
			"..######\n"
			".....###\n")
			<< (reversed ? "reversed" : "");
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
		EXPECT_EQ(count, 3) << "row " << y;
	}
	EXPECT_EQ(fb.PixelAt(9, 0) & 0xffffff, 0u);
	EXPECT_EQ(fb.PixelAt(0, 29) & 0xffffff, 0u);
}


TEST(PainterScale, TextIsRasterisedAtDeviceResolutionInTheSameLayout)
{
	BFont font;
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
		painter->SetFont(font.FaceID(), font.Size());
		painter->SetHighColor(kBlack);
		(painter == &atOne ? advanceOne : advanceTwo) = painter->DrawString("l",
			-1, baseline);
	}
	EXPECT_EQ(advanceTwo, advanceOne);
	EXPECT_EQ(advanceTwo, font.StringWidth("l"));

	int32 topOne = top_ink_row(one);
	int32 topTwo = top_ink_row(two);
	ASSERT_GE(topOne, 0);
	EXPECT_EQ(topTwo, topOne * 2);
	for (int32 y = topTwo; y < 30; y++) {
		std::string row = ink_row(two, y);
		EXPECT_EQ(row.find('+'), std::string::npos) << "blurred: " << row;
		size_t stem = row.find("##");
		ASSERT_NE(stem, std::string::npos) << row;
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
	painter.SetFont(font.FaceID(), font.Size());
	painter.SetHighColor(kBlack);
	painter.DrawString("Documents", -1, BPoint(2, 15));
	EXPECT_GT(uneven_units(word), 10);
}
