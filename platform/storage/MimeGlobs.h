#ifndef _MIME_GLOBS_H
#define _MIME_GLOBS_H

#include <string>

namespace BPrivate {

// The shared MIME database's name patterns (the globs2 files of the data
// folders GIO reads), to type a file by its name without asking GIO when
// the name decides. Thread-safe; the files are read again when they change.
namespace MimeGlobs {

enum Match {
	kUnknown, // the patterns cannot be read: GIO decides
	kNoType, // no pattern matches the name
	kOneType, // exactly one type's patterns match
	kSeveralTypes // patterns of more than one type match
};

// What the patterns say of name; with kOneType, *type is the type, of
// which the database is then certain whatever the content.
Match MatchName(const char* name, std::string* type);

} // namespace MimeGlobs

} // namespace BPrivate

#endif
