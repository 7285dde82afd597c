#ifndef _FS_ATTR_H
#define _FS_ATTR_H

#include <SupportDefs.h>

// The type code and size in bytes of one attribute.
typedef struct attr_info {
	uint32 type;
	off_t size;
} attr_info;

#endif
