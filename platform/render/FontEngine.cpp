#include "render/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <fontconfig/fontconfig.h>
#include <hb-ot.h>
#include <hb.h>

#include <Errors.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>

#include "render/ShapeCache.h"
#include "render/ShapedText.h"
#include "render/TextShaper.h"
#include "support/MutexLocker.h"

using BPrivate::Mutex;
using BPrivate::MutexLocker;


namespace {

// Used when fontconfig finds nothing (a bare container, say).
const char* const kFallbackFiles[] = {
	"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
	"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
	"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};

// Enough lines for every label a few windows show, and small beside the
// rows: about 1 KiB a line.
const size_t kShapedLines = 2048;
// The widths of as many names as a big folder has, at about 100 bytes each.
const size_t kMeasuredLines = 16384;

// Beyond these the fonts of a chain add characters no name uses.
const int kChainLength = 48;

// Sizes are cached in 1/64 pixel steps, as FreeType takes them.
int32
size_key(float size)
{
	if (!(size >= 1))
		size = 1;
	if (size > 1000)
		size = 1000;
	return (int32)std::lround(size * 64);
}

} // namespace


// The glyphs of one face at one size.
struct GlyphSizeCache {
	int32 key = 0;
	FT_Size size = NULL;
	// A bitmap font's strike is scaled by this to the size asked for.
	double strikeScale = 1;
	FontEngine::Height height = {0, 0, 0};
	std::unordered_map<uint32, Glyph> glyphs;
};


struct FontEngine::Face {
	// Guards sizes and shapingFonts, and the use of face. What the first
	// use resolves (file, names, face, shapingFace) is set under the
	// engine's lock and fixed from then on.
	Mutex lock;
	// What to ask fontconfig for, until resolved.
	std::string request;
	bool resolved = false;
	std::string file;
	int index = 0;
	std::string family;
	std::string style;
	FcCharSet* characters = NULL;
	bool colour = false;
	FT_Face face = NULL;
	hb_face_t* shapingFace = NULL;
	std::map<int32, std::unique_ptr<GlyphSizeCache>> sizes GUARDED_BY(lock);
	std::map<int32, hb_font_t*> shapingFonts GUARDED_BY(lock);
	// Under the engine's lock; fixed once built.
	bool chainBuilt = false;
	std::vector<ChainFont> chain;
};


struct FontEngine::Data {
	Mutex lock; // the face list, fontconfig, FT_Library, the chains
	FT_Library library GUARDED_BY(lock) = NULL;
	bool libraryTried GUARDED_BY(lock) = false;
	std::vector<std::unique_ptr<Face>> faces GUARDED_BY(lock);
};


namespace {

// fontconfig's best font for pattern, with the configuration's and the
// defaults' substitutions; takes pattern (which may be NULL) and gives the
// match to the caller, NULL when there is none.
FcPattern*
best_match(FcPattern* pattern)
{
	if (pattern == NULL)
		return NULL;
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcPattern* match = FcFontMatch(NULL, pattern, &result);
	FcPatternDestroy(pattern);
	return match;
}


// The file, index, coverage and colour of a font fontconfig lists; false
// when it names no file.
bool
read_font(FcPattern* font, std::string* file, int* index,
	FcCharSet** characters, bool* colour)
{
	FcChar8* path = NULL;
	if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch)
		return false;
	*file = (const char*)path;
	int faceIndex = 0;
	*index = FcPatternGetInteger(font, FC_INDEX, 0, &faceIndex) == FcResultMatch
		? faceIndex
		: 0;
	FcCharSet* has = NULL;
	*characters = FcPatternGetCharSet(font, FC_CHARSET, 0, &has)
			== FcResultMatch
		? FcCharSetCopy(has)
		: NULL;
	FcBool isColour = FcFalse;
	*colour = FcPatternGetBool(font, FC_COLOR, 0, &isColour) == FcResultMatch
		&& isColour;
	return true;
}


// Asks fontconfig for the best file for a pattern; false when it has none.
bool
match_font(const char* request, FontEngine::Face* face)
{
	FcPattern* match = best_match(FcNameParse((const FcChar8*)request));
	if (match == NULL)
		return false;
	bool found = read_font(match, &face->file, &face->index, &face->characters,
		&face->colour);
	FcChar8* name = NULL;
	FcChar8* styleName = NULL;
	if (found) {
		if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
			face->family = (const char*)name;
		if (FcPatternGetString(match, FC_STYLE, 0, &styleName) == FcResultMatch)
			face->style = (const char*)styleName;
	}
	FcPatternDestroy(match);
	return found;
}


// Opens a face's file for shaping; NULL when HarfBuzz cannot read it.
hb_face_t*
open_shaping_face(const std::string& file, int index)
{
	hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
	if (blob == NULL)
		return NULL;
	hb_face_t* face = hb_face_create(blob, index);
	hb_blob_destroy(blob);
	if (hb_face_get_glyph_count(face) == 0) {
		hb_face_destroy(face);
		return NULL;
	}
	hb_face_make_immutable(face);
	return face;
}

} // namespace


