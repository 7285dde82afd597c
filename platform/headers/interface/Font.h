#ifndef _FONT_H
#define _FONT_H

#include <SupportDefs.h>

#define B_FONT_FAMILY_LENGTH 63
#define B_FONT_STYLE_LENGTH 63
typedef char font_family[B_FONT_FAMILY_LENGTH + 1];
typedef char font_style[B_FONT_STYLE_LENGTH + 1];

// Face flags.
enum {
	B_ITALIC_FACE = 0x0001,
	B_UNDERSCORE_FACE = 0x0002,
	B_NEGATIVE_FACE = 0x0004,
	B_OUTLINED_FACE = 0x0008,
	B_STRIKEOUT_FACE = 0x0010,
	B_BOLD_FACE = 0x0020,
	B_REGULAR_FACE = 0x0040,
};

enum font_direction {
	B_FONT_LEFT_TO_RIGHT = 0,
	B_FONT_RIGHT_TO_LEFT = 1
};

// Which properties BView::SetFont takes from a font.
enum {
	B_FONT_FAMILY_AND_STYLE = 0x00000001,
	B_FONT_SIZE = 0x00000002,
	B_FONT_SHEAR = 0x00000004,
	B_FONT_ROTATION = 0x00000008,
	B_FONT_SPACING = 0x00000010,
	B_FONT_ENCODING = 0x00000020,
	B_FONT_FACE = 0x00000040,
	B_FONT_FLAGS = 0x00000080,
	B_FONT_FALSE_BOLD_WIDTH = 0x00000100,
	B_FONT_ALL = 0x000001FF
};

// Extra room DrawString may add after each character; the platform draws
// text without it.
struct escapement_delta {
	float nonspace;
	float space;
};

struct font_height {
	float ascent;
	float descent;
	float leading;
};

// A font: a face (family and style) at a size in pixels. Text is shaped
// as the font defines it (kerning, ligatures, joined and reordered letters,
// right-to-left runs, characters the face lacks from fallback fonts), and
// its width is the shaped line's advance rounded to a whole pixel: exactly
// how far DrawString advances, while the width of a concatenation may
// differ from the sum of the widths by the kerning between the pieces and
// by rounding. Heights are whole pixels. Safe to use on any thread, also
// before a view is attached to a window.
class BFont {
public:
	// A copy of *be_plain_font.
	BFont();
	BFont(const BFont& font);
	BFont(const BFont* font);
	BFont& operator=(const BFont& font);

	// B_OK when the system has that family (and style, when not
	// NULL); otherwise B_NAME_NOT_FOUND and the font is unchanged.
	status_t SetFamilyAndStyle(const font_family family,
		const font_style style);
	void GetFamilyAndStyle(font_family* family, font_style* style) const;
	// Sizes are clamped to 1..1000 pixels.
	void SetSize(float size);
	float Size() const { return fSize; }
	void SetFace(uint16 face);
	uint16 Face() const { return fFace; }
	void SetFlags(uint32 flags) { fFlags = flags; }
	uint32 Flags() const { return fFlags; }

	// UTF-8 text; length in bytes, stopping early at a NUL. A NULL
	// text is 0 wide.
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	// The widths of numStrings texts, each as StringWidth(string, length)
	// gives it.
	void GetStringWidths(const char* stringArray[], const int32 lengthArray[],
		int32 numStrings, float widthArray[]) const;
	void GetHeight(font_height* height) const;

	bool operator==(const BFont& font) const;
	bool operator!=(const BFont& font) const { return !(*this == font); }
	void PrintToStream() const;

	// The platform's face number (inside the platform only).
	int32 FaceID() const { return fFaceID; }

private:
	int32 fFaceID;
	float fSize;
	uint16 fFace;
	uint32 fFlags;

	friend class BFontPrivate;
};

extern const BFont* be_plain_font;
extern const BFont* be_bold_font;
extern const BFont* be_fixed_font;

#endif
