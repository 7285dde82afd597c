/*
 * Answers repeated stat and lstat calls from a small per-thread ring of records, each stamped with
 * the check scope it was made in. A record counts only while its stamp equals the current scope,
 * so nothing has to be cleared between scopes.
 */
#include "storage/PathStatusMemo.h"

#include "support/CheckScope.h"

#include <cstring>
#include <string>

namespace BPrivate {
namespace PathStatusMemo {

namespace {

// A row's calls name a handful of paths at most.
const int kRemembered = 4;

struct Record {
	uint64 check = 0;
	bool follow = false;
	std::string path;
	struct stat st;
};

thread_local Record sRecords[kRemembered];
thread_local int sNext = 0;

Record*
find(const char* path, bool follow, uint64 check)
{
	for (Record& record : sRecords) {
		if (record.check == check && record.follow == follow
			&& record.path == path)
			return &record;
	}
	return NULL;
}

} // namespace


int
Stat(const char* path, bool follow, struct stat* st)
{
	uint64 check = CheckScope::Current();
	// A relative path depends on the working directory, and 0 also marks unused records.
	if (check == 0 || path[0] != '/')
		return follow ? stat(path, st) : lstat(path, st);
	if (const Record* record = find(path, follow, check)) {
		*st = record->st;
		return 0;
	}
	int result = follow ? stat(path, st) : lstat(path, st);
	if (result == 0)
		Remember(path, follow, *st);
	return result;
}


void
Remember(const char* path, bool follow, const struct stat& st)
{
	uint64 check = CheckScope::Current();
	if (check == 0 || path[0] != '/')
		return;
	// Refreshing a matching record in place keeps find from returning an older status.
	Record* record = find(path, follow, check);
	if (record == NULL) {
		record = &sRecords[sNext];
		// Slots go 0, 1, 2, 3, 0: a fifth new path overwrites the first.
		sNext = (sNext + 1) % kRemembered;
	}
	record->check = check;
	record->follow = follow;
	record->path = path;
	record->st = st;
}

} // namespace PathStatusMemo
} // namespace BPrivate
