#ifndef _MIME_H
#define _MIME_H

#include <StorageDefs.h>
#include <SupportDefs.h>
#include <TypeConstants.h>

// The sizes of a type's or a file's icon, in pixels along a side.
enum icon_size {
	B_LARGE_ICON = 32,
	B_MINI_ICON = 16
};

#endif
