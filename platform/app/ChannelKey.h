#ifndef _CHANNEL_KEY_H
#define _CHANNEL_KEY_H

#include <SupportDefs.h>

#include <string>

#include <sys/stat.h>

namespace BPrivate {

// The secret that this user's platform processes share, so that a message
// one of them hands another through the display can prove where it came
// from: 32 random bytes in $XDG_RUNTIME_DIR/tuckbox/channel/key (mode 0600).
// Whichever process comes first makes it, whole or not at all; a key file
// that is a link, another user's, open to others or of the wrong size is
// never used. The key never leaves the process through the display.
class ChannelKey {
public:
	static constexpr size_t kSize = 32;

	// This user's key, read once per file (made first when there is none).
	// problem, when given, says why there is none ("... is a symbolic
	// link").
	static status_t Get(std::string* key, std::string* problem = NULL);

private:
	static status_t _Load(const std::string& folder, const std::string& path,
		std::string* key, std::string* problem);
	static status_t _Read(const std::string& path, std::string* key,
		std::string* problem);
	static bool _IsKeyFile(const std::string& path, const struct stat& st,
		std::string* problem);
	static status_t _Make(const std::string& folder, const std::string& path,
		std::string* problem);
};

} // namespace BPrivate

#endif
