#include "render/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include <fontconfig/fontconfig.h>

#include <Errors.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <strings.h>
#include <unistd.h>
#include <unordered_map>


namespace {

// Used when fontconfig finds nothing (a bare container, say).
const char* const kFallbackFiles[] = {
	"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
	"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
	"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
};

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
	font_height height = {0, 0, 0};
	std::unordered_map<uint32, Glyph> glyphs;
};


struct FontEngine::Face {
	std::mutex lock;
	// What to ask fontconfig for, until resolved.
	std::string request;
	bool resolved = false;
	std::string file;
	int index = 0;
	std::string family;
	std::string style;
	FT_Face face = NULL;
	std::map<int32, std::unique_ptr<GlyphSizeCache>> sizes;
	// Other fonts' faces for characters this one lacks, by file and index;
	// this face's own, used under its lock only.
	std::map<std::pair<std::string, int>, FT_Face> fallbacks;
};


struct FontEngine::Data {
	std::mutex lock; // the face list, fontconfig and FT_Library
	FT_Library library = NULL;
	bool libraryTried = false;
	std::vector<std::unique_ptr<Face>> faces;
};


namespace {

// Calls use with each character of text's first length bytes (all of it
// up to its NUL when length is negative).
template <typename Use>
void
for_each_character(const char* text, int32 length, Use use)
{
	int32 remaining = length < 0 ? INT32_MAX : length;
	while (remaining > 0 && *text != '\0') {
		int32 bytes;
		use(FontEngine::DecodeUTF8(text, remaining, &bytes));
		text += bytes;
		remaining -= bytes;
	}
}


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


// Asks fontconfig for the best file for a pattern; false when it has none.
bool
match_font(const char* request, std::string* file, int* index,
	std::string* family, std::string* style)
{
	FcPattern* match = best_match(FcNameParse((const FcChar8*)request));
	if (match == NULL)
		return false;

	FcChar8* path = NULL;
	FcChar8* name = NULL;
	FcChar8* styleName = NULL;
	int faceIndex = 0;
	bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
	if (found) {
		*file = (const char*)path;
		if (FcPatternGetInteger(match, FC_INDEX, 0, &faceIndex)
			== FcResultMatch)
			*index = faceIndex;
		if (FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch)
			*family = (const char*)name;
		if (FcPatternGetString(match, FC_STYLE, 0, &styleName) == FcResultMatch)
			*style = (const char*)styleName;
	}
	FcPatternDestroy(match);
	return found;
}

} // namespace


FontEngine&
FontEngine::Default()
{
	// Never destroyed: window threads may still measure text at exit.
	static FontEngine* engine = new FontEngine;
	return *engine;
}


FontEngine::FontEngine() :
	fData(new Data)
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
	std::lock_guard<std::mutex> guard(fData->lock);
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
		if (!match_font(face->request.c_str(), &face->file, &face->index,
				&face->family, &face->style)
			&& faceID
				< (int32)(sizeof(kFallbackFiles) / sizeof(kFallbackFiles[0]))) {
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
	if (face->family.empty() && face->face->family_name != NULL)
		face->family = face->face->family_name;
	if (face->style.empty() && face->face->style_name != NULL)
		face->style = face->face->style_name;
	FT_Select_Charmap(face->face, FT_ENCODING_UNICODE);
	return face;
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

	std::lock_guard<std::mutex> guard(fData->lock);
	std::string file, foundFamily, foundStyle;
	int index = 0;
	if (!match_font(request.c_str(), &file, &index, &foundFamily, &foundStyle))
		return -1;
	// fontconfig always offers something; only the family asked for counts.
	if (strcasecmp(foundFamily.c_str(), family) != 0)
		return -1;
	if (style != NULL && style[0] != '\0'
		&& strcasecmp(foundStyle.c_str(), style) != 0)
		return -1;
	for (size_t i = 0; i < fData->faces.size(); i++) {
		Face* face = fData->faces[i].get();
		if (face->resolved && face->file == file && face->index == index)
			return (int32)i;
	}
	auto face = std::make_unique<Face>();
	face->file = file;
	face->index = index;
	face->family = foundFamily;
	face->style = foundStyle;
	fData->faces.push_back(std::move(face));
	// Opened on first use, by _FaceAt.
	return (int32)fData->faces.size() - 1;
}


bool
FontEngine::GetFaceName(int32 faceID, std::string* family, std::string* style)
{
	Face* face = _FaceAt(faceID);
	if (face == NULL)
		return false;
	std::lock_guard<std::mutex> guard(face->lock);
	if (family != NULL)
		*family = face->family;
	if (style != NULL)
		*style = face->style;
	return true;
}


namespace {

// The face's cache for a size, made on first use; NULL when the face cannot
// be used. The face's lock must be held.
GlyphSizeCache*
size_cache(FontEngine::Face* face, float size)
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
		// A bitmap-only face without this size: pick its first one.
		if (face->face->num_fixed_sizes <= 0
			|| FT_Select_Size(face->face, 0) != 0) {
			FT_Done_Size(result->size);
			result->size = NULL;
			return NULL;
		}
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
		ascent = std::ceil(metrics.ascender / 64.0);
		descent = std::ceil(-metrics.descender / 64.0);
		lineHeight = std::ceil(metrics.height / 64.0);
	}
	result->height.ascent = ascent;
	result->height.descent = descent;
	result->height.leading = std::max(0.0f, lineHeight - ascent - descent);
	return result;
}

} // namespace


