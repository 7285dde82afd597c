#include "ChildProcess.h"

#include "Clock.h"

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

ChildProcess::ChildProcess()
	:
	fPid(-1),
	fInput(-1),
	fOutput(-1)
{
}


ChildProcess::~ChildProcess()
{
	if (fPid > 0) {
		kill(fPid, SIGKILL);
		waitpid(fPid, NULL, 0);
	}
	if (fInput >= 0)
		close(fInput);
	if (fOutput >= 0)
		close(fOutput);
}


bool
ChildProcess::Start(const std::vector<std::string>& arguments,
	bool withErrors)
{
	// A second program in the same object: the first one's pipes go.
	if (fInput >= 0)
		close(fInput);
	if (fOutput >= 0)
		close(fOutput);
	fInput = fOutput = -1;
	fBuffered.clear();
	int input[2];
	int output[2];
	if (pipe2(input, O_CLOEXEC) != 0)
		return false;
	if (pipe2(output, O_CLOEXEC) != 0) {
		close(input[0]);
		close(input[1]);
		return false;
	}
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(NULL);

	fPid = fork();
	if (fPid < 0)
		return false;
	if (fPid == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		dup2(input[0], 0);
		dup2(output[1], 1);
		if (withErrors)
			dup2(output[1], 2);
		execv(argv[0], argv.data());
		_exit(127);
	}
	close(input[0]);
	close(output[1]);
	fInput = input[1];
	fOutput = output[0];
	signal(SIGPIPE, SIG_IGN);
	return true;
}


bool
ChildProcess::ReadLine(std::string* line, int timeoutMs)
{
	long long deadline = now_ms() + timeoutMs;
	while (true) {
		size_t newline = fBuffered.find('\n');
		if (newline != std::string::npos) {
			*line = fBuffered.substr(0, newline);
			fBuffered.erase(0, newline + 1);
			return true;
		}
		int left = std::max(0, (int)(deadline - now_ms()));
		struct pollfd poller = { fOutput, POLLIN, 0 };
		if (poll(&poller, 1, left) <= 0)
			return false;
		char buffer[512];
		ssize_t got = read(fOutput, buffer, sizeof(buffer));
		if (got <= 0)
			return false;
		fBuffered.append(buffer, got);
	}
}


bool
ChildProcess::WriteLine(const std::string& line)
{
	std::string text = line + "\n";
	return write(fInput, text.data(), text.size()) == (ssize_t)text.size();
}


int
ChildProcess::Wait(int timeoutMs)
{
	if (fPid <= 0)
		return -1;
	long long deadline = now_ms() + timeoutMs;
	int status = 0;
	while (waitpid(fPid, &status, WNOHANG) == 0) {
		if (now_ms() > deadline) {
			kill(fPid, SIGKILL);
			waitpid(fPid, NULL, 0);
			fPid = -1;
			return -1;
		}
		usleep(5000);
	}
	fPid = -1;
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}


std::string
helper_path(const char* name)
{
	const char* directory = getenv("TUCKBOX_BIN_DIR");
	return std::string(directory != NULL ? directory : ".") + "/" + name;
}
