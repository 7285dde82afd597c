#ifndef _PATH_STATUS_MEMO_H
#define _PATH_STATUS_MEMO_H

#include <sys/stat.h>

namespace BPrivate {

// The status of an absolute path, looked up once per check scope: within
// one message's handling (CheckScope), the calls that name a node by path
// one after the other (a row's node, its icon attribute, its type) find it
// where the first of them did, with no system call. Outside a scope every
// look is a system call. Per thread; only what was found is kept.
namespace PathStatusMemo {

// stat (follow) or lstat of path; 0 or -1 with errno, as those calls.
int Stat(const char* path, bool follow, struct stat* st);

// What a descriptor just opened at path told of its node, for the next
// look in this scope.
void Remember(const char* path, bool follow, const struct stat& st);

} // namespace PathStatusMemo

} // namespace BPrivate

#endif
