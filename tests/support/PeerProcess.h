#ifndef _PEER_PROCESS_H
#define _PEER_PROCESS_H

#include <OS.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A helper program the test started, with its standard output in a pipe.
class PeerProcess {
public:
	PeerProcess() = default;
	PeerProcess(const PeerProcess&) = delete;
	PeerProcess& operator=(const PeerProcess&) = delete;

	~PeerProcess()
	{
		if (fPid > 0 && !fReaped) {
			kill(fPid, SIGKILL);
			waitpid(fPid, NULL, 0);
		}
		if (fOutput >= 0)
			close(fOutput);
	}

	// Starts TUCKBOX_BIN_DIR/<program> with arguments; the environment is
	// this process's.
	bool Start(const char* program, const std::vector<std::string>& args = {})
	{
		const char* binDir = getenv("TUCKBOX_BIN_DIR");
		std::string path = std::string(binDir != NULL ? binDir : ".") + "/"
			+ program;
		int pipeFDs[2];
		if (pipe2(pipeFDs, O_CLOEXEC) != 0)
			return false;
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, pipeFDs[1], STDOUT_FILENO);
		std::vector<char*> argv;
		argv.push_back(const_cast<char*>(path.c_str()));
		for (const std::string& arg : args)
			argv.push_back(const_cast<char*>(arg.c_str()));
		argv.push_back(NULL);
		int error = posix_spawn(&fPid, path.c_str(), &actions, NULL,
			argv.data(), environ);
		posix_spawn_file_actions_destroy(&actions);
		close(pipeFDs[1]);
		fOutput = pipeFDs[0];
		return error == 0;
	}

	pid_t Pid() const { return fPid; }

	// The next line of output, "" when none came in time or the output
	// ended.
	std::string ReadLine(bigtime_t timeout = 20000000)
	{
		bigtime_t deadline = system_time() + timeout;
		for (;;) {
			size_t newline = fBuffer.find('\n');
			if (newline != std::string::npos) {
				std::string line = fBuffer.substr(0, newline);
				fBuffer.erase(0, newline + 1);
				return line;
			}
			bigtime_t left = deadline - system_time();
			if (left <= 0)
				return "";
			pollfd entry = {fOutput, POLLIN, 0};
			if (poll(&entry, 1, (int)(left / 1000) + 1) <= 0)
				continue;
			char chunk[512];
			ssize_t count = read(fOutput, chunk, sizeof(chunk));
			if (count <= 0)
				return "";
			fBuffer.append(chunk, count);
		}
	}

	// The exit status, or -1 when the process did not end in time.
	int Wait(bigtime_t timeout = 20000000)
	{
		bigtime_t deadline = system_time() + timeout;
		while (system_time() < deadline) {
			int status;
			pid_t result = waitpid(fPid, &status, WNOHANG);
			if (result == fPid) {
				fReaped = true;
				return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
			}
			snooze(2000);
		}
		return -1;
	}

	// The test reaped it itself.
	void Forget() { fReaped = true; }

	void Kill()
	{
		kill(fPid, SIGKILL);
		waitpid(fPid, NULL, 0);
		fReaped = true;
	}

private:
	pid_t fPid = -1;
	int fOutput = -1;
	bool fReaped = false;
	std::string fBuffer;
};

#endif
