#include <gtest/gtest.h>

#include <Errors.h>
#include <Font.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Ink.h"
#include "render/Painter.h"


TEST(Font, WidthsAreWholePixelsAndAddUpWithinAPixel)
{
	BFont font;
	EXPECT_EQ(font.StringWidth(""), 0);
	EXPECT_EQ(font.StringWidth(NULL), 0);
	EXPECT_EQ(font.StringWidth("abc", 0), 0);
	EXPECT_GT(font.StringWidth("W"), 0);

	const char* pieces[][2] = {
		{"Docu", "ments"},
		{"README", ".txt"},
		{"a", "b"},
		{"Ünïcödé ", "ångström"},
		{"file with spaces", " 2"},
	};
	for (auto& piece : pieces) {
		std::string whole = std::string(piece[0]) + piece[1];
		float width = font.StringWidth(whole.c_str());
		EXPECT_EQ(width, (float)(int32)width);
		// Each width is its text's advance rounded once, and kerning
		// between the pieces counts only in the whole.
		EXPECT_NEAR(width,
			font.StringWidth(piece[0]) + font.StringWidth(piece[1]), 1)
			<< whole;
		// A length counts bytes and measures the prefix.
		EXPECT_EQ(font.StringWidth(whole.c_str(), strlen(piece[0])),
			font.StringWidth(piece[0]))
			<< whole;
	}
	// A length past a NUL stops at the NUL.
	EXPECT_EQ(font.StringWidth("ab\0cd", 5), font.StringWidth("ab"));

	// Wider text at a larger size.
	BFont big(font);
	big.SetSize(font.Size() * 2);
	EXPECT_GT(big.StringWidth("Documents"),
		font.StringWidth("Documents") * 1.5f);
}


TEST(Font, MalformedUTF8IsMeasuredNotTrusted)
{
	BFont font;
	// Each bad byte counts as one replacement character; none reads past
	// the length it is given.
	float replacement = font.StringWidth("\xef\xbf\xbd");
	float two = font.StringWidth("\xef\xbf\xbd\xef\xbf\xbd");
	EXPECT_EQ(font.StringWidth("\xff"), replacement);
	EXPECT_EQ(font.StringWidth("\xc3"), replacement);
	EXPECT_EQ(font.StringWidth("\xe2\x82"), two);
	EXPECT_EQ(font.StringWidth("\xc0\xaf"), two);
	char truncated[] = {'a', (char)0xc3, (char)0xa9};
	EXPECT_EQ(font.StringWidth(truncated, 2),
		font.StringWidth("a\xef\xbf\xbd"));
}


TEST(Font, HeightsFitTheRowsAndTheFontsDiffer)
{
	font_height height;
	be_plain_font->GetHeight(&height);
	EXPECT_GT(height.ascent, 0);
	EXPECT_GT(height.descent, 0);
	EXPECT_LE(height.ascent + height.descent, 15);
	EXPECT_GE(height.leading, 0);

	EXPECT_EQ(BFont(), *be_plain_font);
	EXPECT_NE(*be_bold_font, *be_plain_font);
	EXPECT_NE(be_bold_font->StringWidth("Wide bold words"),
		be_plain_font->StringWidth("Wide bold words"));
	// The narrowest and widest letters share one advance in a fixed-width font.
	EXPECT_EQ(be_fixed_font->StringWidth("iiii"),
		be_fixed_font->StringWidth("WWWW"));
}


TEST(Font, SetFaceSwitchesBetweenRegularAndBold)
{
	BFont font(be_plain_font);
	EXPECT_EQ(font.Face(), (uint16)B_REGULAR_FACE);
	font.SetFace(B_BOLD_FACE);
	EXPECT_EQ(font.Face(), (uint16)B_BOLD_FACE);
	EXPECT_EQ(font, *be_bold_font);
	font.SetFace(B_REGULAR_FACE);
	EXPECT_EQ(font, *be_plain_font);
	// Other faces are kept as asked, on the face the font has.
	font.SetFace(B_ITALIC_FACE);
	EXPECT_EQ(font.Face(), (uint16)B_ITALIC_FACE);
	EXPECT_EQ(font.StringWidth("Wide words"),
		be_plain_font->StringWidth("Wide words"));
}


TEST(Font, CharactersTheFaceLacksComeFromAFontThatHasThem)
{
	// DejaVu Sans Mono has no U+01C4 (DZ with caron), DejaVu Sans has; no
	// font has U+10FFFD, which stays the face's own "missing" box.
	font_family family;
	be_fixed_font->GetFamilyAndStyle(&family, NULL);
	if (strcmp(family, "DejaVu Sans Mono") != 0)
		GTEST_SKIP() << "the fixed font is " << family;
	const char* lacking = "\u01c4";
	const char* nowhere = "\U0010fffd";
	float cell = be_fixed_font->StringWidth("m");
	EXPECT_EQ(be_fixed_font->StringWidth(nowhere), cell);
	EXPECT_NE(be_fixed_font->StringWidth(lacking), cell);

	// And it is drawn as wide as it is measured.
	FrameBuffer fb(60, 20);
	Painter painter(&fb);
	painter.SetFont(be_fixed_font->FaceID(), be_fixed_font->Size());
	painter.SetHighColor(make_color(0, 0, 0));
	EXPECT_EQ(painter.DrawString(lacking, -1, BPoint(2, 14)),
		be_fixed_font->StringWidth(lacking));
	EXPECT_GT(find_ink(fb).right - find_ink(fb).left + 1, (int32)cell);
}


