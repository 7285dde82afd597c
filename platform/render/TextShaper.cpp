#include "render/TextShaper.h"

#include <fribidi.h>

#include <algorithm>

#include "render/FontEngine.h"
#include "render/ShapedText.h"


namespace {

// Whether a character shows as a colour emoji when nothing asks otherwise.
bool
is_emoji(uint32 c)
{
	return (c >= 0x1f300 && c <= 0x1f64f) || (c >= 0x1f680 && c <= 0x1f6ff)
		|| (c >= 0x1f900 && c <= 0x1f9ff) || (c >= 0x1fa70 && c <= 0x1faff)
		|| (c >= 0x1f1e6 && c <= 0x1f1ff) || c == 0x1f004 || c == 0x1f0cf
		|| (c >= 0x1f18e && c <= 0x1f19a) || (c >= 0x231a && c <= 0x231b)
		|| (c >= 0x23e9 && c <= 0x23ec) || (c >= 0x25fd && c <= 0x25fe)
		|| (c >= 0x2614 && c <= 0x2615) || c == 0x26a1 || c == 0x26bd
		|| c == 0x2705 || c == 0x2728 || c == 0x274c || c == 0x2b50;
}


// Characters that belong with the one before them: marks, joiners,
// variation selectors, emoji tags and skin tones.
bool
joins_previous(uint32 c)
{
	switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
		case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
		case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
		case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
			return true;
		default:
			break;
	}
	return c == 0x200c || c == 0x200d || (c >= 0xfe00 && c <= 0xfe0f)
		|| (c >= 0xe0020 && c <= 0xe007f) || (c >= 0xe0100 && c <= 0xe01ef)
		|| (c >= 0x1f3fb && c <= 0x1f3ff);
}


bool
is_neutral_script(hb_script_t script)
{
	return script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED
		|| script == HB_SCRIPT_UNKNOWN;
}


} // namespace


TextShaper::Scratch::Scratch() :
	buffer(hb_buffer_create())
{
}


TextShaper::Scratch::~Scratch()
{
	hb_buffer_destroy(buffer);
}


TextShaper::Scratch&
TextShaper::_Scratch()
{
	thread_local Scratch scratch;
	return scratch;
}


TextShaper::TextShaper(FontEngine& engine, int32 faceID, float size) :
	fEngine(engine),
	fFace(faceID),
	fSize(size),
	fScratch(_Scratch()),
	fCharacters(fScratch.characters),
	fLevels(fScratch.levels),
	fScripts(fScratch.scripts),
	fFaces(fScratch.faces),
	fRuns(fScratch.runs)
{
}


// Chains never change once made, and HarfBuzz fonts live as long as the
// engine: both may be kept from one line to the next.
const std::vector<FontEngine::ChainFont>&
TextShaper::_Chain()
{
	if (fScratch.chainEngine != &fEngine || fScratch.chainFace != fFace) {
		fScratch.chain = &fEngine.FallbackChain(fFace);
		fScratch.chainEngine = &fEngine;
		fScratch.chainFace = fFace;
	}
	return *fScratch.chain;
}


hb_font_t*
TextShaper::_ShapingFont(int32 face)
{
	if (fScratch.fontEngine != &fEngine || fScratch.fontFace != face
		|| fScratch.fontSize != fSize) {
		fScratch.font = fEngine.ShapingFont(face, fSize);
		fScratch.fontEngine = &fEngine;
		fScratch.fontFace = face;
		fScratch.fontSize = fSize;
	}
	return fScratch.font;
}


std::shared_ptr<const ShapedText>
TextShaper::Shape(const char* text, int32 length)
{
	auto shaped = std::make_shared<ShapedText>();
	fResult = shaped.get();
	_Run(text, length);
	shaped->characterStarts = fScratch.starts;
	fResult = NULL;
	return shaped;
}


int32
TextShaper::Measure(const char* text, int32 length)
{
	fResult = NULL;
	return _Run(text, length);
}


// The whole pipeline; the glyphs go into fResult unless it is NULL. The
// line's advance.
int32
TextShaper::_Run(const char* text, int32 length)
{
	fCharacters.clear();
	fRuns.clear();
	_Decode(text, length);
	if (fCharacters.empty())
		return 0;
	_ResolveLevels();
	_ResolveScripts();
	_PickFonts();
	_SplitRuns();
	return _ShapeRuns();
}


