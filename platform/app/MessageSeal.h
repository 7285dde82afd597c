#ifndef _MESSAGE_SEAL_H
#define _MESSAGE_SEAL_H

#include <OS.h>
#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// The proof that a flattened message handed over a channel that every
// program on the display can read and write (an XDND drop between two of
// our processes) comes from one of this user's platform processes, and
// comes now: a keyed MAC with the user's ChannelKey. The envelope
// belongs to the channel, not to one display system:
//
//   offset size
//    0      4   magic: the bytes 'T' 'b' 'S' 'l'
//    4      1   version: 1
//    5      3   reserved, 0
//    8      8   sealed at: the sender's system_time() (int64, the host's
//               monotonic clock, which every process of the host shares)
//   16     16   nonce: random bytes, never taken twice by one process
//   32     32   HMAC-SHA256 with the key over bytes 0 to 31, then the
//               recipient (uint64, not sent), then the message
//   64      n   the flattened message
//
// The recipient names the receiving end as the transport knows it (under
// X11 the window that asks for the data), so that a proof taken by one
// receiver is worth nothing at another. Both ends must name the same one.
class MessageSeal {
public:
	static constexpr size_t kHeaderSize = 64;
	// How long after sealing a proof is taken.
	static constexpr bigtime_t kMaxAge = 10000000;

	static status_t Seal(const std::string& flat, uint64 recipient,
		std::string* sealed);
	// As Seal, with the time it claims to be sealed at.
	static status_t SealAt(const std::string& flat, uint64 recipient,
		bigtime_t when, std::string* sealed);

	// The message inside data, when its proof holds for recipient. On
	// failure reason says why, in a few words ("no proof", "wrong proof",
	// "proof too old", "proof dated ahead", "proof seen before", "no
	// key").
	static status_t Open(const char* data, size_t size, uint64 recipient,
		std::string* flat, const char** reason);
};

} // namespace BPrivate

#endif
