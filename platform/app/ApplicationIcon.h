#ifndef _APPLICATION_ICON_H
#define _APPLICATION_ICON_H

#include <SupportDefs.h>

#include <vector>

namespace BPrivate {

// The running program's icon at size x size pixels, as RGBA (R, G, B, A
// bytes, not premultiplied, rows top down), for window managers and task
// bars. The icon is the one named after the program, else "tuckbox", the
// icon its programs share: first the scalable one installed beside the
// program (PREFIX/share/icons/hicolor/scalable/apps/NAME.svg, which the
// build tree has too), then the desktop's icon themes. B_ENTRY_NOT_FOUND
// when there is none.
status_t get_application_icon(int32 size, std::vector<uint8>* rgba);

} // namespace BPrivate

#endif
