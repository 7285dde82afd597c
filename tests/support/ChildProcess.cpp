/*
 * Forks and execs a program, exchanges lines with it over pipes, and reaps it against a deadline
 * on the now_ms clock. Start creates the pipes and the child; ReadLine moves output through
 * fBuffered and hands it on line by line, and NextLine and ReadRest are built on it. Wait and Kill
 * both set fReaped once the child is collected, and that flag keeps later calls from signalling or
 * waiting for a process id the system may have reused. Output choices must be set before Start,
 * since the child applies them before its exec.
 */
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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// In the child, between fork and exec: standard output or error into the
// file at path (async-signal-safe calls only).
void
redirect_to_file(const char* path, int target)
{
	int file = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
	if (file < 0 || dup2(file, target) < 0)
		_exit(126);
}


// Waits for child to end until deadline (now_ms); false when it did not.
bool
wait_until(pid_t child, long long deadline, int* status)
{
	// Where the kernel gives no pidfd, the loop falls back to checking every 5 ms.
	int pidFd = (int)syscall(SYS_pidfd_open, child, 0);
	bool ended = true;
	while (waitpid(child, status, WNOHANG) == 0) {
		long long left = deadline - now_ms();
		if (left <= 0) {
			ended = false;
			break;
		}
		if (pidFd >= 0) {
			// Readable once the child has ended.
			struct pollfd ready = {pidFd, POLLIN, 0};
			poll(&ready, 1, (int)left);
		} else
			usleep(5000);
	}
	if (pidFd >= 0)
		close(pidFd);
	return ended;
}

} // namespace


ChildProcess::ChildProcess() :
	fPid(-1),
	fReaped(false),
	fKeepOutput(false),
	fInput(-1),
	fOutput(-1)
{
}


ChildProcess::~ChildProcess()
{
	if (IsRunning())
		Kill();
	_ClosePipes();
}


bool
ChildProcess::Start(const std::vector<std::string>& arguments, bool withErrors)
{
	// A second program in the same object: the first one's pipes go.
	_ClosePipes();
	fBuffered.clear();
	int input[2];
	int output[2] = {-1, -1};
	// Close-on-exec keeps the child from holding the write end of its own input, which would hide
	// the end of input from it. The dup2 copies on 0 and 1 lose the flag and survive the exec.
	if (pipe2(input, O_CLOEXEC) != 0)
		return false;
	bool piped = fOutputFile.empty() && !fKeepOutput;
	if (piped && pipe2(output, O_CLOEXEC) != 0) {
		close(input[0]);
		close(input[1]);
		return false;
	}
	// Built before the fork, because the child should not allocate memory if another thread held
	// the allocator's lock.
	std::vector<char*> argv;
	for (const std::string& argument : arguments)
		argv.push_back(const_cast<char*>(argument.c_str()));
	argv.push_back(NULL);

	fReaped = false;
	fPid = fork();
	if (fPid < 0)
		return false;
	if (fPid == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		// The program under test meets SIGPIPE as it would from a shell.
		signal(SIGPIPE, SIG_DFL);
		dup2(input[0], 0);
		if (!fOutputFile.empty())
			redirect_to_file(fOutputFile.c_str(), 1);
		else if (piped)
			dup2(output[1], 1);
		// Standard output is already in place here, so withErrors follows it to a pipe or a file
		// alike. An error file takes precedence over withErrors.
		if (!fErrorFile.empty())
			redirect_to_file(fErrorFile.c_str(), 2);
		else if (withErrors)
			dup2(1, 2);
		if (!fWorkingFolder.empty() && chdir(fWorkingFolder.c_str()) != 0)
			_exit(126);
		execv(argv[0], argv.data());
		_exit(127);
	}
	// The parent drops the child's ends: while it held output[1] open, ReadLine would never see
	// the end of the output.
	close(input[0]);
	fInput = input[1];
	if (output[1] >= 0)
		close(output[1]);
	fOutput = output[0];
	// WriteLine to a program that has ended fails rather than ending the
	// test.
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
		if (fOutput < 0)
			return false;
		// Clamped at 0 because a negative timeout makes poll wait forever; at 0, output that is
		// already there is still read.
		int left = std::max(0, (int)(deadline - now_ms()));
		struct pollfd poller = {fOutput, POLLIN, 0};
		if (poll(&poller, 1, left) <= 0)
			return false;
		char buffer[512];
		ssize_t got = read(fOutput, buffer, sizeof(buffer));
		if (got <= 0)
			return false;
		fBuffered.append(buffer, got);
	}
}


std::string
ChildProcess::NextLine(int timeoutMs)
{
	std::string line;
	if (!ReadLine(&line, timeoutMs))
		return "";
	return line;
}


std::string
ChildProcess::ReadRest(int timeoutMs)
{
	std::string output, line;
	// The timeout starts afresh for each line, so the whole call may take longer than timeoutMs.
	while (ReadLine(&line, timeoutMs))
		output += line + "\n";
	return output;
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
	if (!IsRunning())
		return -1;
	int status = 0;
	if (!wait_until(fPid, now_ms() + timeoutMs, &status)) {
		Kill();
		return -1;
	}
	fReaped = true;
	// A child ended by SIGKILL (9) gives 137, as in a shell.
	return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}


void
ChildProcess::Signal(int signal)
{
	if (IsRunning())
		kill(fPid, signal);
}


void
ChildProcess::Kill()
{
	if (!IsRunning())
		return;
	kill(fPid, SIGKILL);
	waitpid(fPid, NULL, 0);
	fReaped = true;
}


void
ChildProcess::_ClosePipes()
{
	if (fInput >= 0)
		close(fInput);
	if (fOutput >= 0)
		close(fOutput);
	fInput = fOutput = -1;
}


void
stop_process(pid_t pid, int timeoutMs)
{
	kill(pid, SIGTERM);
	int status;
	if (wait_until(pid, now_ms() + timeoutMs, &status))
		return;
	kill(pid, SIGKILL);
	waitpid(pid, &status, 0);
}


std::string
helper_path(const char* name)
{
	const char* directory = getenv("TUCKBOX_BIN_DIR");
	return std::string(directory != NULL ? directory : ".") + "/" + name;
}


int
run_program(const std::vector<std::string>& arguments,
	const std::string& outputPath, const std::string& errorPath, int timeoutMs)
{
	ChildProcess child;
	// Without this, Start would make a pipe that nobody here reads, and a program with much output
	// would block once it was full.
	if (outputPath.empty())
		child.KeepStandardOutput();
	child.SetOutputFile(outputPath);
	child.SetErrorFile(errorPath);
	if (!child.Start(arguments))
		return -1;
	return child.Wait(timeoutMs);
}
