#ifndef _COMPOSITOR_USER_H
#define _COMPOSITOR_USER_H

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

// A compositor of a test's own runs as the test's user; as root, as the
// unprivileged user "nobody" (sway refuses root), with its files (its
// folder first) given to that user. Root still reaches its sockets.
inline bool
compositor_user(const std::vector<std::string>& files, uid_t* uid, gid_t* gid,
	std::string* error)
{
	*uid = getuid();
	*gid = getgid();
	if (*uid == 0) {
		passwd* nobody = getpwnam("nobody");
		if (nobody == NULL) {
			*error = "running as root and no user \"nobody\" to run the "
					 "compositor as";
			return false;
		}
		*uid = nobody->pw_uid;
		*gid = nobody->pw_gid;
		for (const std::string& file : files) {
			if (chown(file.c_str(), *uid, *gid) != 0) {
				*error = "cannot give " + file + " to nobody";
				return false;
			}
		}
	}
	if (!files.empty())
		chmod(files[0].c_str(), 0700);
	return true;
}


// In the compositor's process, before it runs: becomes uid and gid where
// the test runs as root; false when it could not.
inline bool
become_compositor_user(uid_t uid, gid_t gid)
{
	return getuid() != 0
		|| (setgroups(0, NULL) == 0 && setgid(gid) == 0 && setuid(uid) == 0);
}

#endif
