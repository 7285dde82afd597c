#ifndef _MIME_H
#define _MIME_H

#include <StorageDefs.h>
#include <SupportDefs.h>

// The sizes of a type's or a file's icon, in pixels along a side.
enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

// The type code of a MIME type string attribute.
#define B_MIME_STRING_TYPE 'MIMS'

#endif