// Each byte that does not start a UTF-8 character is one U+FFFD.
void
TextShaper::_Decode(const char* text, int32 length)
{
	std::vector<int32>& starts = fScratch.starts;
	starts.clear();
	for (int32 offset = 0; offset < length;) {
		int32 bytes;
		fCharacters.push_back(
			FontEngine::DecodeUTF8(text + offset, length - offset, &bytes));
		starts.push_back(offset);
		offset += bytes;
	}
	starts.push_back(length);
}


void
TextShaper::_ResolveLevels()
{
	int32 count = (int32)fCharacters.size();
	fLevels.assign(count, 0);
	// Nothing before the Hebrew block goes right to left.
	if (std::none_of(fCharacters.begin(), fCharacters.end(),
			[](uint32 c) { return c >= 0x590; }))
		return;

	std::vector<FriBidiCharType> types(count);
	std::vector<FriBidiBracketType> brackets(count);
	std::vector<FriBidiLevel> levels(count);
	const FriBidiChar* characters = (const FriBidiChar*)fCharacters.data();
	fribidi_get_bidi_types(characters, count, types.data());
	fribidi_get_bracket_types(characters, count, types.data(), brackets.data());
	FriBidiParType direction = FRIBIDI_PAR_ON;
	if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(),
			count, &direction, levels.data())
		== 0)
		return;
	// Trailing white space takes the paragraph's level (rule L1).
	if (fribidi_reorder_line(0, types.data(), count, 0, direction,
			levels.data(), NULL, NULL)
		== 0)
		return;
	if (fResult != NULL)
		fResult->rightToLeft = FRIBIDI_IS_RTL(direction);
	for (int32 i = 0; i < count; i++)
		fLevels[i] = (uint8)levels[i];
}


// Common and inherited characters (spaces, digits, marks) take the script
// of the text before them, or at the start the one after them.
void
TextShaper::_ResolveScripts()
{
	hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
	int32 count = (int32)fCharacters.size();
	fScripts.assign(count, HB_SCRIPT_INVALID);
	hb_script_t current = HB_SCRIPT_INVALID;
	for (int32 i = 0; i < count; i++) {
		uint32 c = fCharacters[i];
		hb_script_t script = c < 0x80
			? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z' ? HB_SCRIPT_LATIN
													  : HB_SCRIPT_COMMON)
			: hb_unicode_script(unicode, c);
		if (!is_neutral_script(script))
			current = script;
		fScripts[i] = current;
	}
	hb_script_t first = HB_SCRIPT_COMMON;
	for (int32 i = 0; i < count; i++) {
		if (fScripts[i] != HB_SCRIPT_INVALID) {
			first = fScripts[i];
			break;
		}
	}
	for (int32 i = 0; i < count && fScripts[i] == HB_SCRIPT_INVALID; i++)
		fScripts[i] = first;
}


void
TextShaper::_PickFonts()
{
	const std::vector<FontEngine::ChainFont>& chain = _Chain();
	int32 count = (int32)fCharacters.size();
	fFaces.assign(count, fFace);
	int32 previous = -1;
	for (int32 i = 0; i < count; i++) {
		uint32 c = fCharacters[i];
		// Most names are mostly ASCII, which the face itself has.
		if (c >= 0x20 && c < 0x7f && !chain.empty() && chain[0].ascii
			&& (previous <= 0 || c > 0x40)) {
			previous = 0;
		} else
			previous = _FontFor(chain, i, previous);
		if (previous >= 0)
			fFaces[i] = chain[previous].face;
	}
}


