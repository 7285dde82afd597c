/*
 * Keeps a font as a plain value of face id, size, face bits and flags, and asks
 * FontEngine::Default() for its names and measurements. Measuring uses the id and the size alone;
 * the face bits are kept beside them, and SetFamilyAndStyle and SetFace can change both id and
 * bits. The three global fonts are built here once and reached through const pointers.
 */
#include <Font.h>

#include <Errors.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "render/FontEngine.h"

class BFontPrivate {
public:
	static BFont Make(int32 faceID)
	{
		BFont font;
		font.fFaceID = faceID;
		// The bits follow the id, so the plain font made here compares equal to a
		// default-constructed BFont.
		font.fFace = faceID == FontEngine::kBoldFace ? B_BOLD_FACE
													 : B_REGULAR_FACE;
		return font;
	}
};


namespace {

const BFont kPlainFont = BFontPrivate::Make(FontEngine::kPlainFace);
const BFont kBoldFont = BFontPrivate::Make(FontEngine::kBoldFace);
const BFont kFixedFont = BFontPrivate::Make(FontEngine::kFixedFace);

} // namespace

// An address is a constant: these pointers are set before any constructor runs, the fonts behind
// them later.
const BFont* be_plain_font = &kPlainFont;
const BFont* be_bold_font = &kBoldFont;
const BFont* be_fixed_font = &kFixedFont;


// Same as *be_plain_font, without reading it: static fonts elsewhere may be
// built before it.
BFont::BFont() :
	fFaceID(FontEngine::kPlainFace),
	fSize(FontEngine::kDefaultSize),
	fFace(B_REGULAR_FACE),
	fFlags(0)
{
}


BFont::BFont(const BFont& font) :
	fFaceID(font.fFaceID),
	fSize(font.fSize),
	fFace(font.fFace),
	fFlags(font.fFlags)
{
}


BFont::BFont(const BFont* font) :
	BFont()
{
	if (font != NULL)
		*this = *font;
}


BFont&
BFont::operator=(const BFont& font)
{
	fFaceID = font.fFaceID;
	fSize = font.fSize;
	fFace = font.fFace;
	fFlags = font.fFlags;
	return *this;
}


status_t
BFont::SetFamilyAndStyle(const font_family family, const font_style style)
{
	if (family == NULL)
		return B_BAD_VALUE;
	// Nothing changes until the face is found, so a failed call leaves the font as it was.
	int32 faceID = FontEngine::Default().FindFace(family, style);
	if (faceID < 0)
		return B_NAME_NOT_FOUND;
	fFaceID = faceID;
	std::string styleName;
	FontEngine::Default().GetFaceName(faceID, NULL, &styleName);
	// The bits come from the name of the face found, not from the style asked for: "Bold Oblique"
	// gives B_BOLD_FACE, "Oblique" gives B_REGULAR_FACE.
	fFace = strcasestr(styleName.c_str(), "bold") != NULL ? B_BOLD_FACE
														  : B_REGULAR_FACE;
	return B_OK;
}


void
BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	std::string familyName, styleName;
	FontEngine::Default().GetFaceName(fFaceID, &familyName, &styleName);
	if (family != NULL)
		snprintf(*family, sizeof(font_family), "%s", familyName.c_str());
	if (style != NULL)
		snprintf(*style, sizeof(font_style), "%s", styleName.c_str());
}


void
BFont::SetSize(float size)
{
	// Negated so that NaN, for which >= is false, also becomes 1; 0 gives 1 too, and 5000 gives
	// 1000.
	if (!(size >= 1))
		size = 1;
	if (size > 1000)
		size = 1000;
	fSize = size;
}


void
BFont::SetFace(uint16 face)
{
	// Bold and regular map onto the built-in faces; others are kept as flags.
	if ((face & B_BOLD_FACE) != 0 && fFaceID == FontEngine::kPlainFace)
		fFaceID = FontEngine::kBoldFace;
	else if ((face & B_REGULAR_FACE) != 0 && fFaceID == FontEngine::kBoldFace)
		fFaceID = FontEngine::kPlainFace;
	// With another face, such as the fixed one, neither branch runs: the bits change, the id and
	// so the widths stay.
	fFace = face;
}


float
BFont::StringWidth(const char* string) const
{
	return StringWidth(string, -1);
}


float
BFont::StringWidth(const char* string, int32 length) const
{
	if (string == NULL || length == 0)
		return 0;
	// Any negative length becomes the -1 that the overload without a length passes.
	return (float)FontEngine::Default().StringWidth(fFaceID, fSize, string,
		length < 0 ? -1 : length);
}


void
BFont::GetStringWidths(const char* stringArray[], const int32 lengthArray[],
	int32 numStrings, float widthArray[]) const
{
	if (stringArray == NULL || lengthArray == NULL || widthArray == NULL)
		return;
	for (int32 i = 0; i < numStrings; i++)
		widthArray[i] = StringWidth(stringArray[i], lengthArray[i]);
}


void
BFont::GetHeight(font_height* height) const
{
	FontEngine::Height metrics;
	FontEngine::Default().GetHeight(fFaceID, fSize, &metrics);
	*height = font_height{metrics.ascent, metrics.descent, metrics.leading};
}


bool
BFont::operator==(const BFont& font) const
{
	return fFaceID == font.fFaceID && fSize == font.fSize && fFace == font.fFace
		&& fFlags == font.fFlags;
}


void
BFont::PrintToStream() const
{
	font_family family;
	font_style style;
	GetFamilyAndStyle(&family, &style);
	printf("BFont(\"%s\", \"%s\", %.1f)\n", family, style, fSize);
}