FontEngine::ChainFont
FontEngine::ChainFont::Of(int32 face, const FcCharSet* characters, bool colour)
{
	ChainFont font{face, characters, colour, true};
	for (uint32 c = 0x20; c < 0x7f && font.ascii; c++)
		font.ascii = font.Has(c);
	return font;
}


bool
FontEngine::ChainFont::Has(uint32 character) const
{
	return characters == NULL
		|| FcCharSetHasChar((FcCharSet*)characters, character);
}


FontEngine&
FontEngine::Default()
{
	// Never destroyed: window threads may still measure text at exit.
	static FontEngine* engine = new FontEngine;
	return *engine;
}


FontEngine::FontEngine() :
	fData(new Data),
	fShapes(new ShapeCache(kShapedLines, kMeasuredLines))
{
	const char* requests[] = {"sans-serif:style=Book", "sans-serif:weight=bold",
		"monospace:style=Book"};
	for (const char* request : requests) {
		auto face = std::make_unique<Face>();
		face->request = request;
		fData->faces.push_back(std::move(face));
	}
}


FontEngine::Face*
FontEngine::_FaceAt(int32 faceID)
{
	MutexLocker guard(fData->lock);
	if (faceID < 0 || faceID >= (int32)fData->faces.size())
		return NULL;
	Face* face = fData->faces[faceID].get();
	if (face->resolved)
		return face;

	// First use: find the file and open it, with the engine's lock held since
	// fontconfig and FT_New_Face want one caller at a time.
	face->resolved = true;
	if (!fData->libraryTried) {
		fData->libraryTried = true;
		if (FT_Init_FreeType(&fData->library) != 0)
			fData->library = NULL;
	}
	if (fData->library == NULL)
		return face;
	if (face->file.empty()) {
		if (!match_font(face->request.c_str(), face)
			&& faceID < (int32)std::size(kFallbackFiles)) {
			face->file = kFallbackFiles[faceID];
			face->index = 0;
		}
	}
	if (face->file.empty())
		return face;
	if (FT_New_Face(fData->library, face->file.c_str(), face->index,
			&face->face)
		!= 0) {
		face->face = NULL;
		return face;
	}
	face->shapingFace = open_shaping_face(face->file, face->index);
	if (face->family.empty() && face->face->family_name != NULL)
		face->family = face->face->family_name;
	if (face->style.empty() && face->face->style_name != NULL)
		face->style = face->face->style_name;
	face->colour = face->colour || FT_HAS_COLOR(face->face);
	FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
	return face;
}


// The id of the face for a file, added (to be opened on first use) when
// there is none yet. The engine's lock must be held.
int32
FontEngine::_FaceFor(const std::string& file, int32 index) REQUIRES(fData->lock)
{
	for (size_t i = 0; i < fData->faces.size(); i++) {
		Face* face = fData->faces[i].get();
		if (face->file == file && face->index == index)
			return (int32)i;
	}
	auto face = std::make_unique<Face>();
	face->file = file;
	face->index = index;
	fData->faces.push_back(std::move(face));
	return (int32)fData->faces.size() - 1;
}