// The first font of the chain that has the character; a colour one first
// for an emoji. A mark or joiner stays with the font of its base, and a
// space or punctuation with the font of the text before it, when that
// font has it. Fonts are told by their place in the chain; -1 for none.
int32
TextShaper::_FontFor(const std::vector<FontEngine::ChainFont>& chain,
	int32 character, int32 previous) const
{
	uint32 c = fCharacters[character];
	uint32 next = character + 1 < (int32)fCharacters.size()
		? fCharacters[character + 1]
		: 0;
	bool wantsColour = next == 0xfe0f || (is_emoji(c) && next != 0xfe0e);
	if (previous >= 0 && chain[previous].Has(c)) {
		hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(),
			c);
		// An emoji is of no script either, but a plain font's glyph for it
		// (DejaVu has some) is not what it asks for.
		if (joins_previous(c)
			|| (is_neutral_script(script) && !chain[previous].colour
				&& !wantsColour))
			return previous;
	}

	int32 count = (int32)chain.size();
	if (wantsColour) {
		for (int32 i = 0; i < count; i++) {
			if (chain[i].colour && chain[i].Has(c))
				return i;
		}
	}
	// Text that could be either takes a plain font when there is one.
	for (int32 i = 0; i < count; i++) {
		if (chain[i].Has(c) && (!chain[i].colour || wantsColour))
			return i;
	}
	for (int32 i = 0; i < count; i++) {
		if (chain[i].Has(c))
			return i;
	}
	// No font has it: the face's own "missing" glyph.
	return -1;
}


void
TextShaper::_SplitRuns()
{
	int32 count = (int32)fCharacters.size();
	for (int32 start = 0; start < count;) {
		int32 end = start + 1;
		while (end < count && fLevels[end] == fLevels[start]
			&& fScripts[end] == fScripts[start] && fFaces[end] == fFaces[start])
			end++;
		fRuns.push_back(
			Run{start, end, fFaces[start], fScripts[start], fLevels[start]});
		start = end;
	}
}


int32
TextShaper::_ShapeRuns()
{
	// The runs in the order they are drawn (rule L2): from the highest
	// level down to the lowest odd one, each stretch at that level or
	// above reversed.
	std::vector<int32> order(fRuns.size());
	uint8 highest = 0;
	uint8 lowestOdd = 255;
	for (size_t i = 0; i < fRuns.size(); i++) {
		order[i] = (int32)i;
		highest = std::max(highest, fRuns[i].level);
		if ((fRuns[i].level & 1) != 0)
			lowestOdd = std::min(lowestOdd, fRuns[i].level);
	}
	for (int32 level = highest; level >= lowestOdd && level > 0; level--) {
		for (size_t i = 0; i < order.size();) {
			if (fRuns[order[i]].level < level) {
				i++;
				continue;
			}
			size_t j = i;
			while (j < order.size() && fRuns[order[j]].level >= level)
				j++;
			std::reverse(order.begin() + i, order.begin() + j);
			i = j;
		}
	}

	hb_buffer_t* buffer = fScratch.buffer;
	int32 count = (int32)fCharacters.size();
	if (fResult != NULL)
		fResult->glyphs.reserve(count);
	int32 pen = 0;
	for (int32 index : order) {
		const Run& run = fRuns[index];
		hb_font_t* font = _ShapingFont(run.face);
		if (font == NULL)
			continue;
		bool rightToLeft = (run.level & 1) != 0;
		hb_buffer_clear_contents(buffer);
		// The whole line as context, so that letters join across runs.
		hb_buffer_add_codepoints(buffer, fCharacters.data(), count, run.start,
			run.end - run.start);
		hb_buffer_set_direction(buffer,
			rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
		hb_buffer_set_script(buffer, run.script);
		hb_buffer_set_language(buffer, hb_language_get_default());
		hb_buffer_set_flags(buffer,
			(hb_buffer_flags_t)((run.start == 0 ? HB_BUFFER_FLAG_BOT : 0)
				| (run.end == count ? HB_BUFFER_FLAG_EOT : 0)));
		hb_shape(font, buffer, NULL, 0);

		unsigned int glyphs = 0;
		const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer,
			&glyphs);
		const hb_glyph_position_t* positions
			= hb_buffer_get_glyph_positions(buffer, NULL);
		for (unsigned int i = 0; i < glyphs && fResult == NULL; i++)
			pen += positions[i].x_advance;
		for (unsigned int i = 0; i < glyphs && fResult != NULL; i++) {
			ShapedGlyph glyph;
			glyph.face = run.face;
			glyph.index = infos[i].codepoint;
			glyph.x = pen + positions[i].x_offset;
			glyph.y = positions[i].y_offset;
			glyph.advance = positions[i].x_advance;
			glyph.character = (int32)infos[i].cluster;
			glyph.rightToLeft = rightToLeft;
			fResult->glyphs.push_back(glyph);
			pen += positions[i].x_advance;
		}
	}
	if (fResult != NULL)
		fResult->advance = pen;
	return pen;
}
