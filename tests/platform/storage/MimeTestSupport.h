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

// The colours of the test themes' icons.
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kGreen = make_color(0, 255, 0);
const rgb_color kBlue = make_color(0, 0, 255);
const rgb_color kYellow = make_color(255, 255, 0);

// One folder of an icon theme: its path and the keys of its section.
struct ThemeFolder {
	const char* path;
	const char* keys;
};

// The index.theme of the theme in folder theme: its name, the theme it
// inherits (none when NULL) and its folders.
inline void
write_index_theme(const std::string& theme, const std::string& name,
	const char* inherits, const std::vector<ThemeFolder>& folders)
{
	std::string directories;
	std::string sections;
	for (const ThemeFolder& folder : folders) {
		directories += (directories.empty() ? "" : ",")
			+ std::string(folder.path);
		sections += std::string("\n[") + folder.path + "]\n" + folder.keys
			+ "\n";
	}
	std::string index = "[Icon Theme]\nName=" + name + "\n";
	if (inherits != NULL)
		index += std::string("Inherits=") + inherits + "\n";
	write_file(theme + "/index.theme",
		index + "Directories=" + directories + "\n" + sections);
}

// A size x size PNG of the given RGBA pixels.
inline bool
write_rgba_png(const std::string& path, int size,
	const std::vector<uint8_t>& rgba)
{
	std::filesystem::create_directories(
		std::filesystem::path(path).parent_path());
	png_image image;
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = size;
	image.height = size;
	image.format = PNG_FORMAT_RGBA;
	return png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0,
			   NULL)
		!= 0;
}

// A size x size PNG of one colour, with its top left pixel transparent.
inline bool
write_png(const std::string& path, int size, rgb_color color)
{
	std::vector<uint8_t> rgba((size_t)size * size * 4);
	for (int i = 0; i < size * size; i++) {
		rgba[i * 4] = color.red;
		rgba[i * 4 + 1] = color.green;
		rgba[i * 4 + 2] = color.blue;
		rgba[i * 4 + 3] = i == 0 ? 0 : 255;
	}
	return write_rgba_png(path, size, rgba);
}

// An SVG icon: a square of one colour on a transparent ground, with a
// transparent margin of one sixteenth, drawn on a 64-unit canvas.
inline std::string
square_svg(const char* colour)
{
	return std::string(
			   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" "
			   "height=\"64\" viewBox=\"0 0 64 64\"><rect x=\"4\" y=\"4\" width=\"56\" "
			   "height=\"56\" fill=\"")
		+ colour + "\"/></svg>";
}

// Points the type database at a store of the test's own, and optionally at
// a theme folder of its own ahead of the installed data.
inline void
use_test_environment(const TempFolder& folder, const char* themes)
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