int32
FontEngine::FindFace(const char* family, const char* style)
{
	if (family == NULL || family[0] == '\0')
		return -1;
	// Make sure the built-in faces are known, so that they are shared.
	for (int32 id = 0; id < 3; id++)
		_FaceAt(id);

	std::string request;
	for (const char* c = family; *c != '\0'; c++) {
		// Escape what fontconfig's name syntax gives a meaning to.
		if (*c == '-' || *c == ':' || *c == ',' || *c == '\\')
			request += '\\';
		request += *c;
	}
	if (style != NULL && style[0] != '\0') {
		request += ":style=";
		for (const char* c = style; *c != '\0'; c++) {
			if (*c == ':' || *c == ',' || *c == '\\' || *c == '=')
				request += '\\';
			request += *c;
		}
	}

	MutexLocker guard(fData->lock);
	Face found;
	if (!match_font(request.c_str(), &found))
		return -1;
	// fontconfig always offers something; only the family asked for counts.
	bool matches = strcasecmp(found.family.c_str(), family) == 0
		&& (style == NULL || style[0] == '\0'
			|| strcasecmp(found.style.c_str(), style) == 0);
	int32 id = -1;
	if (matches) {
		id = _FaceFor(found.file, found.index);
		Face* face = fData->faces[id].get();
		if (face->family.empty()) {
			// New: opened on first use, by _FaceAt.
			face->family = found.family;
			face->style = found.style;
			face->colour = found.colour;
			std::swap(face->characters, found.characters);
		}
	}
	if (found.characters != NULL)
		FcCharSetDestroy(found.characters);
	return id;
}


bool
FontEngine::GetFaceName(int32 faceID, std::string* family, std::string* style)
{
	Face* face = _FaceAt(faceID);
	if (face == NULL)
		return false;
	MutexLocker guard(face->lock);
	if (family != NULL)
		*family = face->family;
	if (style != NULL)
		*style = face->style;
	return true;
}


bool
FontEngine::GetFaceFile(int32 faceID, std::string* file, int32* index)
{
	Face* face = _FaceAt(faceID);
	if (face == NULL || face->face == NULL)
		return false;
	*file = face->file;
	*index = face->index;
	return true;
}


// fontconfig's list of fonts for the face's family and style, best first,
// each kept only when it adds characters. The engine's lock must be held.
void
FontEngine::_BuildChain(int32 faceID, Face* face) REQUIRES(fData->lock)
{
	face->chainBuilt = true;
	face->chain.push_back(
		ChainFont::Of(faceID, face->characters, face->colour));
	if (fData->library == NULL || face->family.empty())
		return;
	FcPattern* pattern = FcPatternCreate();
	if (pattern == NULL)
		return;
	FcPatternAddString(pattern, FC_FAMILY,
		(const FcChar8*)face->family.c_str());
	if (!face->style.empty())
		FcPatternAddString(pattern, FC_STYLE,
			(const FcChar8*)face->style.c_str());
	FcConfigSubstitute(NULL, pattern, FcMatchPattern);
	FcDefaultSubstitute(pattern);
	FcResult result;
	FcFontSet* fonts = FcFontSort(NULL, pattern, FcTrue, NULL, &result);
	FcPatternDestroy(pattern);
	if (fonts == NULL)
		return;
	for (int i = 0; i < fonts->nfont && (int)face->chain.size() < kChainLength;
		 i++) {
		std::string file;
		int index = 0;
		FcCharSet* characters = NULL;
		bool colour = false;
		if (!read_font(fonts->fonts[i], &file, &index, &characters, &colour))
			continue;
		int32 id = _FaceFor(file, index);
		Face* font = fData->faces[id].get();
		// A face's coverage is read under the engine's lock only; its
		// colour, once it is open, under its own.
		if (font->characters == NULL && characters != NULL)
			std::swap(font->characters, characters);
		if (!font->resolved)
			font->colour = font->colour || colour;
		if (characters != NULL)
			FcCharSetDestroy(characters);
		if (id != faceID)
			face->chain.push_back(
				ChainFont::Of(id, font->characters, font->colour || colour));
	}
	FcFontSetDestroy(fonts);
}