// A face of another font that has the character, for a face that lacks
// it; NULL when no installed font has it. The face's lock must be held; the
// engine's is taken here (always in that order).
FT_Face
FontEngine::_FallbackFace(Face* face, uint32 character)
{
	std::lock_guard<std::mutex> guard(fData->lock);
	if (fData->library == NULL)
		return NULL;
	FcPattern* pattern = FcPatternCreate();
	if (pattern == NULL)
		return NULL;
	FcCharSet* charset = FcCharSetCreate();
	if (charset != NULL) {
		FcCharSetAddChar(charset, character);
		FcPatternAddCharSet(pattern, FC_CHARSET, charset);
		FcCharSetDestroy(charset);
	}
	FcPatternAddString(pattern, FC_FAMILY,
		(const FcChar8*)face->family.c_str());
	FcPattern* match = best_match(pattern);
	if (match == NULL)
		return NULL;

	std::string file;
	int index = 0;
	FcChar8* path = NULL;
	FcCharSet* has = NULL;
	// fontconfig offers its best font even when none has the character.
	if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch
		&& FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch
		&& FcCharSetHasChar(has, character)) {
		file = (const char*)path;
		FcPatternGetInteger(match, FC_INDEX, 0, &index);
	}
	FcPatternDestroy(match);
	if (file.empty() || (file == face->file && index == face->index))
		return NULL;

	auto key = std::make_pair(file, index);
	auto found = face->fallbacks.find(key);
	if (found != face->fallbacks.end())
		return found->second;
	FT_Face fallback = NULL;
	if (FT_New_Face(fData->library, file.c_str(), index, &fallback) != 0)
		fallback = NULL;
	else
		FT_Select_Charmap(fallback, FT_ENCODING_UNICODE);
	face->fallbacks[key] = fallback;
	return fallback;
}


// The cached glyph of a character, rendered on first use, from the face or,
// when it lacks the character, from a font that has it.
const Glyph*
FontEngine::_GlyphFor(Face* face, GlyphSizeCache* cache, uint32 character)
{
	auto found = cache->glyphs.find(character);
	if (found != cache->glyphs.end())
		return &found->second;

	Glyph& glyph = cache->glyphs[character];
	FT_Face source = face->face;
	FT_UInt index = FT_Get_Char_Index(source, character);
	if (index == 0 && character >= 0x20) {
		FT_Face fallback = _FallbackFace(face, character);
		if (fallback != NULL
			&& FT_Set_Char_Size(fallback, 0, cache->key, 72, 72) == 0) {
			FT_UInt fallbackIndex = FT_Get_Char_Index(fallback, character);
			if (fallbackIndex != 0) {
				source = fallback;
				index = fallbackIndex;
			}
		}
	}
	if (FT_Load_Glyph(source, index,
			FT_LOAD_TARGET_LIGHT | FT_LOAD_RENDER | FT_LOAD_NO_BITMAP)
		!= 0) {
		if (FT_Load_Glyph(source, index, FT_LOAD_RENDER) != 0)
			return &glyph;
	}
	FT_GlyphSlot slot = source->glyph;
	glyph.advance = (int32)((slot->advance.x + 32) >> 6);
	glyph.left = slot->bitmap_left;
	glyph.top = slot->bitmap_top;
	const FT_Bitmap& bitmap = slot->bitmap;
	if (bitmap.width == 0 || bitmap.rows == 0 || bitmap.buffer == NULL)
		return &glyph;
	if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY
		&& bitmap.pixel_mode != FT_PIXEL_MODE_MONO)
		return &glyph;

	glyph.width = bitmap.width;
	glyph.height = bitmap.rows;
	glyph.coverage.resize((size_t)glyph.width * glyph.height);
	int maxGrey = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
	for (int32 y = 0; y < glyph.height; y++) {
		const uint8* row = bitmap.buffer + (ptrdiff_t)y * bitmap.pitch;
		uint8* out = &glyph.coverage[(size_t)y * glyph.width];
		for (int32 x = 0; x < glyph.width; x++) {
			if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
				out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
			else
				out[x] = (uint8)(row[x] * 255 / maxGrey);
		}
	}
	return &glyph;
}


void
FontEngine::GetHeight(int32 faceID, float size, font_height* height)
{
	if (height == NULL)
		return;
	*height = font_height{0, 0, 0};
	Face* face = _FaceAt(faceID);
	if (face == NULL)
		return;
	std::lock_guard<std::mutex> guard(face->lock);
	GlyphSizeCache* cache = size_cache(face, size);
	if (cache != NULL)
		*height = cache->height;
}


// Calls use with the glyph of each character of text, under the face's
// lock; nothing when the face or the size cannot be used.
template <typename Use>
void
FontEngine::_ForEachGlyph(int32 faceID, float size, const char* text,
	int32 length, Use use)
{
	if (text == NULL || length == 0)
		return;
	Face* face = _FaceAt(faceID);
	if (face == NULL)
		return;
	std::lock_guard<std::mutex> guard(face->lock);
	GlyphSizeCache* cache = size_cache(face, size);
	if (cache == NULL)
		return;
	for_each_character(text, length,
		[&](uint32 character) { use(_GlyphFor(face, cache, character)); });
}


int32
FontEngine::StringWidth(int32 faceID, float size, const char* text,
	int32 length)
{
	int32 width = 0;
	_ForEachGlyph(faceID, size, text, length,
		[&](const Glyph* glyph) { width += glyph->advance; });
	return width;
}


void
FontEngine::GetGlyphs(int32 faceID, float size, const char* text, int32 length,
	std::vector<const Glyph*>* glyphs)
{
	glyphs->clear();
	_ForEachGlyph(faceID, size, text, length,
		[&](const Glyph* glyph) { glyphs->push_back(glyph); });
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
