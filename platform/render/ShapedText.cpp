#include "render/ShapedText.h"

#include <algorithm>
#include <climits>


// Each character's extent on the line. The characters of a cluster (a
// ligature, a letter with its marks) share its extent in equal parts, in
// the cluster's direction.
void
ShapedText::_CharacterSpans(std::vector<Span>* spans) const
{
	int32 count = CharacterCount();
	spans->assign(count, Span{INT32_MAX, INT32_MIN, rightToLeft});
	// A cluster's extent from its glyphs.
	std::vector<Span> clusters(count, Span{INT32_MAX, INT32_MIN, false});
	for (const ShapedGlyph& glyph : glyphs) {
		if (glyph.character < 0 || glyph.character >= count)
			continue;
		Span& span = clusters[glyph.character];
		span.left = std::min(span.left, glyph.x);
		span.right = std::max(span.right, glyph.x + glyph.advance);
		span.rightToLeft = glyph.rightToLeft;
	}
	for (int32 start = 0; start < count;) {
		int32 end = start + 1;
		while (end < count && clusters[end].left == INT32_MAX)
			end++;
		const Span& cluster = clusters[start];
		if (cluster.left != INT32_MAX) {
			int32 parts = end - start;
			int32 width = cluster.right - cluster.left;
			for (int32 i = 0; i < parts; i++) {
				int32 from = cluster.left + width * i / parts;
				int32 to = cluster.left + width * (i + 1) / parts;
				if (cluster.rightToLeft) {
					from = cluster.right - width * (i + 1) / parts;
					to = cluster.right - width * i / parts;
				}
				(*spans)[start + i] = Span{from, to, cluster.rightToLeft};
			}
		} else {
			for (int32 i = start; i < end; i++)
				(*spans)[i] = Span{0, 0, rightToLeft};
		}
		start = end;
	}
}


int32
ShapedText::CaretAt(int32 offset) const
{
	int32 count = CharacterCount();
	auto found = std::lower_bound(characterStarts.begin(),
		characterStarts.end(), offset);
	int32 character = (int32)(found - characterStarts.begin());
	if (character >= count)
		return rightToLeft ? 0 : advance;
	std::vector<Span> spans;
	_CharacterSpans(&spans);
	const Span& span = spans[character];
	return span.rightToLeft ? span.right : span.left;
}


int32
ShapedText::OffsetAt(int32 x) const
{
	int32 count = CharacterCount();
	if (count <= 0)
		return 0;
	std::vector<Span> spans;
	_CharacterSpans(&spans);
	for (int32 i = 0; i < count; i++) {
		const Span& span = spans[i];
		if (x < span.left || x >= span.right)
			continue;
		// The half nearer the character's start gives its own offset.
		bool startHalf = span.rightToLeft ? x >= (span.left + span.right) / 2
										  : x < (span.left + span.right) / 2;
		return characterStarts[startHalf ? i : i + 1];
	}
	// Beyond either end: the start or the end of the text, as it reads.
	bool beforeLeft = x < 0;
	return characterStarts[beforeLeft != rightToLeft ? 0 : count];
}
