#ifndef _BUILT_IN_ICONS_H
#define _BUILT_IN_ICONS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The platform's own icons for the generic types, so that the icon chain
// ends on a real icon on any machine, also one without icon themes:
// "application/octet-stream" (a blank page), "text" (a page with lines),
// "inode/directory" (a folder) and "application/x-executable" (a window).
// type is the desktop's name of the type (MimeDatabase::DesktopType), in
// lower case. The pixels are size x size RGBA, drawn for 16 and scaled for
// other sizes. False for any other type.
bool built_in_icon_rgba(const std::string& type, int32 size,
	std::vector<uint8>* rgba);

} // namespace BPrivate

#endif
