#ifndef _COMPOSITOR_USER_H
#define _COMPOSITOR_USER_H

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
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


// In the compositor's forked process, before it runs: output and errors to
// log, the user compositor_user chose, an environment of its own with
// folder as its home and runtime folder, and an end with the test's
// process. false when it could not become that user.
inline bool
become_compositor(const std::string& folder, const std::string& log, uid_t uid,
	gid_t gid)
{
	int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
	if (output >= 0) {
		dup2(output, 1);
		dup2(output, 2);
	}
	if (getuid() == 0
		&& (setgroups(0, NULL) != 0 || setgid(gid) != 0 || setuid(uid) != 0))
		return false;
	// Changing the user cleared it.
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	clearenv();
	setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
	setenv("HOME", folder.c_str(), 1);
	setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
	return true;
}

#endif
