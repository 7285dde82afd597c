#ifndef _RENDER_SHAPED_TEXT_H
#define _RENDER_SHAPED_TEXT_H

#include <SupportDefs.h>

#include <vector>

// One glyph of a shaped line. Positions are in 1/64 pixel at the size the
// text was shaped at, from the pen's start, left to right as drawn.
struct ShapedGlyph {
	int32 face = 0; // the engine's face the glyph comes from
	uint32 index = 0; // the glyph's number in that face
	int32 x = 0; // where its origin stands on the line
	int32 y = 0; // how far its origin is raised above the baseline
	int32 advance = 0;
	int32 character = 0; // the first character of its cluster
	bool rightToLeft = false;
};

// A line of text as the shaper lays it out: its glyphs in the order they
// are drawn, and what measuring and hit-testing need.
struct ShapedText {
	std::vector<ShapedGlyph> glyphs;
	// Byte offset of each character in the text, and the text's length
	// as the last entry.
	std::vector<int32> characterStarts;
	int32 advance = 0; // 1/64 pixel
	bool rightToLeft = false; // the paragraph's direction

	// The width in whole pixels: the advance rounded.
	int32 Width() const { return WidthOf(advance); }
	static int32 WidthOf(int32 advance) { return (advance + 32) >> 6; }
	int32 CharacterCount() const { return (int32)characterStarts.size() - 1; }

	// Where a caret before the character starting at byte offset stands
	// (1/64 pixel from the start): the leading edge of that character in
	// its own direction; the end of the line for the text's length.
	int32 CaretAt(int32 offset) const;
	// The byte offset of the character boundary nearest to x (1/64 pixel
	// from the start), in the direction of the character under x.
	int32 OffsetAt(int32 x) const;

private:
	struct Span {
		int32 left;
		int32 right;
		bool rightToLeft;
	};
	void _CharacterSpans(std::vector<Span>* spans) const;
};

#endif
