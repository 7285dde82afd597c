/*
 * Converts between local paths and file URIs, reads URI lists and builds the message for a file
 * drop. Each line of a list is trimmed and passed through the single-URI conversion, which checks
 * the host and then decodes the path; a line that fails is skipped without ending the list. The
 * resulting paths can then be turned into refs.
 */
#include "display/UriList.h"

#include "support/HexDigits.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Errors.h>

#include <string.h>
#include <strings.h>

#include <string>

namespace BPrivate {

namespace {

bool
is_local_host(const char* host, size_t length, const char* hostName)
{
	if (length == 0)
		return true;
	if (length == 9 && strncasecmp(host, "localhost", 9) == 0)
		return true;
	// host is not terminated, so the lengths are compared first; otherwise a mere prefix of
	// hostName would match.
	return hostName != NULL && hostName[0] != '\0' && strlen(hostName) == length
		&& strncasecmp(host, hostName, length) == 0;
}


// Percent-decodes the path part. Fails on anything that would let the text
// mean something else than the plain path it spells.
status_t
decode_path(const char* text, size_t length, BString* path)
{
	std::string decoded;
	decoded.reserve(length);
	for (size_t i = 0; i < length; i++) {
		char c = text[i];
		if (c == '?' || c == '#' || (unsigned char)c < 0x20)
			return B_BAD_VALUE;
		if (c != '%') {
			decoded += c;
			continue;
		}
		int byte = hex_pair_value(text + i + 1, length - i - 1);
		// Zero is refused as well: a NUL byte would cut the path short at c_str() below.
		if (byte <= 0)
			return B_BAD_VALUE;
		decoded += (char)byte;
		// Skips the two digits; the loop's own step passes the percent sign.
		i += 2;
	}
	if (decoded.empty() || decoded[0] != '/')
		return B_BAD_VALUE;
	path->SetTo(decoded.c_str());
	return B_OK;
}

} // namespace


status_t
file_uri_to_path(const char* uri, size_t length, const char* hostName,
	BString* path)
{
	// At least one byte must follow "file:".
	if (uri == NULL || path == NULL || length < 6
		|| strncasecmp(uri, "file:", 5) != 0)
		return B_BAD_VALUE;

	const char* rest = uri + 5;
	size_t restLength = length - 5;
	if (restLength >= 2 && rest[0] == '/' && rest[1] == '/') {
		// An authority: the host ends at the next slash.
		const char* host = rest + 2;
		const char* end = (const char*)memchr(host, '/', restLength - 2);
		if (end == NULL)
			return B_BAD_VALUE;
		if (!is_local_host(host, end - host, hostName))
			return B_BAD_VALUE;
		restLength -= end - rest;
		rest = end;
	}
	return decode_path(rest, restLength, path);
}


std::string
path_to_file_uri(const char* path)
{
	static const char kHex[] = "0123456789ABCDEF";
	std::string uri = "file://";
	for (const char* next = path; *next != '\0'; next++) {
		unsigned char c = (unsigned char)*next;
		// strchr would also match a NUL, but the loop ends before one gets here.
		bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
			|| (c >= '0' && c <= '9') || strchr("/-._~", c) != NULL;
		if (plain) {
			uri += (char)c;
			continue;
		}
		uri += '%';
		// A space (0x20) becomes "%20". The unsigned type keeps the index within the table for
		// bytes from 0x80 up.
		uri += kHex[c >> 4];
		uri += kHex[c & 0xf];
	}
	return uri;
}


int32
parse_uri_list(const char* data, size_t length, const char* hostName,
	std::vector<BString>* paths)
{
	if (data == NULL || paths == NULL)
		return 0;

	int32 added = 0;
	size_t start = 0;
	while (start < length) {
		const char* lineStart = data + start;
		const char* newline = (const char*)memchr(lineStart, '\n',
			length - start);
		size_t lineLength = newline != NULL ? (size_t)(newline - lineStart)
											: length - start;
		// Moves past the newline before any trimming changes lineLength; after a last line without
		// one, start exceeds length and the loop ends.
		start += lineLength + 1;

		// Trim the CR of CRLF, blanks around, and a NUL some sources append.
		while (lineLength > 0
			&& (lineStart[lineLength - 1] == '\r'
				|| lineStart[lineLength - 1] == ' '
				|| lineStart[lineLength - 1] == '\t'
				|| lineStart[lineLength - 1] == '\0'))
			lineLength--;
		while (
			lineLength > 0 && (lineStart[0] == ' ' || lineStart[0] == '\t')) {
			lineStart++;
			lineLength--;
		}
		// Tested after trimming, so an indented '#' also starts a comment.
		if (lineLength == 0 || lineStart[0] == '#')
			continue;

		BString path;
		if (file_uri_to_path(lineStart, lineLength, hostName, &path) == B_OK) {
			// Appends to what the caller's vector already holds; added counts only the new paths.
			paths->push_back(path);
			added++;
		}
	}
	return added;
}


std::shared_ptr<BMessage>
make_refs_drop(const std::vector<BString>& paths)
{
	std::shared_ptr<BMessage> message = std::make_shared<BMessage>(
		B_SIMPLE_DATA);
	for (const BString& path : paths) {
		entry_ref ref;
		if (get_ref_for_path(path.String(), &ref) == B_OK)
			message->AddRef("refs", &ref);
	}
	return message;
}

} // namespace BPrivate
