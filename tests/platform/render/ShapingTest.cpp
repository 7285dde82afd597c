// Names in every script: measured as HarfBuzz's own tool shapes them, drawn
// in the order they read, accents on their letters, emoji in colour.

#include <gtest/gtest.h>

#include <Font.h>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ChildProcess.h"
#include "TempFolder.h"
#include "render/FontEngine.h"
#include "Ink.h"
#include "render/Painter.h"
#include "render/ShapeCache.h"
#include "render/ShapedText.h"

namespace {

struct Name {
	const char* label;
	const char* text;
	// The same text as valid UTF-8, for the reference shaping.
	const char* valid;
	bool emoji;
};

const Name kNames[] = {
	{"arabic lam-alef", "\u0633\u0644\u0627\u0645.txt", NULL, false},
	{"hebrew", "\u05e9\u05dc\u05d5\u05dd", NULL, false},
	{"hebrew and latin", "notes \u05e9\u05dc\u05d5\u05dd 2", NULL, false},
	{"devanagari conjunct", "\u0915\u094d\u0937\u092e\u093e", NULL, false},
	{"thai", "\u0e2a\u0e27\u0e31\u0e2a\u0e14\u0e35", NULL, false},
	{"cjk", "\u65e5\u672c\u8a9e\u306e\u30d5\u30a1\u30a4\u30eb", NULL, false},
	{"combining acute", "Cafe\u0301", NULL, false},
	{"precomposed acute", "Caf\u00e9", NULL, false},
	{"emoji", "\U0001f389\U0001f642", NULL, true},
	{"invalid utf-8", "bad\xff\xfename", "bad\ufffd\ufffdname", false},
	{"latin", "AVATAR To Wa.txt", NULL, false},
};


std::vector<uint32>
characters_of(const char* text)
{
	std::vector<uint32> result;
	int32 length = (int32)strlen(text);
	for (int32 i = 0; i < length;) {
		int32 bytes;
		result.push_back(FontEngine::DecodeUTF8(text + i, length - i, &bytes));
		i += bytes;
	}
	return result;
}


// The font fontconfig gives the plain font's family for all of a text's
// letters (spaces, digits and punctuation aside): the first of its sorted
// list with all of them, a colour font first for emoji.
bool
font_for(const char* text, bool emoji, std::string* file, int* index)
{
	font_family family;
	be_plain_font->GetFamilyAndStyle(&family, NULL);
	FcPattern* pattern = FcPatternCreate();
	FcPatternAddString(pattern, FC_FAMILY, (const FcChar8*)family);
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcFontSet* fonts = FcFontSort(NULL, pattern, FcTrue, NULL, &result);
	FcPatternDestroy(pattern);
	if (fonts == NULL)
		return false;
	std::vector<uint32> wanted;
	for (uint32 c : characters_of(text)) {
		if (c > 0x40 && !(c >= 0x5b && c <= 0x60) && c != 0xfffd)
			wanted.push_back(c);
	}
	bool found = false;
	for (int pass = emoji ? 0 : 1; pass < 2 && !found; pass++) {
		for (int i = 0; i < fonts->nfont && !found; i++) {
			FcCharSet* has = NULL;
			FcBool colour = FcFalse;
			FcPatternGetBool(fonts->fonts[i], FC_COLOR, 0, &colour);
			if ((pass == 0 && !colour) || (pass == 1 && !emoji && colour)
				|| FcPatternGetCharSet(fonts->fonts[i], FC_CHARSET, 0, &has)
					!= FcResultMatch)
				continue;
			found = std::all_of(wanted.begin(), wanted.end(),
				[&](uint32 c) { return FcCharSetHasChar(has, c); });
			FcChar8* path = NULL;
			if (found
				&& FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path)
					== FcResultMatch) {
				*file = (const char*)path;
				*index = 0;
				FcPatternGetInteger(fonts->fonts[i], FC_INDEX, 0, index);
			}
		}
	}
	FcFontSetDestroy(fonts);
	return found;
}


std::string
find_program(const char* name)
{
	const char* path = getenv("PATH");
	std::stringstream folders(path != NULL ? path : "/usr/bin");
	std::string folder;
	while (std::getline(folders, folder, ':')) {
		std::string candidate = folder + "/" + name;
		if (access(candidate.c_str(), X_OK) == 0)
			return candidate;
	}
	return "";
}


