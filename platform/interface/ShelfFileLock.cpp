#include "interface/ShelfFileLock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace BPrivate {

namespace {

team_id
read_team(int fd)
{
	char text[32] = {0};
	ssize_t count = pread(fd, text, sizeof(text) - 1, 0);
	if (count <= 0)
		return -1;
	char* end = NULL;
	long team = strtol(text, &end, 10);
	return end != text && *end == '\n' && team > 0 ? (team_id)team : -1;
}

} // namespace

std::string
ShelfFileLock::LockPath(const std::string& shelfPath)
{
	return shelfPath + ".lock";
}

status_t
ShelfFileLock::Acquire(const std::string& shelfPath, team_id* holder)
{
	Release();
	FileDescriptor file(open(LockPath(shelfPath).c_str(),
		O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
	if (!file.IsValid())
		return status_from_errno();
	if (flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
		if (errno != EWOULDBLOCK)
			return status_from_errno();
		if (holder != NULL)
			*holder = read_team(file.Get());
		return B_BUSY;
	}
	std::string team = std::to_string(getpid()) + "\n";
	if (ftruncate(file.Get(), 0) != 0
		|| pwrite(file.Get(), team.data(), team.size(), 0)
			!= (ssize_t)team.size())
		return status_from_errno();
	fFile = std::move(file);
	return B_OK;
}

void
ShelfFileLock::Release()
{
	// Closing the descriptor lets the lock go. The team stays in the file,
	// but names nobody once the lock is free (Holder looks at the lock
	// first).
	fFile.Reset();
}

team_id
ShelfFileLock::Holder(const std::string& shelfPath, bigtime_t timeout)
{
	FileDescriptor file(
		open(LockPath(shelfPath).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
	if (!file.IsValid())
		return -1;
	bigtime_t deadline = system_time() + timeout;
	for (;;) {
		// A shared lock we can take means that nobody holds it.
		if (flock(file.Get(), LOCK_SH | LOCK_NB) == 0)
			return -1;
		team_id team = read_team(file.Get());
		if (team > 0 || system_time() >= deadline)
			return team;
		// The holder has just taken the lock and writes its team next.
		snooze(10000);
	}
}

} // namespace BPrivate
