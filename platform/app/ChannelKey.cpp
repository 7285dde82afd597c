/*
 * Gives callers a random key that the processes sharing one runtime folder have in common, kept in
 * a file there and made by whichever process first finds it missing. Get checks the folder, then
 * answers from the copy in memory or has _Load read the file. _Load turns to _Make only when there
 * is no file, and then reads back what is in place. The cached path and key change together under
 * one lock.
 */
#include "ChannelKey.h"

#include "RuntimeFolder.h"

#include "support/FileDescriptor.h"
#include "support/MutexLocker.h"
#include "support/PosixErrors.h"

#include <Errors.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BPrivate {

namespace {

Mutex sLock;
// The key last read, and the file it came from.
std::string sPath GUARDED_BY(sLock);
std::string sKey GUARDED_BY(sLock);


status_t
fill_random(char* buffer, size_t size)
{
	// getrandom may give fewer bytes than asked: if 300 are wanted and 256 come, the next round
	// asks for 44 at offset 256.
	size_t done = 0;
	while (done < size) {
		ssize_t got = getrandom(buffer + done, size - done, 0);
		if (got < 0 && errno == EINTR)
			continue;
		if (got <= 0)
			return got < 0 ? status_from_errno() : B_ERROR;
		done += got;
	}
	return B_OK;
}

} // namespace


status_t
ChannelKey::Get(std::string* key, std::string* problem)
{
	std::string ignored;
	if (problem == NULL)
		problem = &ignored;
	// The folder is checked every time (it follows XDG_RUNTIME_DIR); the
	// key once per file.
	std::string folder;
	status_t status = runtime_folder("channel", &folder, problem);
	if (status != B_OK)
		return status;
	std::string path = folder + "/key";
	MutexLocker locker(sLock);
	// A changed path forces a new load, while a file replaced under the same path goes unnoticed.
	// A failed load empties both values, so the next call tries the file again.
	if (path != sPath) {
		status = _Load(folder, path, &sKey, problem);
		if (status != B_OK) {
			sPath.clear();
			sKey.clear();
			return status;
		}
		sPath = path;
	}
	*key = sKey;
	return B_OK;
}


status_t
ChannelKey::_Load(const std::string& folder, const std::string& path,
	std::string* key, std::string* problem)
{
	status_t status = _Read(path, key, problem);
	// Only a missing file leads to making one; a file of the wrong kind, mode or size is reported
	// and left as it is.
	if (status != B_ENTRY_NOT_FOUND)
		return status;
	status = _Make(folder, path, problem);
	if (status != B_OK)
		return status;
	// Another process may have linked its key first, so the file decides, not the bytes just made.
	return _Read(path, key, problem);
}


status_t
ChannelKey::_Read(const std::string& path, std::string* key,
	std::string* problem)
{
	// No following a link, no waiting on a pipe: only our own plain file.
	FileDescriptor fd(
		open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
	if (!fd.IsValid()) {
		status_t status = status_from_errno();
		if (errno == ELOOP)
			*problem = path + " is a symbolic link";
		else if (errno != ENOENT)
			*problem = path + " cannot be read: " + strerror(errno);
		return status;
	}
	struct stat st;
	// Asks the open descriptor, not the path, so that the file checked is the one read below.
	if (fstat(fd.Get(), &st) != 0) {
		status_t status = status_from_errno();
		*problem = path + " cannot be read: " + strerror(errno);
		return status;
	}
	if (!_IsKeyFile(path, st, problem))
		return B_PERMISSION_DENIED;
	char buffer[kSize];
	ssize_t got = pread(fd.Get(), buffer, kSize, 0);
	if (got != (ssize_t)kSize) {
		*problem = path + " cannot be read whole";
		return B_IO_ERROR;
	}
	key->assign(buffer, kSize);
	memset(buffer, 0, sizeof(buffer));
	return B_OK;
}


bool
ChannelKey::_IsKeyFile(const std::string& path, const struct stat& st,
	std::string* problem)
{
	if (!S_ISREG(st.st_mode)) {
		*problem = path + " is not a plain file";
		return false;
	}
	if (!is_private(path, st, "0600", problem))
		return false;
	if (st.st_size != (off_t)kSize) {
		*problem = path + " is not a key of " + std::to_string(kSize)
			+ " bytes";
		return false;
	}
	return true;
}


// Written under a name of its own and linked into place: another process
// sees the whole key or none, and of two that race, the first link wins.
status_t
ChannelKey::_Make(const std::string& folder, const std::string& path,
	std::string* problem)
{
	char fresh[kSize];
	status_t status = fill_random(fresh, kSize);
	if (status != B_OK) {
		*problem = "no random bytes for the channel key";
		return status;
	}
	// In the same folder as the key, because a hard link cannot cross file systems.
	std::string temporary = folder + "/key.XXXXXX";
	int raw = mkostemp(temporary.data(), O_CLOEXEC);
	if (raw < 0) {
		*problem = folder + " cannot hold a key: " + strerror(errno);
		return status_from_errno();
	}
	FileDescriptor fd(raw);
	bool written = fchmod(fd.Get(), 0600) == 0
		&& write(fd.Get(), fresh, kSize) == (ssize_t)kSize
		&& fsync(fd.Get()) == 0;
	memset(fresh, 0, sizeof(fresh));
	// Kept before the calls below can change errno.
	int error = errno;
	status = B_OK;
	if (!written) {
		status = status_from_errno(error);
		*problem = temporary + " cannot be written: " + strerror(error);
	} else if (link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST) {
		status = status_from_errno();
		*problem = path + " cannot be made: " + strerror(errno);
	}
	// Drops only the temporary name; a key that was linked lives on under its own. Losing the race
	// (EEXIST) still returns B_OK.
	unlink(temporary.c_str());
	return status;
}

} // namespace BPrivate