// The sum of the advances hb-shape gives for text in a font at a size, in
// pixels; negative when it could not be run.
double
reference_advance(const std::string& program, const std::string& file,
	int index, float size, const char* text)
{
	TempFolder folder;
	std::string output = folder / "shaped.json";
	// At 64 units a pixel, its whole-unit advances are 1/64 pixel.
	int status = run_program({program, "--font-file=" + file,
								 "--face-index=" + std::to_string(index),
								 "--font-size="
									 + std::to_string(
										 (int)std::lround(size * 64)),
								 "--output-format=json", "--no-glyph-names",
								 "--text=" + std::string(text)},
		output);
	if (status != 0)
		return -1;
	std::ifstream in(output);
	std::string json((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	std::regex advance("\"ax\":(-?[0-9]+)");
	double sum = 0;
	for (std::sregex_iterator it(json.begin(), json.end(), advance), end;
		 it != end; ++it)
		sum += std::stod((*it)[1]);
	return sum / 64;
}


FrameBuffer
draw(const char* text, const BFont& font, BPoint baseline, int32 width = 300,
	int32 height = 80, int32 scale = 1)
{
	FrameBuffer fb(width * scale, height * scale);
	fb.Clear(make_color(255, 255, 255));
	Painter painter(&fb);
	painter.SetScale(scale);
	painter.ClipToFrameBuffer();
	painter.SetFont(font.FaceID(), font.Size());
	painter.SetHighColor(make_color(0, 0, 0));
	painter.DrawString(text, -1, baseline);
	return fb;
}


// Where a letter drawn alone matches the line best: the pen position (on
// the line's baseline) whose pixels differ least from the letter's.
int32
find_letter(const FrameBuffer& line, const char* letter, const BFont& font,
	BPoint baseline)
{
	FrameBuffer alone = draw(letter, font, BPoint(0, baseline.y), line.Width(),
		line.Height());
	Ink ink = find_ink(alone);
	int32 best = -1;
	int64 bestScore = INT64_MAX;
	for (int32 shift = -ink.left; shift + ink.right < line.Width(); shift++) {
		int64 score = 0;
		for (int32 y = ink.top; y <= ink.bottom; y++) {
			for (int32 x = ink.left; x <= ink.right; x++) {
				score += std::abs((int)(alone.PixelAt(x, y) & 0xff)
					- (int)(line.PixelAt(x + shift, y) & 0xff));
			}
		}
		if (score < bestScore) {
			bestScore = score;
			best = shift;
		}
	}
	return best;
}

} // namespace


TEST(Shaping, WidthsAreHarfBuzzsAdvancesInTheFontFontconfigGives)
{
	std::string program = find_program("hb-shape");
	if (program.empty())
		GTEST_SKIP() << "no hb-shape (Debian's libharfbuzz-bin)";
	BFont font;
	for (float size : {11.0f, 24.0f}) {
		font.SetSize(size);
		for (const Name& name : kNames) {
			const char* valid = name.valid != NULL ? name.valid : name.text;
			std::string file;
			int index = 0;
			ASSERT_TRUE(font_for(valid, name.emoji, &file, &index))
				<< "no font has the letters of " << name.label;
			double expected = reference_advance(program, file, index, size,
				valid);
			ASSERT_GE(expected, 0) << name.label;
			EXPECT_NEAR(font.StringWidth(name.text), expected, 1)
				<< name.label << " in " << file << " at " << size;
		}
	}
}


TEST(Shaping, WidthArraysMeasureAsStringWidthDoes)
{
	BFont font;
	const char* texts[] = {kNames[0].text, kNames[2].text, kNames[8].text,
		kNames[9].text, "plain"};
	const int32 lengths[] = {-1, 9, -1, 5, 0};
	float widths[5] = {-1, -1, -1, -1, -1};
	font.GetStringWidths(texts, lengths, 5, widths);
	for (int i = 0; i < 5; i++)
		EXPECT_EQ(widths[i], font.StringWidth(texts[i], lengths[i])) << i;
	EXPECT_EQ(widths[4], 0);
	// A prefix by bytes: "notes ש" is 8 bytes, the first Hebrew
	// letter cut in half at 9 draws as a replacement character.
	EXPECT_GT(widths[1], font.StringWidth("notes "));
}


TEST(Shaping, LettersJoinAndCombine)
{
	BFont font;
	font.SetSize(24);
	std::shared_ptr<const ShapedText> shaped;
	// Lam and alef make one glyph; four letters, three glyphs.
	shaped = FontEngine::Default().Shape(font.FaceID(), 24,
		"\u0633\u0644\u0627\u0645", -1);
	EXPECT_EQ(shaped->glyphs.size(), 3u);
	EXPECT_TRUE(shaped->rightToLeft);
	// The conjunct ksha is not three glyphs in a row with a visible virama.
	shaped = FontEngine::Default().Shape(font.FaceID(), 24,
		"\u0915\u094d\u0937", -1);
	EXPECT_LT(shaped->glyphs.size(), 3u);
	// e and a combining acute are drawn as the precomposed letter is.
	EXPECT_EQ(font.StringWidth("Cafe\u0301"), font.StringWidth("Caf\u00e9"));
	FrameBuffer decomposed = draw("Cafe\u0301", font, BPoint(10, 40));
	FrameBuffer precomposed = draw("Caf\u00e9", font, BPoint(10, 40));
	FrameBuffer plain = draw("Cafe", font, BPoint(10, 40));
	Ink e = find_ink(plain);
	// The accent's ink: what the decomposed name has beyond "Cafe".
	Ink accent;
	for (int32 y = 0; y < plain.Height(); y++) {
		for (int32 x = 0; x < plain.Width(); x++) {
			if (decomposed.PixelAt(x, y) == plain.PixelAt(x, y))
				continue;
			accent.count++;
			accent.left = std::min(accent.left, x);
			accent.right = std::max(accent.right, x);
			accent.bottom = std::max(accent.bottom, y);
		}
	}
	ASSERT_GT(accent.count, 0);
	int32 eLeft = 10 + font.StringWidth("Caf");
	EXPECT_GE(accent.left, eLeft - 1);
	EXPECT_LE(accent.right, e.right + 1);
	// Above the top of the lower-case letters, which "Cafe" reaches at
	// its "a", "e" and the bar of its "f".
	int32 xTop = find_ink(draw("ae", font, BPoint(10, 40))).top;
	EXPECT_LT(accent.bottom, xTop);
	Ink both = find_ink(decomposed);
	Ink other = find_ink(precomposed);
	EXPECT_EQ(both.right, other.right);
	EXPECT_EQ(both.top, other.top);
}


TEST(Shaping, HebrewReadsRightToLeftAndLatinLeftToRight)
{
	BFont font;
	font.SetSize(32);
	const BPoint baseline(10, 50);
	// Shin and lamed look alike in no part; "o" and "k" neither.
	const char* mixed = "ok \u05e9\u05dc";
	FrameBuffer line = draw(mixed, font, baseline);
	int32 o = find_letter(line, "o", font, baseline);
	int32 k = find_letter(line, "k", font, baseline);
	int32 shin = find_letter(line, "\u05e9", font, baseline);
	int32 lamed = find_letter(line, "\u05dc", font, baseline);
	EXPECT_LT(o, k);
	EXPECT_LT(k, lamed);
	EXPECT_LT(lamed, shin) << "the first Hebrew letter is the rightmost";

	// A Hebrew name with a Latin word inside: the paragraph goes right to
	// left, the word inside still left to right.
	const char* hebrewFirst = "\u05e9 ok \u05dc";
	line = draw(hebrewFirst, font, baseline);
	o = find_letter(line, "o", font, baseline);
	k = find_letter(line, "k", font, baseline);
	shin = find_letter(line, "\u05e9", font, baseline);
	lamed = find_letter(line, "\u05dc", font, baseline);
	EXPECT_LT(lamed, o);
	EXPECT_LT(o, k);
	EXPECT_LT(k, shin);
	// All of it within its width.
	Ink ink = find_ink(line);
	EXPECT_GE(ink.left, 10 - 1);
	EXPECT_LE(ink.right, 10 + (int32)font.StringWidth(hebrewFirst) + 1);
}


TEST(Shaping, EmojiAreDrawnInColourAtTheTextSize)
{
	BFont font;
	// The plain face has no glyph for the first two; it has one of its own
	// for U+1F600, which still shows in colour, after a space too.
	for (const char* text : {"\U0001f389\U0001f642", " \U0001f600"}) {
		for (float size : {11.0f, 30.0f}) {
			font.SetSize(size);
			FrameBuffer fb = draw(text, font, BPoint(10, 50));
			Ink ink = find_ink(fb);
			ASSERT_GT(ink.count, 0) << text << size;
			EXPECT_GT(ink.coloured, ink.count / 3) << text << size;
			// Scaled to the size: about as high as the size, within the
			// width.
			EXPECT_LE(ink.bottom - ink.top + 1, size * 1.4f) << text << size;
			EXPECT_GE(ink.bottom - ink.top + 1, size * 0.7f) << text << size;
			EXPECT_GE(ink.left, 10 - 1) << text << size;
			EXPECT_LE(ink.right, 10 + font.StringWidth(text)) << text << size;
		}
	}
	// Blended over what is there like a bitmap: the background shows
	// where the emoji is transparent, and nothing comes out in the high
	// colour's hue.
	FrameBuffer fb(60, 40);
	fb.Clear(make_color(0, 0, 255));
	Painter painter(&fb);
	font.SetSize(20);
	painter.SetFont(font.FaceID(), font.Size());
	painter.SetHighColor(make_color(255, 0, 0));
	painter.DrawString("\U0001f642", -1, BPoint(5, 30));
	EXPECT_EQ(fb.ColorAt(5, 5), make_color(0, 0, 255));
	EXPECT_NE(fb.ColorAt(5 + 10, 22), make_color(0, 0, 255));
}


TEST(Shaping, BadBytesDrawAsReplacementCharacters)
{
	BFont font;
	font.SetSize(16);
	FrameBuffer bad = draw("bad\xff\xfename\xc3", font, BPoint(5, 30));
	FrameBuffer fixed = draw("bad\ufffd\ufffdname\ufffd", font, BPoint(5, 30));
	EXPECT_EQ(font.StringWidth("bad\xff\xfename\xc3"),
		font.StringWidth("bad\ufffd\ufffdname\ufffd"));
	for (int32 y = 0; y < bad.Height(); y++) {
		for (int32 x = 0; x < bad.Width(); x++)
			ASSERT_EQ(bad.PixelAt(x, y), fixed.PixelAt(x, y)) << x << "," << y;
	}
	// The whole name, up to its last replacement character.
	EXPECT_GT(find_ink(bad).right, 5 + font.StringWidth("bad\ufffd\ufffdname"));
}


TEST(Shaping, OnAHiDPIScreenGlyphsStandAtScaleTimesTheirPlace)
{
	BFont font;
	for (const Name& name : kNames) {
		FrameBuffer one = draw(name.text, font, BPoint(4, 14), 200, 20, 1);
		FrameBuffer two = draw(name.text, font, BPoint(4, 14), 200, 20, 2);
		Ink a = find_ink(one);
		Ink b = find_ink(two);
		ASSERT_GT(b.count, 0) << name.label;
		// The same layout, each unit two pixels: the ink's ends within a
		// unit or so of twice the unit ink's, and as tall at most twice.
		EXPECT_NEAR(b.left, 2 * a.left, 3) << name.label;
		EXPECT_NEAR(b.right, 2 * a.right + 1, 4) << name.label;
		EXPECT_LE(b.right, 2 * (4 + (int32)font.StringWidth(name.text)) + 3)
			<< name.label;
	}
}


TEST(Shaping, CaretsAndHitsFollowTheDrawnOrder)
{
	BFont font;
	font.SetSize(20);
	auto shape = [&](const char* text) {
		return FontEngine::Default().Shape(font.FaceID(), 20, text, -1);
	};
	// Latin: offsets grow to the right; a hit in a letter's left half is
	// before it, in its right half after it.
	auto latin = shape("abc");
	int32 a = latin->CaretAt(0), b = latin->CaretAt(1), end = latin->CaretAt(3);
	EXPECT_EQ(a, 0);
	EXPECT_LT(a, b);
	EXPECT_EQ(end, latin->advance);
	EXPECT_EQ(latin->OffsetAt(b - 64), 1);
	EXPECT_EQ(latin->OffsetAt(b + 64), 1);
	EXPECT_EQ(latin->OffsetAt(-100), 0);
	EXPECT_EQ(latin->OffsetAt(end + 100), 3);

	// Hebrew (two bytes a letter): the first letter stands at the right.
	auto hebrew = shape("\u05e9\u05dc\u05d5\u05dd");
	EXPECT_EQ(hebrew->CaretAt(0), hebrew->advance);
	EXPECT_GT(hebrew->CaretAt(2), hebrew->CaretAt(4));
	EXPECT_EQ(hebrew->CaretAt(8), 0);
	EXPECT_EQ(hebrew->OffsetAt(hebrew->advance - 32), 0);
	EXPECT_EQ(hebrew->OffsetAt(16), 8);
	EXPECT_EQ(hebrew->OffsetAt(-100), 8);

	// A ligature's characters share it: the caret inside lam-alef.
	auto arabic = shape("\u0644\u0627");
	ASSERT_EQ(arabic->glyphs.size(), 1u);
	int32 inside = arabic->CaretAt(2);
	EXPECT_GT(inside, 0);
	EXPECT_LT(inside, arabic->advance);
}


TEST(ShapeCache, KeepsTheRecentLinesWithinItsBound)
{
	ShapeCache cache(32, 16 * 4);
	auto line = std::make_shared<ShapedText>();
	line->advance = 640;
	cache.Add(ShapeCache::Key(0, 704, "first", 5), line);
	EXPECT_EQ(cache.Find(ShapeCache::Key(0, 704, "first", 5)), line);
	// Face, size and text all tell lines apart.
	EXPECT_EQ(cache.Find(ShapeCache::Key(1, 704, "first", 5)), nullptr);
	EXPECT_EQ(cache.Find(ShapeCache::Key(0, 768, "first", 5)), nullptr);
	EXPECT_EQ(cache.Find(ShapeCache::Key(0, 704, "first", 4)), nullptr);

	std::shared_ptr<const ShapedText> held = cache.Find(
		ShapeCache::Key(0, 704, "first", 5));
	for (int i = 0; i < 1000; i++) {
		std::string text = "line " + std::to_string(i);
		cache.Add(ShapeCache::Key(0, 704, text.c_str(), (int32)text.size()),
			std::make_shared<ShapedText>());
	}
	EXPECT_EQ(cache.Find(ShapeCache::Key(0, 704, "first", 5)), nullptr);
	int kept = 0;
	for (int i = 0; i < 1000; i++) {
		std::string text = "line " + std::to_string(i);
		kept += cache.Find(
					ShapeCache::Key(0, 704, text.c_str(), (int32)text.size()))
			!= NULL;
	}
	EXPECT_LE(kept, 32);
	EXPECT_GT(kept, 0);
	EXPECT_NE(cache.Find(ShapeCache::Key(0, 704, "line 999", 8)), nullptr);
	// A line handed out outlives its entry.
	EXPECT_EQ(held->advance, 640);

	// Widths alone: kept until a shard holds too many, then all of that
	// shard forgotten, never more than the bound.
	int32 width = -1;
	std::string key = ShapeCache::Key(0, 704, "measured", 8);
	EXPECT_FALSE(cache.FindWidth(key, &width));
	cache.AddWidth(key, 42);
	EXPECT_TRUE(cache.FindWidth(key, &width));
	EXPECT_EQ(width, 42);
	EXPECT_FALSE(
		cache.FindWidth(ShapeCache::Key(1, 704, "measured", 8), &width));
	for (int i = 0; i < 1000; i++) {
		std::string text = "width " + std::to_string(i);
		cache.AddWidth(ShapeCache::Key(0, 704, text.c_str(),
						   (int32)text.size()),
			i);
	}
	int widths = 0;
	for (int i = 0; i < 1000; i++) {
		std::string text = "width " + std::to_string(i);
		widths += cache.FindWidth(ShapeCache::Key(0, 704, text.c_str(),
									  (int32)text.size()),
			&width);
	}
	EXPECT_LE(widths, 64);
	EXPECT_GT(widths, 0);
	EXPECT_TRUE(
		cache.FindWidth(ShapeCache::Key(0, 704, "width 999", 9), &width));
	EXPECT_EQ(width, 999);
}


TEST(ShapeCache, WindowsDrawingAtOnceGetTheSameLines)
{
	// More names than the engine keeps, so that lines are shaped, dropped
	// and shaped again while other threads read them.
	std::vector<std::string> names;
	for (int i = 0; i < 3000; i++)
		names.push_back("\u05e9\u05dc\u05d5\u05dd " + std::to_string(i)
			+ " \U0001f642 caf\u00e9");
	BFont font;
	font.SetSize(13);
	std::vector<float> expected;
	for (const std::string& name : names)
		expected.push_back(font.StringWidth(name.c_str()));
	std::vector<int> wrong(6, 0);
	std::vector<std::thread> threads;
	for (int t = 0; t < 6; t++) {
		threads.emplace_back([&, t] {
			FrameBuffer fb(200, 20);
			Painter painter(&fb);
			painter.SetFont(font.FaceID(), font.Size());
			for (size_t i = t; i < names.size() * 2; i += 3) {
				size_t n = i % names.size();
				float width = i % 2 == 0
					? painter.DrawString(names[n].c_str(), -1, BPoint(0, 14))
					: font.StringWidth(names[n].c_str());
				wrong[t] += width != expected[n];
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	for (int t = 0; t < 6; t++)
		EXPECT_EQ(wrong[t], 0) << t;
}
