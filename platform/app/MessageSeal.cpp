/*
 * Puts a header with a keyed proof in front of a flattened message and checks that proof on
 * arrival. SealAt() fills in time and random nonce, then computes an HMAC-SHA256 with the key from
 * ChannelKey; Open() recomputes it with the same key and recipient. Only after the proof matches
 * does Open() look at the age and take the nonce. The nonces taken are shared by the threads of
 * the process, so it opens a given sealed message once.
 */
#include "MessageSeal.h"

#include "ChannelKey.h"
#include "support/MutexLocker.h"

#include <Errors.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <utility>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <sys/random.h>

namespace BPrivate {

namespace {

// Header layout: magic at 0, version at 4, three zero bytes, time at 8, nonce at 16, MAC at 32.
// The MAC comes last so that the 32 bytes before it are exactly the part it covers.
const char kMagic[4] = {'T', 'b', 'S', 'l'};
const uint8 kVersion = 1;
const size_t kTimeOffset = 8;
const size_t kNonceOffset = 16;
const size_t kNonceSize = 16;
const size_t kMacOffset = 32;
const size_t kMacSize = 32;
// A sender's clock read a moment after ours.
const bigtime_t kMaxAhead = 1000000;

// The nonces taken within the last kMaxAge, oldest first.
Mutex sSeenLock;
std::deque<std::pair<bigtime_t, std::string>> sSeen GUARDED_BY(sSeenLock);


// The library's HMAC, fetched once. No configuration file is read (the
// MAC needs none), and the library keeps its state until the process ends
// rather than freeing it at exit while other threads may still use it.
EVP_MAC*
hmac()
{
	static EVP_MAC* sAlgorithm = [] {
		OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT
				| OPENSSL_INIT_NO_LOAD_CONFIG,
			NULL);
		return EVP_MAC_fetch(NULL, "HMAC", NULL);
	}();
	return sAlgorithm;
}


// The MAC covers the header up to kMacOffset, the recipient and the message. The recipient is not
// stored in the header: a message sealed for 5 and opened as 6 simply gives another MAC. mac must
// have room for kMacSize bytes.
bool
compute_mac(const std::string& key, const char* header, uint64 recipient,
	const char* message, size_t size, unsigned char* mac)
{
	EVP_MAC* algorithm = hmac();
	if (algorithm == NULL)
		return false;
	EVP_MAC_CTX* context = EVP_MAC_CTX_new(algorithm);
	if (context == NULL)
		return false;
	// OSSL_PARAM takes a writable string, which it only reads.
	char digest[] = "SHA256";
	OSSL_PARAM parameters[] = {OSSL_PARAM_construct_utf8_string("digest",
								   digest, 0),
		OSSL_PARAM_construct_end()};
	size_t length = 0;
	bool done = EVP_MAC_init(context, (const unsigned char*)key.data(),
					key.size(), parameters)
			== 1
		&& EVP_MAC_update(context, (const unsigned char*)header, kMacOffset)
			== 1
		&& EVP_MAC_update(context, (const unsigned char*)&recipient,
			   sizeof(recipient))
			== 1
		&& EVP_MAC_update(context, (const unsigned char*)message, size) == 1
		&& EVP_MAC_final(context, mac, &length, kMacSize) == 1
		&& length == kMacSize;
	EVP_MAC_CTX_free(context);
	return done;
}


// Takes the nonce unless it was taken within kMaxAge.
bool
take_nonce(const char* nonce, bigtime_t now)
{
	// Held across both search and insertion, so two threads cannot take the same nonce at once.
	MutexLocker locker(sSeenLock);
	// Entries stay longer than kMaxAge because a seal dated slightly ahead remains acceptable for
	// longer than that after it is first opened.
	while (
		!sSeen.empty() && sSeen.front().first < now - 2 * MessageSeal::kMaxAge)
		sSeen.pop_front();
	std::string value(nonce, kNonceSize);
	for (const auto& seen : sSeen) {
		if (seen.second == value)
			return false;
	}
	sSeen.emplace_back(now, std::move(value));
	return true;
}

} // namespace


status_t
MessageSeal::Seal(const std::string& flat, uint64 recipient,
	std::string* sealed)
{
	return SealAt(flat, recipient, system_time(), sealed);
}


status_t
MessageSeal::SealAt(const std::string& flat, uint64 recipient, bigtime_t when,
	std::string* sealed)
{
	std::string key;
	status_t status = ChannelKey::Get(&key);
	if (status != B_OK)
		return status;
	std::string header(kHeaderSize, '\0');
	memcpy(&header[0], kMagic, 4);
	header[4] = (char)kVersion;
	memcpy(&header[kTimeOffset], &when, sizeof(when));
	// A short read counts as failure too, so a nonce is never partly zero filling.
	if (getrandom(&header[kNonceOffset], kNonceSize, 0) != (ssize_t)kNonceSize)
		return B_ERROR;
	if (!compute_mac(key, header.data(), recipient, flat.data(), flat.size(),
			(unsigned char*)&header[kMacOffset]))
		return B_ERROR;
	*sealed = header + flat;
	return B_OK;
}


status_t
MessageSeal::Open(const char* data, size_t size, uint64 recipient,
	std::string* flat, const char** reason)
{
	const char* ignored;
	if (reason == NULL)
		reason = &ignored;
	if (data == NULL || size < kHeaderSize || memcmp(data, kMagic, 4) != 0
		|| (uint8)data[4] != kVersion || data[5] != 0 || data[6] != 0
		|| data[7] != 0) {
		*reason = "no proof";
		return B_NOT_ALLOWED;
	}
	std::string key;
	if (ChannelKey::Get(&key) != B_OK) {
		*reason = "no key";
		return B_NOT_ALLOWED;
	}
	unsigned char mac[kMacSize];
	if (!compute_mac(key, data, recipient, data + kHeaderSize,
			size - kHeaderSize, mac)
		|| CRYPTO_memcmp(mac, data + kMacOffset, kMacSize) != 0) {
		*reason = "wrong proof";
		return B_NOT_ALLOWED;
	}
	bigtime_t when;
	memcpy(&when, data + kTimeOffset, sizeof(when));
	bigtime_t now = system_time();
	// Both limits are inclusive: a time 1000000 microseconds ahead passes, 1000001 does not.
	if (now - when > kMaxAge) {
		*reason = "proof too old";
		return B_NOT_ALLOWED;
	}
	if (when > now + kMaxAhead) {
		*reason = "proof dated ahead";
		return B_NOT_ALLOWED;
	}
	// Comes last so that messages refused for their proof or time add nothing to the list.
	if (!take_nonce(data + kNonceOffset, now)) {
		*reason = "proof seen before";
		return B_NOT_ALLOWED;
	}
	flat->assign(data + kHeaderSize, size - kHeaderSize);
	return B_OK;
}

} // namespace BPrivate
