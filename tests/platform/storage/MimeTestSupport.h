#ifndef _MIME_TEST_SUPPORT_H
#define _MIME_TEST_SUPPORT_H

#include <GraphicsDefs.h>

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Files.h"
#include "TempFolder.h"

namespace mimetest {

// A size x size PNG of the given RGBA pixels.
inline bool
WriteRgbaPng(const std::string& path, int size, const std::vector<uint8_t>& rgba)
{
	std::filesystem::create_directories(std::filesystem::path(path).parent_path());
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = size;
	image.height = size;
	image.format = PNG_FORMAT_RGBA;
	return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, NULL) != 0;
}

// A size x size PNG of one colour, with its top left pixel transparent.
inline bool
WritePng(const std::string& path, int size, rgb_color color)
{
	std::vector<uint8_t> rgba((size_t)size * size * 4);
	for (int i = 0; i < size * size; i++) {
		rgba[i * 4] = color.red;
		rgba[i * 4 + 1] = color.green;
		rgba[i * 4 + 2] = color.blue;
		rgba[i * 4 + 3] = i == 0 ? 0 : 255;
	}
	return WriteRgbaPng(path, size, rgba);
}

// An SVG icon: a square of one colour on a transparent ground, with a
// transparent margin of one sixteenth, drawn on a 64-unit canvas.
inline std::string
SquareSvg(const char* colour)
{
	return std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" "
		"height=\"64\" viewBox=\"0 0 64 64\"><rect x=\"4\" y=\"4\" width=\"56\" "
		"height=\"56\" fill=\"") + colour + "\"/></svg>";
}

// Points the type database at a store of the test's own, and optionally at
// a theme folder of its own ahead of the installed data.
inline void
UseTestEnvironment(const TempFolder& folder, const char* themes)
{
	setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
	std::string dirs = (folder / "share") + ":/usr/share";
	setenv("XDG_DATA_DIRS", dirs.c_str(), 1);
	// No settings of the machine's own (a theme named there, defaults).
	setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
	setenv("XDG_CONFIG_DIRS", (folder / "etc").c_str(), 1);
	if (themes != NULL)
		setenv("TUCKBOX_ICON_THEMES", themes, 1);
	else
		unsetenv("TUCKBOX_ICON_THEMES");
}

} // namespace mimetest

#endif
