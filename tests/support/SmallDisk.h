#ifndef _SMALL_DISK_H
#define _SMALL_DISK_H

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A tmpfs of 64 KiB at path (made if missing), mounted in a mount
// namespace of the process's own: it goes with the process, and programs it
// starts afterwards see it too. Only before the process starts a thread.
// False when no such disk can be mounted here.
inline bool
mount_small_disk(const std::string& path)
{
	if (unshare(CLONE_NEWNS) != 0) {
		uid_t uid = getuid();
		gid_t gid = getgid();
		if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
			return false;
		std::ofstream("/proc/self/setgroups") << "deny";
		std::ofstream("/proc/self/uid_map") << uid << " " << uid << " 1";
		std::ofstream("/proc/self/gid_map") << gid << " " << gid << " 1";
	}
	mkdir(path.c_str(), 0700);
	return mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) == 0
		&& mount("tmpfs", path.c_str(), "tmpfs", 0, "size=64k,mode=0700") == 0;
}

// Fills the disk with the file at filler: true when it ends full (ENOSPC).
inline bool
fill_disk(const std::string& filler)
{
	int fd = open(filler.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
	if (fd < 0)
		return false;
	char block[4096] = {0};
	while (write(fd, block, sizeof(block)) > 0) {
	}
	bool full = errno == ENOSPC;
	close(fd);
	return full;
}

#endif
