#ifndef _URI_LIST_H
#define _URI_LIST_H

#include <Message.h>
#include <String.h>
#include <SupportDefs.h>

#include <stddef.h>
#include <memory>
#include <string>
#include <vector>

namespace BPrivate {

// The local path a file URI names: "file:///p", "file:/p",
// "file://localhost/p" and "file://<hostName>/p", percent-decoded. Any other
// host or scheme, a query or fragment, a bad escape, an escape that decodes
// to NUL or a path that is not absolute gives B_BAD_VALUE.
status_t file_uri_to_path(const char* uri, size_t length, const char* hostName,
	BString* path);

// The file URI of the absolute local path ("file:///p"), every byte but
// letters, digits and "/-._~" percent-encoded, so that a line of a
// text/uri-list holds it whole.
std::string path_to_file_uri(const char* path);

// Every local path of a text/uri-list (RFC 2483: one URI a line, CRLF or LF,
// '#' starting a comment line), in order. URIs that name no local path are
// skipped. Returns how many paths were added.
int32 parse_uri_list(const char* data, size_t length, const char* hostName,
	std::vector<BString>* paths);

// A drop of the files at paths, as the kits deliver one: B_SIMPLE_DATA with
// a "refs" entry for every path that names an entry. Empty (no "refs") when
// none does.
std::shared_ptr<BMessage> make_refs_drop(const std::vector<BString>& paths);

} // namespace BPrivate

#endif
