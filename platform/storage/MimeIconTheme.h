#ifndef _MIME_ICON_THEME_H
#define _MIME_ICON_THEME_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// Finds icon files in the installed freedesktop icon themes.
//
// Themes: those of DesktopSettings::IconThemes() (the user's theme first);
// each followed by the themes it inherits (index.theme, Inherits=), depth
// first, and "hicolor" last. A theme's folders are looked for in ~/.icons,
// $XDG_DATA_HOME/icons and every $XDG_DATA_DIRS/icons, in that order;
// /usr/share/pixmaps is the last resort.
//
// PNG and SVG files are found (PNG first within a folder). Within a theme
// the directories that match the size asked for (Scale 1; Fixed of that
// size, Threshold within reach, Scalable between MinSize and MaxSize) are
// searched first, then the others, nearest size first. The first theme that
// has any of the names wins, the names tried in the order given within each
// theme.
//
// The themes' index files and folder listings are read once per process (and
// again when the environment above or the chosen themes change).
// Thread-safe.
std::string find_theme_icon(const std::vector<std::string>& names, int32 size);

// The environment that decides where the desktop's data (themes, the shared
// MIME database) is read from; what was read for one key stays right until
// the key changes.
std::string desktop_environment_key();

} // namespace BPrivate

#endif
