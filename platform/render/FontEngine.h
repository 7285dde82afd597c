#ifndef _RENDER_FONT_ENGINE_H
#define _RENDER_FONT_ENGINE_H

#include <Font.h>
#include <SupportDefs.h>

#include <string>
#include <vector>

struct FT_FaceRec_;
struct GlyphSizeCache;

// A rendered glyph: an 8-bit coverage map whose top left pixel lies at
// (pen x + left, baseline y - top); the pen then moves on by advance pixels.
struct Glyph {
	int32 advance = 0;
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> coverage;
};

// The fonts of this process: faces found through fontconfig, opened with
// FreeType, with a glyph cache per face and size. All calls are safe from
// any thread; a face's FreeType objects and caches are guarded by the face's
// own lock, and cached glyphs are never freed, so the pointers handed out
// stay valid for the life of the process.
//
// Faces 0, 1 and 2 are the plain, bold and fixed faces: "sans-serif",
// "sans-serif" bold and "monospace" as fontconfig resolves them, falling
// back to the DejaVu files when fontconfig has nothing. A face that cannot
// be opened measures every text as 0 wide and draws nothing.
class FontEngine {
public:
	enum {
		kPlainFace = 0,
		kBoldFace = 1,
		kFixedFace = 2,
	};

	static FontEngine& Default();

	// The face for a family and style (style may be NULL or empty):
	// an id >= 0, or -1 when the system has no such family.
	int32 FindFace(const char* family, const char* style);
	bool GetFaceName(int32 faceID, std::string* family, std::string* style);

	// Whole-pixel metrics at a size.
	void GetHeight(int32 faceID, float size, font_height* height);
	int32 StringWidth(int32 faceID, float size, const char* text, int32 length);
	// One entry per character of the text (UTF-8; length in bytes,
	// stopping at a NUL; negative for all); NULL entries are none.
	void GetGlyphs(int32 faceID, float size, const char* text, int32 length,
		std::vector<const Glyph*>* glyphs);

	// Decodes one UTF-8 character at text (at most length bytes), stores the
	// byte count in *bytes; a malformed sequence gives U+FFFD and 1 byte.
	static uint32 DecodeUTF8(const char* text, int32 length, int32* bytes);

	struct Face;

private:
	FontEngine();
	Face* _FaceAt(int32 faceID);
	const Glyph* _GlyphFor(Face* face, GlyphSizeCache* cache, uint32 character);
	FT_FaceRec_* _FallbackFace(Face* face, uint32 character);
	template <typename Use>
	void _ForEachGlyph(int32 faceID, float size, const char* text, int32 length,
		Use use);

	struct Data;
	Data* fData;
};

#endif
