/*
 * Keeps small records per type as files below a root folder and marks each change with a new
 * random token. A write puts or removes the record first and replaces the token last, so that
 * whoever sees the new token also finds the new record. Reads go straight to the record's file
 * without looking at the token. The watched lookup keeps the last token behind a lock and reads it
 * again once a change is reported.
 */
#include "storage/MimeStore.h"

#include "storage/ChangeWatch.h"
#include "storage/StorageUtils.h"
#include "storage/EnvironmentWatch.h"
#include "support/CheckScope.h"
#include "support/MutexLocker.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {
namespace MimeStore {

namespace {

// Records bigger than this are not ours: refuse rather than read them.
const size_t kMaxRecordSize = 64 * 1024;

// A record or the generation token; never through a link.
status_t
read_store_file(const std::string& path, std::vector<uint8>* data)
{
	std::string content;
	status_t status = read_regular_file(path, kMaxRecordSize, &content, false);
	if (status != B_OK)
		return status;
	data->assign(content.begin(), content.end());
	return B_OK;
}

// A random token needs no reading of the old one, so two processes writing at once do not arrive
// at the same next value as they could with a counter.
status_t
bump_generation(const std::string& root)
{
	std::random_device random;
	char token[40];
	snprintf(token, sizeof(token), "%08x%08x%08x", random(), random(),
		random());
	return replace_file(root + "/generation", token, strlen(token));
}

// first matters only for '.', so that no folder name can be "." or "..". '%' is not plain, which
// keeps escaped names unambiguous.
bool
is_plain_byte(char c, bool first)
{
	if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
		return true;
	if (c == '.')
		return !first;
	return c == '-' || c == '+' || c == '_';
}

// Record names are used in the path unescaped, hence the check.
bool
is_valid_record_name(const char* record)
{
	return record != NULL && record[0] != '\0' && strchr(record, '/') == NULL
		&& record[0] != '.';
}

} // namespace


std::string
RootPath()
{
	static EnvironmentMemo sRoot([] {
		std::string base;
		if (user_base_folder("XDG_DATA_HOME", "/.local/share", &base) != B_OK)
			return std::string();
		return base + "/tuckbox/mime";
	});
	return sRoot.Get();
}


std::string
EscapeType(const char* type)
{
	std::string name;
	for (size_t i = 0; type[i] != '\0'; i++) {
		char c = type[i];
		// Lowered first, so that spellings differing only in case share one folder.
		if (c >= 'A' && c <= 'Z')
			c = c - 'A' + 'a';
		if (is_plain_byte(c, i == 0)) {
			name += c;
			continue;
		}
		char escaped[4];
		// The cast stops a negative char from widening: byte 0xe9 becomes "%e9", three characters
		// and a terminator.
		snprintf(escaped, sizeof(escaped), "%%%02x", (unsigned char)c);
		name += escaped;
	}
	return name;
}


std::string
Generation(const std::string& root)
{
	std::vector<uint8> data;
	if (root.empty() || read_store_file(root + "/generation", &data) != B_OK)
		return std::string();
	return std::string(data.begin(), data.end());
}


std::string
WatchedGeneration(const std::string& root)
{
	// Anything done in the store's folder: the token is replaced by a
	// rename, and records are written beside it or below it.
	static const uint32 kStoreMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM
		| IN_MOVED_TO | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVE_SELF
		| IN_DELETE_SELF | IN_ONLYDIR;
	static Mutex sLock;
	static ChangeWatch sWatch GUARDED_BY(sLock);
	static std::string sRoot GUARDED_BY(sLock);
	static std::string sGeneration GUARDED_BY(sLock);
	static bool sKnown GUARDED_BY(sLock) = false;

	MutexLocker lock(sLock);
	if (root != sRoot) {
		sWatch.Reset();
		sRoot = root;
		sKnown = false;
	}
	if (sWatch.Changed())
		sKnown = false;
	if (sKnown)
		return sGeneration;
	// Watched before it is read, so that a change after the read reports.
	bool watched = !root.empty() && sWatch.WatchPath(root, kStoreMask);
	sGeneration = Generation(root);
	// Without a working watch nothing would report a change, so the token is then read again on
	// every call.
	sKnown = watched;
	return sGeneration;
}


status_t
ReadRecord(const std::string& root, const char* type, const char* record,
	std::vector<uint8>* data)
{
	if (root.empty())
		return B_ENTRY_NOT_FOUND;
	if (type == NULL || type[0] == '\0' || !is_valid_record_name(record))
		return B_BAD_VALUE;
	return read_store_file(root + "/types/" + EscapeType(type) + "/" + record,
		data);
}


status_t
WriteRecord(const std::string& root, const char* type, const char* record,
	const std::vector<uint8>* data)
{
	CheckScope::Change change;
	if (root.empty())
		return B_ENTRY_NOT_FOUND;
	if (type == NULL || type[0] == '\0' || !is_valid_record_name(record))
		return B_BAD_VALUE;
	std::string folder = root + "/types/" + EscapeType(type);
	std::string path = folder + "/" + record;
	status_t status;
	if (data == NULL) {
		// Removing a record that does not exist succeeds, and still changes the token.
		if (unlink(path.c_str()) != 0 && errno != ENOENT)
			return status_from_errno(errno);
		status = B_OK;
	} else {
		status = make_private_folders(folder);
		if (status == B_OK)
			status = replace_file(path, data->data(), data->size());
	}
	if (status != B_OK)
		return status;
	// A failure here is returned although the record itself has already changed.
	return bump_generation(root);
}

} // namespace MimeStore
} // namespace BPrivate
