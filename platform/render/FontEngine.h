#ifndef _RENDER_FONT_ENGINE_H
#define _RENDER_FONT_ENGINE_H

#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

struct GlyphSizeCache;
struct ShapedText;
struct hb_font_t;
class ShapeCache;

// A rendered glyph whose top left pixel lies at (origin x + left,
// baseline y - top). Its pixels are an 8-bit coverage map to draw in the
// text's colour or, for a colour glyph (emoji), colour pixels
// (0xAARRGGBB, not premultiplied) blended by their alpha.
struct Glyph {
	int32 left = 0;
	int32 top = 0;
	int32 width = 0;
	int32 height = 0;
	std::vector<uint8> coverage;
	std::vector<uint32> colour;

	bool IsColour() const { return !colour.empty(); }
};

// The fonts of this process: faces found through fontconfig, opened with
// FreeType (pixels) and HarfBuzz (shaping), with a glyph cache per face and
// size and a cache of shaped lines. All calls are safe from any thread; a
// face's FreeType objects and caches are guarded by the face's own lock,
// and cached glyphs are never freed, so the pointers handed out stay valid
// for the life of the process.
//
// Faces 0, 1 and 2 are the plain, bold and fixed faces: "sans-serif",
// "sans-serif" bold and "monospace" as fontconfig resolves them, falling
// back to the DejaVu files when fontconfig has nothing. Characters a face
// lacks come from the fonts of its fallback chain (fontconfig's sorted
// list for its family and style), a run at a time. A face that cannot be
// opened measures every text as 0 wide and draws nothing.
class FontEngine {
public:
	enum {
		kPlainFace = 0,
		kBoldFace = 1,
		kFixedFace = 2,
	};
	// The size of the platform's fonts (the three faces'), in pixels. Rows are
	// 17 pixels high with a 15-pixel label, and the folder view's title sits on
	// y = 11 in a strip 14 pixels high under a one-pixel outline: at 11 pixels
	// DejaVu Sans has an ascent of 11 and a descent of 3 whole pixels (14 in
	// all, within the label's 15); with the baseline at 11 its capitals and
	// ascenders take rows 3 to 10, accented capitals reach row 1 and descenders
	// rows 11 and 12, all clear of the outline (row 0) and of the strip's
	// separator (row 14). At 12 pixels the ascent alone fills the rows above
	// the baseline; at 10 the text is smaller than today's screens read well.
	static constexpr float kDefaultSize = 11.0f;

	static FontEngine& Default();

	// The face for a family and style (style may be NULL or empty):
	// an id >= 0, or -1 when the system has no such family.
	int32 FindFace(const char* family, const char* style);
	bool GetFaceName(int32 faceID, std::string* family, std::string* style);
	// The font file and face index behind an id; false when it has none.
	bool GetFaceFile(int32 faceID, std::string* file, int32* index);

	// Whole-pixel metrics at a size, as the kits' font_height gives them.
	struct Height {
		float ascent;
		float descent;
		float leading;
	};
	void GetHeight(int32 faceID, float size, Height* height);

	// UTF-8 text, length in bytes (stopping at a NUL; negative for all),
	// shaped at a size: runs by script, direction and font, each shaped
	// with HarfBuzz, ordered by the bidirectional algorithm with the
	// paragraph's direction from its first strong character. Bytes that are
	// not UTF-8 stand for U+FFFD each. Never NULL.
	std::shared_ptr<const ShapedText> Shape(int32 faceID, float size,
		const char* text, int32 length);
	// The shaped width in whole pixels. Of a line not drawn yet only the
	// width is kept: the cache's lines are those drawn.
	int32 StringWidth(int32 faceID, float size, const char* text, int32 length);
	// The images of a shaped line's glyphs rendered at a size (the
	// device's: a multiple of the size it was shaped at), one per glyph;
	// NULL entries draw nothing.
	void GetGlyphImages(const ShapedText& text, float size,
		std::vector<const Glyph*>* images);

	// Decodes one UTF-8 character at text (at most length bytes), stores the
	// byte count in *bytes; a malformed sequence gives U+FFFD and 1 byte.
	static uint32 DecodeUTF8(const char* text, int32 length, int32* bytes);

	// For the shaper: a font of a fallback chain.
	struct ChainFont {
		int32 face;
		// fontconfig's coverage; NULL when it is not known (then the face
		// is taken for every character).
		const struct _FcCharSet* characters;
		bool colour;
		// Has every printable ASCII character.
		bool ascii;

		static ChainFont Of(int32 face, const struct _FcCharSet* characters,
			bool colour);
		bool Has(uint32 character) const;
	};
	// The fonts to take characters from, the face first; fixed once made.
	const std::vector<ChainFont>& FallbackChain(int32 faceID);
	// HarfBuzz's font for a face at a size (1/64 pixel units), NULL when
	// the face cannot be used; valid for the life of the process.
	hb_font_t* ShapingFont(int32 faceID, float size);

	struct Face;

private:
	FontEngine();
	Face* _FaceAt(int32 faceID);
	int32 _FaceFor(const std::string& file, int32 index);
	void _BuildChain(int32 faceID, Face* face);
	const Glyph* _GlyphFor(Face* face, GlyphSizeCache* cache, uint32 index);

	struct Data;
	Data* fData;
	std::unique_ptr<ShapeCache> fShapes;
};

#endif
