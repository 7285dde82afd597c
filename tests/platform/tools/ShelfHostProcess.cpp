#include "ShelfHostProcess.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string read_file(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
}

} // namespace

ShelfHostProcess::~ShelfHostProcess()
{
	if (fPid > 0) {
		Kill(SIGKILL);
		Wait();
	}
}

bool ShelfHostProcess::Start(const std::vector<std::string>& arguments,
	const std::string& workingFolder)
{
	const char* bin = getenv("TUCKBOX_BIN_DIR");
	if (bin == NULL)
		return false;
	std::string program = std::string(bin) + "/shelfhost";
	static int sRun = 0;
	std::string stem = workingFolder + "/../shelfhost-" + std::to_string(sRun++);
	fOutputPath = stem + ".out";
	fErrorPath = stem + ".err";
	fPid = fork();
	if (fPid < 0)
		return false;
	if (fPid == 0) {
		int output = open(fOutputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		int errors = open(fErrorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
		if (output < 0 || errors < 0 || chdir(workingFolder.c_str()) != 0)
			_exit(126);
		dup2(output, 1);
		dup2(errors, 2);
		std::vector<char*> argv;
		argv.push_back((char*)"shelfhost");
		for (const std::string& argument : arguments)
			argv.push_back((char*)argument.c_str());
		argv.push_back(NULL);
		execv(program.c_str(), argv.data());
		_exit(127);
	}
	fPidFd = (int)syscall(SYS_pidfd_open, fPid, 0);
	return fPidFd >= 0;
}

int ShelfHostProcess::Wait(int timeoutMs)
{
	if (fPid <= 0)
		return -1;
	struct pollfd ended = { fPidFd, POLLIN, 0 };
	int status = 0;
	if (poll(&ended, 1, timeoutMs) != 1) {
		kill(fPid, SIGKILL);
		waitpid(fPid, NULL, 0);
		status = -1;
	} else if (waitpid(fPid, &status, 0) == fPid)
		status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
	else
		status = -1;
	close(fPidFd);
	fPidFd = -1;
	fPid = -1;
	return status;
}

void ShelfHostProcess::Kill(int signal)
{
	if (fPid > 0)
		kill(fPid, signal);
}

std::string ShelfHostProcess::Output() const { return read_file(fOutputPath); }
std::string ShelfHostProcess::Errors() const { return read_file(fErrorPath); }
