#ifndef _MIME_STORE_H
#define _MIME_STORE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The platform's own type database: what was set through BMimeType, shared
// by every process of the user.
//
// Layout, under $XDG_DATA_HOME (or ~/.local/share) /tuckbox/mime/:
//   generation              a token rewritten on every change; readers compare
//                           it to notice changes made by any process
//   types/<name>/mini_icon  16 x 16 B_CMAP8 pixels, 256 bytes, rows top down
//   types/<name>/large_icon 32 x 32 B_CMAP8 pixels, 1024 bytes
//   types/<name>/preferred_app
//                           the signature of the application preferred for
//                           B_OPEN, as text
// <name> is the type in lower case with every byte outside [a-z0-9+-._]
// (and a leading '.') written as %xx, so "text/plain" is "text%2fplain": a
// type string can never name a path outside its own folder.
// Files are replaced by writing a temporary file and renaming it, so a reader
// sees the old or the new bytes, never a part.
namespace MimeStore {

// The folder of the store, from the environment as it is now.
std::string RootPath();
std::string EscapeType(const char* type);

// The current generation token; empty when nothing was ever stored.
std::string Generation(const std::string& root);
// The same, read again only when the store's folder (or the way to it)
// reported a change since: no file is opened per lookup. Thread-safe.
std::string WatchedGeneration(const std::string& root);

// B_ENTRY_NOT_FOUND when the type has no such record.
status_t ReadRecord(const std::string& root, const char* type,
	const char* record, std::vector<uint8>* data);
// data NULL removes the record.
status_t WriteRecord(const std::string& root, const char* type,
	const char* record, const std::vector<uint8>* data);

} // namespace MimeStore

} // namespace BPrivate

#endif
