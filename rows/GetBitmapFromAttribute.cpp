/*
 * Reads the whole attribute into a temporary buffer and copies it into a new 8-bit bitmap, giving
 * up with NULL at the first step that fails.
 */
#include "GetBitmapFromAttribute.h"

#include <Node.h>
#include <fs_attr.h>

#include <cmath>
#include <memory>

BBitmap*
GetBitmapFromAttribute(const char* path, const char* attribute, uint32 type)
{
	if (path == NULL || attribute == NULL)
		return NULL;

	BNode node(path);
	if (node.InitCheck() != B_OK)
		return NULL;

	attr_info info;
	if (node.GetAttrInfo(attribute, &info) != B_OK || info.size < 0)
		return NULL;

	ssize_t size = (ssize_t)info.size;
	std::unique_ptr<uint8[]> buffer(new uint8[size > 0 ? size : 1]());
	// A short read counts as a failure, so no partly filled icon is returned.
	if (node.ReadAttr(attribute, type, 0, buffer.get(), size) != size)
		return NULL;

	// Not rounded: a size that is no square gives fractional bounds, which
	// the bitmap rounds down.
	float side = sqrtf((float)size);
	// For example, 256 bytes give a side of 16 and bounds from 0 to 15.
	BBitmap* bitmap = new BBitmap(BRect(0, 0, side - 1, side - 1), B_CMAP8,
		false, false);
	bitmap->SetBits(buffer.get(), size, 0, B_CMAP8);
	if (bitmap->InitCheck() != B_OK) {
		delete bitmap;
		return NULL;
	}
	return bitmap;
}
