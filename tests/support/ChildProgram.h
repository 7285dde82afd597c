#ifndef _CHILD_PROGRAM_H
#define _CHILD_PROGRAM_H

// Helper programs that tests start: found in the build's program folder,
// run with their output in files, and waited for with a deadline, so that a
// program that hangs ends the test in a failure rather than a hang.

#include <OS.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace childprogram {

// The program of that name among the build's programs.
inline std::string
ProgramPath(const char* name)
{
	const char* binDir = getenv("TUCKBOX_BIN_DIR");
	return std::string(binDir != NULL ? binDir : ".") + "/" + name;
}

// Waits for child to end, at most until deadline; false when it did not.
inline bool
WaitUntil(pid_t child, bigtime_t deadline, int* status)
{
	int pidFd = (int)syscall(SYS_pidfd_open, child, 0);
	while (waitpid(child, status, WNOHANG) == 0) {
		bigtime_t left = deadline - system_time();
		if (left <= 0) {
			if (pidFd >= 0)
				close(pidFd);
			return false;
		}
		if (pidFd >= 0) {
			// Readable once the child has ended.
			struct pollfd ready = { pidFd, POLLIN, 0 };
			poll(&ready, 1, (int)(left / 1000) + 1);
		} else
			snooze(5000);
	}
	if (pidFd >= 0)
		close(pidFd);
	return true;
}

// Runs arguments[0] with the arguments, its standard output and error in
// the files named (left as they are when empty). Its exit status; -1 when
// it could not start, did not exit normally, or had to be killed after
// timeout.
inline int
RunProgram(std::vector<std::string> arguments, const std::string& outPath = "",
	const std::string& errorPath = "", bigtime_t timeout = 30000000)
{
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (!outPath.empty()) {
		posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0600);
	}
	if (!errorPath.empty()) {
		posix_spawn_file_actions_addopen(&actions, 2, errorPath.c_str(),
			O_WRONLY | O_CREAT | O_TRUNC, 0600);
	}
	std::vector<char*> argv;
	for (std::string& argument : arguments)
		argv.push_back(&argument[0]);
	argv.push_back(NULL);
	pid_t child;
	int spawned = posix_spawn(&child, argv[0], &actions, NULL, argv.data(),
		environ);
	posix_spawn_file_actions_destroy(&actions);
	if (spawned != 0)
		return -1;

	int status;
	if (!WaitUntil(child, system_time() + timeout, &status)) {
		kill(child, SIGKILL);
		waitpid(child, &status, 0);
		return -1;
	}
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace childprogram

#endif
