#ifndef GET_BITMAP_FROM_ATTRIBUTE_H
#define GET_BITMAP_FROM_ATTRIBUTE_H

#include <Bitmap.h>

// A B_CMAP8 bitmap made of the bytes of an icon attribute, square, its side
// the square root of the attribute's size; NULL when there is none. The
// caller owns it.
BBitmap* GetBitmapFromAttribute(const char* path, const char* attribute,
	uint32 type);

#endif
