#ifndef GET_ICON_H
#define GET_ICON_H

#include <Bitmap.h>

// The mini icon of the file at path (which may be NULL): its own icon, its
// type's, its supertype's, its preferred application's own, or the generic
// one. Never NULL; the caller owns it.
BBitmap* get_icon(const char* path);

#endif
