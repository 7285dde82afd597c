#ifndef _RESOURCE_FORMAT_H
#define _RESOURCE_FORMAT_H

// An application's resources, as the rc tool compiles them from a resource
// definition file and as they sit in the ELF section ".tuckbox_resources"
// of the executable (BResources reads them from there).
//
// The blob, every number little endian, offsets from the blob's start:
//   offset size
//    0      4   magic: the bytes 'T' 'b' 'R' 's'
//    4      4   version: 1
//    8      4   number of resources
//   12      4   total size of the blob in bytes
//   16          one entry of 24 bytes per resource, in definition order:
//                 4 type code, 4 id (int32), 4 name offset, 4 name length
//                 (0: no name; no terminator stored), 4 data offset,
//                 4 data size
//   then the names' and the data's bytes, wherever the entries say; every
//   name and data range lies inside the blob.
//
// No two resources share a type and an id.

#include <SupportDefs.h>

namespace BPrivate {
namespace ResourceFormat {

static const char kMagic[4] = {'T', 'b', 'R', 's'};
static const uint32 kVersion = 1;
static const size_t kHeaderSize = 16;
static const size_t kEntrySize = 24;
static const size_t kMaxBlobSize = 256 * 1024 * 1024;
static const char* const kSectionName = ".tuckbox_resources";

inline uint32
ReadLE32(const unsigned char* bytes)
{
	return (uint32)bytes[0] | ((uint32)bytes[1] << 8) | ((uint32)bytes[2] << 16)
		| ((uint32)bytes[3] << 24);
}

inline void
WriteLE32(unsigned char* bytes, uint32 value)
{
	for (int i = 0; i < 4; i++)
		bytes[i] = (unsigned char)(value >> (8 * i));
}

} // namespace ResourceFormat
} // namespace BPrivate

#endif