TEST(Font, FamiliesAndStyles)
{
	BFont font;
	font_family family;
	font_style style;
	font.GetFamilyAndStyle(&family, &style);
	EXPECT_STRNE(family, "");

	BFont named;
	EXPECT_EQ(named.SetFamilyAndStyle("DejaVu Sans", "Bold"), B_OK);
	named.GetFamilyAndStyle(&family, &style);
	EXPECT_STREQ(family, "DejaVu Sans");
	EXPECT_STREQ(style, "Bold");

	BFont unknown;
	EXPECT_EQ(unknown.SetFamilyAndStyle("No Such Family At All", NULL),
		B_NAME_NOT_FOUND);
	// A failed lookup leaves the font as it was, here still equal to a default one.
	EXPECT_EQ(unknown, BFont());
}


TEST(Font, ManyThreadsMeasureAlike)
{
	const char* texts[] = {"alpha", "Beta gamma", "ΔΕΖ",
		"long name of a file.txt"};
	std::vector<float> expected;
	BFont font;
	font.SetSize(17); // a size no other test has cached yet
	for (const char* text : texts)
		expected.push_back(BFont(font).StringWidth(text));

	BFont fresh;
	// Nothing measures at this size before the threads start, so they all meet it for the first
	// time together. The widths taken at 17 serve only for the size comparison at the end.
	fresh.SetSize(19);
	// Sized before any thread starts, so the pointers handed out stay valid. Each thread appends
	// only to its own vector, which needs no lock.
	std::vector<std::vector<float>> results(8);
	std::vector<std::thread> threads;
	for (auto& result : results) {
		threads.emplace_back([&, r = &result]() {
			for (int round = 0; round < 50; round++)
				for (const char* text : texts)
					r->push_back(fresh.StringWidth(text));
		});
	}
	for (auto& thread : threads)
		thread.join();
	for (auto& result : results) {
		ASSERT_EQ(result.size(), 50 * std::size(texts));
		// Widths were appended in the order of texts, so the index wraps at 4: entry 5 is the
		// second text in the second round.
		for (size_t i = 0; i < result.size(); i++)
			EXPECT_EQ(result[i], results[0][i % std::size(texts)]);
	}
	EXPECT_GT(results[0][0], expected[0]);
}


TEST(Font, DrawStringInksAboveTheBaselineWithinItsWidth)
{
	struct Case {
		const char* text;
		bool descends;
	} cases[] = {
		{"HELLO", false},
		{"Documents", false},
		{"gjpqy", true},
		{"W", false},
	};
	BFont font;
	font_height height;
	font.GetHeight(&height);
	for (const Case& c : cases) {
		FrameBuffer fb(120, 30);
		Painter painter(&fb);
		painter.SetFont(font.FaceID(), font.Size());
		painter.SetHighColor(make_color(0, 0, 0));
		const BPoint baseline(10, 15);
		float advance = painter.DrawString(c.text, -1, baseline);
		EXPECT_EQ(advance, font.StringWidth(c.text)) << c.text;

		Ink ink = find_ink(fb);
		ASSERT_GT(ink.count, 0) << c.text;
		// Glyphs may overhang their advance by a pixel at either side.
		EXPECT_GE(ink.left, 10 - 1) << c.text;
		EXPECT_LE(ink.right, 10 + (int32)advance) << c.text;
		EXPECT_GE(ink.top, 15 - (int32)height.ascent) << c.text;
		if (c.descends) {
			EXPECT_GE(ink.bottom, 15) << c.text;
			EXPECT_LT(ink.bottom, 15 + (int32)height.descent) << c.text;
		} else
			EXPECT_EQ(ink.bottom, 14) << c.text;
	}
}


TEST(Font, DrawStringBlendsOverWhatIsThereAndObeysTheClipping)
{
	FrameBuffer fb(60, 20);
	fb.Clear(make_color(0, 0, 255));
	Painter painter(&fb);
	painter.SetHighColor(make_color(255, 0, 0));
	// The rectangle's edges are inclusive: column 29 may still be drawn, column 30 may not.
	painter.SetClipping(ClipRegion(IntRect{0, 0, 29, 19}));
	painter.DrawString("MMMMMMMMMM", -1, BPoint(2, 14));

	bool sawRed = false;
	bool sawBlend = false;
	for (int32 y = 0; y < 20; y++) {
		for (int32 x = 0; x < 60; x++) {
			rgb_color c = fb.ColorAt(x, y);
			// Neither text nor background has green, so blending cannot produce any. Red and blue
			// trade off against each other: a pixel with red at 100 must have blue at 155.
			EXPECT_EQ(c.green, 0);
			// Antialiasing mixes the text into the blue background.
			EXPECT_EQ(c.red + c.blue, 255) << x << "," << y;
			if (x >= 30) {
				EXPECT_EQ(c, make_color(0, 0, 255))
					<< "drawn outside the clipping";
			}
			sawRed |= c.red == 255;
			sawBlend |= c.red > 0 && c.red < 255;
		}
	}
	// Untouched background also passes the sum check, as 0 + 255, so these two flags prove that
	// text was drawn, with both fully and partly covered pixels.
	EXPECT_TRUE(sawRed);
	EXPECT_TRUE(sawBlend);
}