const std::vector<FontEngine::ChainFont>&
FontEngine::FallbackChain(int32 faceID)
{
	static const std::vector<ChainFont> kNone;
	Face* face = _FaceAt(faceID);
	if (face == NULL)
		return kNone;
	MutexLocker guard(fData->lock);
	if (!face->chainBuilt)
		_BuildChain(faceID, face);
	return face->chain;
}


hb_font_t*
FontEngine::ShapingFont(int32 faceID, float size)
{
	Face* face = _FaceAt(faceID);
	if (face == NULL || face->shapingFace == NULL)
		return NULL;
	int32 key = size_key(size);
	MutexLocker guard(face->lock);
	hb_font_t*& font = face->shapingFonts[key];
	if (font == NULL) {
		// Unhinted, so that a multiple of the size gives the same
		// layout scaled: positions do not depend on the screen's scale.
		font = hb_font_create(face->shapingFace);
		hb_font_set_scale(font, key, key);
		hb_font_make_immutable(font);
	}
	return font;
}


namespace {

// The strike of a bitmap-only face to scale to a size: the smallest one at
// least as large, else the largest.
int
pick_strike(FT_Face face, int32 key)
{
	int best = -1;
	for (int i = 0; i < face->num_fixed_sizes; i++) {
		FT_Pos ppem = face->available_sizes[i].y_ppem;
		if (best < 0) {
			best = i;
			continue;
		}
		FT_Pos bestPpem = face->available_sizes[best].y_ppem;
		bool large = ppem >= key;
		bool bestLarge = bestPpem >= key;
		if ((large && (!bestLarge || ppem < bestPpem))
			|| (!large && !bestLarge && ppem > bestPpem))
			best = i;
	}
	return best;
}


// The face's cache for a size, made on first use; NULL when the face cannot
// be used. The face's lock must be held.
GlyphSizeCache*
size_cache(FontEngine::Face* face, float size) REQUIRES(face->lock)
{
	if (face == NULL || face->face == NULL)
		return NULL;
	int32 key = size_key(size);
	auto found = face->sizes.find(key);
	if (found != face->sizes.end()) {
		if (found->second->size == NULL)
			return NULL;
		FT_Activate_Size(found->second->size);
		return found->second.get();
	}

	auto cache = std::make_unique<GlyphSizeCache>();
	cache->key = key;
	GlyphSizeCache* result = cache.get();
	face->sizes[key] = std::move(cache);
	if (FT_New_Size(face->face, &result->size) != 0) {
		result->size = NULL;
		return NULL;
	}
	FT_Activate_Size(result->size);
	if (FT_Set_Char_Size(face->face, 0, key, 72, 72) != 0) {
		// A bitmap-only face (colour emoji): its nearest strike, scaled.
		int strike = pick_strike(face->face, key);
		if (strike < 0 || FT_Select_Size(face->face, strike) != 0) {
			FT_Done_Size(result->size);
			result->size = NULL;
			return NULL;
		}
		result->strikeScale = key
			/ (double)face->face->available_sizes[strike].y_ppem;
	}

	// Whole pixels, rounded outwards, so that text fits what it reserves.
	const FT_Size_Metrics& metrics = face->face->size->metrics;
	float ascent, descent, lineHeight;
	if (FT_IS_SCALABLE(face->face)) {
		double scale = key / 64.0 / face->face->units_per_EM;
		ascent = std::ceil(face->face->ascender * scale - 0.01);
		descent = std::ceil(-face->face->descender * scale - 0.01);
		lineHeight = std::ceil(face->face->height * scale - 0.01);
	} else {
		double scale = result->strikeScale / 64;
		ascent = std::ceil(metrics.ascender * scale - 0.01);
		descent = std::ceil(-metrics.descender * scale - 0.01);
		lineHeight = std::ceil(metrics.height * scale - 0.01);
	}
	result->height.ascent = ascent;
	result->height.descent = descent;
	result->height.leading = std::max(0.0f, lineHeight - ascent - descent);
	return result;
}


// A colour bitmap (premultiplied BGRA, as FreeType gives it) as the glyph's
// pixels, scaled by a factor of at most 1 by averaging the source pixels
// each target pixel covers.
void
take_colour(const FT_Bitmap& bitmap, double scale, Glyph* glyph)
{
	int32 width = std::max(1, (int32)std::lround(bitmap.width * scale));
	int32 height = std::max(1, (int32)std::lround(bitmap.rows * scale));
	glyph->width = width;
	glyph->height = height;
	glyph->colour.assign((size_t)width * height, 0);
	double step = 1 / scale;
	for (int32 y = 0; y < height; y++) {
		int32 y0 = (int32)(y * step);
		int32 y1 = std::max(y0 + 1,
			std::min((int32)bitmap.rows, (int32)((y + 1) * step)));
		for (int32 x = 0; x < width; x++) {
			int32 x0 = (int32)(x * step);
			int32 x1 = std::max(x0 + 1,
				std::min((int32)bitmap.width, (int32)((x + 1) * step)));
			uint32 sum[4] = {0, 0, 0, 0};
			uint32 count = 0;
			for (int32 sy = y0; sy < y1 && sy < (int32)bitmap.rows; sy++) {
				const uint8* row = bitmap.buffer + (ptrdiff_t)sy * bitmap.pitch;
				for (int32 sx = x0; sx < x1 && sx < (int32)bitmap.width; sx++) {
					for (int c = 0; c < 4; c++)
						sum[c] += row[sx * 4 + c];
					count++;
				}
			}
			if (count == 0)
				continue;
			uint32 b = sum[0] / count, g = sum[1] / count, r = sum[2] / count,
				   a = sum[3] / count;
			if (a == 0)
				continue;
			// Not premultiplied, as the painter blends bitmaps.
			r = std::min<uint32>(255, r * 255 / a);
			g = std::min<uint32>(255, g * 255 / a);
			b = std::min<uint32>(255, b * 255 / a);
			glyph->colour[(size_t)y * width + x] = (a << 24) | (r << 16)
				| (g << 8) | b;
		}
	}
}


void
take_coverage(const FT_Bitmap& bitmap, Glyph* glyph)
{
	glyph->width = bitmap.width;
	glyph->height = bitmap.rows;
	glyph->coverage.resize((size_t)glyph->width * glyph->height);
	int maxGrey = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
	for (int32 y = 0; y < glyph->height; y++) {
		const uint8* row = bitmap.buffer + (ptrdiff_t)y * bitmap.pitch;
		uint8* out = &glyph->coverage[(size_t)y * glyph->width];
		for (int32 x = 0; x < glyph->width; x++) {
			if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
				out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
			else
				out[x] = (uint8)(row[x] * 255 / maxGrey);
		}
	}
}

} // namespace


