/*
 * Turns a type name into one of four 16 x 16 letter drawings and delivers it as RGBA bytes. The
 * lookup gives a table of rows or NULL; the drawing is painted into a local buffer, which is moved
 * out at size 16 and scaled for other sizes. The tables are constant, so calls share no state that
 * changes.
 */
#include "storage/BuiltInIcons.h"

#include "storage/MimeIconImage.h"

#include <cstring>

namespace BPrivate {

namespace {

const int32 kSide = 16;

// One letter per pixel; every colour is one of the colour map's own, so the
// icons convert to it exactly.
struct Ink {
	char letter;
	uint8 red;
	uint8 green;
	uint8 blue;
};

// A letter without an entry here, such as '.', paints nothing and leaves its pixel transparent.
const Ink kInks[] = {
	{'k', 80, 80, 80},
	{'w', 255, 255, 255},
	{'g', 216, 216, 216},
	{'t', 153, 153, 153},
	{'b', 51, 102, 204},
	{'l', 153, 204, 255},
	{'d', 0, 51, 153},
};

const char* const kDocument[kSide] = {
	"..kkkkkkkk......",
	"..kwwwwwwkk.....",
	"..kwwwwwwkgk....",
	"..kwwwwwwkggk...",
	"..kwwwwwwkkkkk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kwwwwwwwwwwk..",
	"..kkkkkkkkkkkk..",
	"................",
};

const char* const kText[kSide] = {
	"..kkkkkkkk......",
	"..kwwwwwwkk.....",
	"..kwttttwkgk....",
	"..kwwwwwwkggk...",
	"..kwttttwkkkkk..",
	"..kwwwwwwwwwwk..",
	"..kwttttttttwk..",
	"..kwwwwwwwwwwk..",
	"..kwttttttttwk..",
	"..kwwwwwwwwwwk..",
	"..kwttttttttwk..",
	"..kwwwwwwwwwwk..",
	"..kwttttttwwwk..",
	"..kwwwwwwwwwwk..",
	"..kkkkkkkkkkkk..",
	"................",
};

const char* const kFolder[kSide] = {
	"................",
	"................",
	".dddddd.........",
	".dllllld........",
	".dllllllddddddd.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dlllllllllllld.",
	".dddddddddddddd.",
	"................",
	"................",
};

const char* const kExecutable[kSide] = {
	"................",
	".kkkkkkkkkkkkkk.",
	".kbbbbbbbbbbbbk.",
	".kbbbbbbbbwbwbk.",
	".kkkkkkkkkkkkkk.",
	".kggggggggggggk.",
	".kgttttgggggggk.",
	".kggggggggggggk.",
	".kgttttttgggggk.",
	".kggggggggggggk.",
	".kgttttgggggggk.",
	".kggggggggggggk.",
	".kggggggggggggk.",
	".kkkkkkkkkkkkkk.",
	"................",
	"................",
};

// The match is exact and case-sensitive: "text" finds a drawing, "text/plain" and "Text" give
// NULL.
const char* const*
art_for(const std::string& type)
{
	if (type == "application/octet-stream")
		return kDocument;
	if (type == "text")
		return kText;
	if (type == "inode/directory")
		return kFolder;
	if (type == "application/x-executable")
		return kExecutable;
	return NULL;
}

void
paint(const char* const* art, std::vector<uint8>* rgba)
{
	// Zeroing gives every pixel alpha 0 before any ink lands, and drops whatever the vector held.
	rgba->assign((size_t)kSide * kSide * 4, 0);
	for (int32 y = 0; y < kSide; y++) {
		for (int32 x = 0; x < kSide && art[y][x] != '\0'; x++) {
			for (const Ink& ink : kInks) {
				if (ink.letter != art[y][x])
					continue;
				// Rows follow each other at four bytes a pixel: x = 3, y = 2 starts at byte (2 *
				// 16 + 3) * 4 = 140.
				uint8* pixel = rgba->data() + ((size_t)y * kSide + x) * 4;
				pixel[0] = ink.red;
				pixel[1] = ink.green;
				pixel[2] = ink.blue;
				pixel[3] = 255;
			}
		}
	}
}

} // namespace


bool
built_in_icon_rgba(const std::string& type, int32 size,
	std::vector<uint8>* rgba)
{
	const char* const* art = art_for(type);
	// Tested before anything is written, so a false return leaves *rgba as it was.
	if (art == NULL || size <= 0 || rgba == NULL)
		return false;
	std::vector<uint8> drawn;
	paint(art, &drawn);
	if (size == kSide)
		*rgba = std::move(drawn);
	else
		scale_rgba(drawn.data(), kSide, kSide, size, rgba);
	return true;
}

} // namespace BPrivate
