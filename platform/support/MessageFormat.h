#ifndef _MESSAGE_FORMAT_H
#define _MESSAGE_FORMAT_H

// The flattened form of a BMessage, version 1.
//
// Every multi-byte number is in the writer's byte order, which the header
// names; a reader rejects the other order (all processes that exchange
// messages run on one host). Nothing is aligned: readers copy fields out.
//
// Header, 56 bytes:
//   offset size
//    0      4   magic: the bytes 'T' 'b' 'M' 's'
//    4      1   format version: 1
//    5      1   byte order: 'L' little endian, 'B' big endian
//    6      2   reserved, 0
//    8      4   total size of the flattened message in bytes, header
//               included (a stream reader learns the length from here)
//   12      4   what
//   16      4   delivery flags (kFlag... below); unknown bits are an error
//   20      4   target handler token (int32)
//   24      4   reply-to team (int32)
//   28      4   reply-to port (int32)
//   32      4   reply-to handler token (int32)
//   36      8   drop point x, y (two floats)
//   44      8   drop offset x, y (two floats)
//   52      4   number of fields (uint32)
//
// Then, only when the delivery flags hold kFlagDragId, 8 bytes: the drag
// (uint64, never 0) that the message is, or that the reply answers.
//
// Then each field, in insertion order:
//    4   type code
//    1   field flags: bit 0 set when every value has the same size; other
//        bits are an error
//    1   reserved, 0
//    2   length of the name in bytes (uint16), no terminator
//    4   number of values (uint32), at least 1
//    n   the name's bytes (no NUL byte inside, names are unique)
//   then each value: 4 bytes of length (uint32), then that many bytes.
//
// Value layouts:
//   B_BOOL_TYPE 1 (0 or 1), B_INT8/UINT8 1, B_INT16/UINT16 2,
//   B_INT32/UINT32 4, B_INT64/UINT64 8, B_FLOAT_TYPE 4, B_DOUBLE_TYPE 8,
//   B_POINT_TYPE 8 (x, y), B_RECT_TYPE 16 (left, top, right, bottom),
//   B_RGB_COLOR_TYPE 4 (red, green, blue, alpha), B_POINTER_TYPE 8 (the
//   address; only meaningful inside the writing process),
//   B_MESSENGER_TYPE 12 (team, port, handler token as int32),
//   B_NODE_REF_TYPE 16 (device, node as int64).
//   B_STRING_TYPE: the text and a terminating NUL (at least 1 byte).
//   B_REF_TYPE: device (int64), directory (int64), 1 byte: 1 when the ref
//     has a name, 0 when not; name length (uint32) and the name's bytes
//     (no NUL, no '/', shorter than B_FILE_NAME_LENGTH); path length
//     (uint32) and the absolute path of the ref's folder (no NUL; empty
//     when the writer did not know it). Nothing may follow.
//   B_MESSAGE_TYPE: a complete flattened message (this format), at most
//     kMaxMessageDepth levels deep counting the outermost.
//   Any other type: opaque bytes. B_ANY_TYPE never names a field.
//
// Limits a reader enforces: the whole message is at most
// kMaxFlattenedSize bytes; every count and length must fit in the bytes
// actually present, so nothing is allocated beyond the input's size.

#include <SupportDefs.h>

#include <cstring>

namespace BPrivate {
namespace MessageFormat {

static const char kMagic[4] = {'T', 'b', 'M', 's'};
static const uint8 kVersion = 1;
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
static const uint8 kByteOrder = 'B';
#else
static const uint8 kByteOrder = 'L';
#endif

static const size_t kHeaderSize = 56;
static const size_t kFieldHeaderSize = 12;
static const size_t kMaxFlattenedSize = 64 * 1024 * 1024;
static const int32 kMaxMessageDepth = 64;

enum {
	kFlagSourceWaiting = 0x01,
	kFlagReplyDone = 0x02,
	kFlagIsReply = 0x04,
	kFlagDelivered = 0x08,
	kFlagSourceRemote = 0x10,
	kFlagDropped = 0x20,
	kFlagDragId = 0x40,
	kKnownFlags = 0x7f
};

enum {
	kFieldFixedSize = 0x01,
	kKnownFieldFlags = 0x01
};

// The total size a flattened message announces, from the first bytes of a
// stream. B_BAD_DATA when these bytes are no message header, B_WOULD_BLOCK
// when fewer than kHeaderSize bytes are there yet.
inline status_t
announced_size(const void* data, size_t available, size_t* size)
{
	if (available < kHeaderSize)
		return B_WOULD_BLOCK;
	const uint8* bytes = (const uint8*)data;
	if (memcmp(bytes, kMagic, 4) != 0 || bytes[4] != kVersion
		|| bytes[5] != kByteOrder)
		return B_BAD_DATA;
	uint32 total;
	memcpy(&total, bytes + 8, 4);
	if (total < kHeaderSize || total > kMaxFlattenedSize)
		return B_BAD_DATA;
	*size = total;
	return B_OK;
}

} // namespace MessageFormat
} // namespace BPrivate

#endif