// The cached image of a glyph, rendered on first use. The face's lock must
// be held and the cache's size active.
const Glyph*
FontEngine::_GlyphFor(Face* face, GlyphSizeCache* cache, uint32 index)
	REQUIRES(face->lock)
{
	auto found = cache->glyphs.find(index);
	if (found != cache->glyphs.end())
		return &found->second;

	Glyph& glyph = cache->glyphs[index];
	FT_Face source = face->face;
	FT_Int32 flags = face->colour
		? FT_LOAD_COLOR | FT_LOAD_RENDER
		: FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER | FT_LOAD_NO_BITMAP;
	if (FT_Load_Glyph(source, index, flags) != 0
		&& FT_Load_Glyph(source, index, FT_LOAD_RENDER) != 0)
		return &glyph;
	FT_GlyphSlot slot = source->glyph;
	const FT_Bitmap& bitmap = slot->bitmap;
	double scale = cache->strikeScale;
	glyph.left = (int32)std::lround(slot->bitmap_left * scale);
	glyph.top = (int32)std::lround(slot->bitmap_top * scale);
	if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == NULL)
		return &glyph;
	if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA)
		take_colour(bitmap, std::min(1.0, scale), &glyph);
	else if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY
		|| bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
		take_coverage(bitmap, &glyph);
	return &glyph;
}


void
FontEngine::GetHeight(int32 faceID, float size, Height* height)
{
	if (height == NULL)
		return;
	*height = Height{0, 0, 0};
	Face* face = _FaceAt(faceID);
	if (face == NULL)
		return;
	MutexLocker guard(face->lock);
	GlyphSizeCache* cache = size_cache(face, size);
	if (cache != NULL)
		*height = cache->height;
}


namespace {

// The bytes of text up to its NUL or length (negative for all).
int32
text_bytes(const char* text, int32 length)
{
	if (text == NULL || length == 0)
		return 0;
	return (int32)strnlen(text, length < 0 ? SIZE_MAX : (size_t)length);
}

} // namespace


std::shared_ptr<const ShapedText>
FontEngine::Shape(int32 faceID, float size, const char* text, int32 length)
{
	int32 bytes = text_bytes(text, length);
	if (text == NULL)
		text = "";
	int32 key = size_key(size);
	std::string cacheKey = ShapeCache::Key(faceID, key, text, bytes);
	std::shared_ptr<const ShapedText> shaped = fShapes->Find(cacheKey);
	if (shaped != NULL)
		return shaped;
	shaped = TextShaper(*this, faceID, key / 64.0f).Shape(text, bytes);
	fShapes->Add(cacheKey, shaped);
	return shaped;
}


int32
FontEngine::StringWidth(int32 faceID, float size, const char* text,
	int32 length)
{
	int32 bytes = text_bytes(text, length);
	if (bytes == 0)
		return 0;
	int32 key = size_key(size);
	std::string cacheKey = ShapeCache::Key(faceID, key, text, bytes);
	std::shared_ptr<const ShapedText> shaped = fShapes->Find(cacheKey);
	if (shaped != NULL)
		return shaped->Width();
	// Measuring alone (a big folder's names) keeps only the width, and
	// leaves the lines to those being drawn; it is shaped the same way.
	int32 width;
	if (fShapes->FindWidth(cacheKey, &width))
		return width;
	width = ShapedText::WidthOf(
		TextShaper(*this, faceID, key / 64.0f).Measure(text, bytes));
	fShapes->AddWidth(cacheKey, width);
	return width;
}


void
FontEngine::GetGlyphImages(const ShapedText& text, float size,
	std::vector<const Glyph*>* images)
{
	images->assign(text.glyphs.size(), NULL);
	// A face's lock once for each run of its glyphs.
	for (size_t start = 0; start < text.glyphs.size();) {
		int32 faceID = text.glyphs[start].face;
		size_t end = start + 1;
		while (end < text.glyphs.size() && text.glyphs[end].face == faceID)
			end++;
		Face* face = _FaceAt(faceID);
		if (face != NULL) {
			MutexLocker guard(face->lock);
			GlyphSizeCache* cache = size_cache(face, size);
			for (size_t i = start; cache != NULL && i < end; i++)
				(*images)[i] = _GlyphFor(face, cache, text.glyphs[i].index);
		}
		start = end;
	}
}


uint32
FontEngine::DecodeUTF8(const char* text, int32 length, int32* bytes)
{
	const uint8* s = (const uint8*)text;
	*bytes = 1;
	uint8 lead = s[0];
	if (lead < 0x80)
		return lead;

	int32 count;
	uint32 character;
	uint32 minimum;
	if ((lead & 0xe0) == 0xc0) {
		count = 2;
		character = lead & 0x1f;
		minimum = 0x80;
	} else if ((lead & 0xf0) == 0xe0) {
		count = 3;
		character = lead & 0x0f;
		minimum = 0x800;
	} else if ((lead & 0xf8) == 0xf0) {
		count = 4;
		character = lead & 0x07;
		minimum = 0x10000;
	} else
		return 0xfffd;

	if (count > length)
		return 0xfffd;
	for (int32 i = 1; i < count; i++) {
		// A NUL or any other non-continuation byte ends the sequence early.
		if ((s[i] & 0xc0) != 0x80)
			return 0xfffd;
		character = (character << 6) | (s[i] & 0x3f);
	}
	if (character < minimum || character > 0x10ffff
		|| (character >= 0xd800 && character <= 0xdfff))
		return 0xfffd;
	*bytes = count;
	return character;
}
