#include "XvfbServer.h"

#include "ChildProcess.h"
#include "Clock.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <vector>

namespace {

const int kStartTimeoutMs = 30000;


void
put_counted(std::string& out, const std::string& text)
{
	// The length takes two bytes, high byte first on any host: the 18 characters of
	// MIT-MAGIC-COOKIE-1 give 00 12.
	out += (char)((text.size() >> 8) & 0xff);
	out += (char)(text.size() & 0xff);
	out += text;
}


bool
random_cookie(std::string* cookie, std::string* error)
{
	cookie->resize(16);
	int random = open("/dev/urandom", O_RDONLY);
	bool ok = random >= 0 && read(random, &(*cookie)[0], 16) == 16;
	if (random >= 0)
		close(random);
	if (!ok)
		*error = "no random cookie";
	return ok;
}


// Starts Xvfb on a free display, which it writes to displayFd; its pid,
// or -1 when it could not be started.
pid_t
start_xvfb(int displayFd, const std::string& log, const std::string& authority,
	int width, int height)
{
	std::string screen = std::to_string(width) + "x" + std::to_string(height)
		+ "x24";
	pid_t pid = fork();
	if (pid != 0)
		return pid;
	// The server must not outlive a test that crashes.
	prctl(PR_SET_PDEATHSIG, SIGTERM);
	// Its own signals as from a shell, whatever the test process ignores.
	signal(SIGPIPE, SIG_DFL);
	int output = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (output >= 0) {
		dup2(output, 1);
		dup2(output, 2);
	}
	// A copy without close-on-exec, for the server to write to.
	std::string displayFdText = std::to_string(dup(displayFd));
	execlp("Xvfb", "Xvfb", "-displayfd", displayFdText.c_str(), "-nolisten",
		"tcp", "-auth", authority.c_str(), "-noreset", "-screen", "0",
		screen.c_str(), (char*)NULL);
	_exit(127);
}


// The display number the server writes to fd once it listens.
bool
read_display_number(int fd, const std::string& log, std::string* number,
	std::string* error)
{
	// One deadline covers all the reads, so a number arriving in pieces does not extend the wait.
	long long deadline = now_ms() + kStartTimeoutMs;
	while (number->find('\n') == std::string::npos) {
		int left = (int)(deadline - now_ms());
		struct pollfd poller = {fd, POLLIN, 0};
		if (left <= 0 || poll(&poller, 1, left) <= 0) {
			*error = "Xvfb did not start in time (see " + log + ")";
			return false;
		}
		char buffer[32];
		ssize_t got = read(fd, buffer, sizeof(buffer));
		// End of file means that no process holds the write end any more, so the server is gone.
		if (got <= 0) {
			*error = "Xvfb exited at start (see " + log + ")";
			return false;
		}
		number->append(buffer, got);
	}
	// Cuts the newline and anything after it: "99\n" becomes "99".
	number->resize(number->find('\n'));
	return true;
}

} // namespace


XvfbServer::XvfbServer() :
	fPid(-1)
{
}


XvfbServer::~XvfbServer()
{
	Stop();
}


// An authority entry for any address (FamilyWild) and the given display
// number. The server reads every cookie of the file whatever its number; the
// clients look for their display's number.
bool
XvfbServer::WriteAuthority(const std::string& number, std::string* error)
{
	std::string entry;
	entry += (char)0xff;
	entry += (char)0xff;
	put_counted(entry, "");
	put_counted(entry, number);
	put_counted(entry, "MIT-MAGIC-COOKIE-1");
	put_counted(entry, fCookie);

	int fd = open(fAuthorityFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (fd < 0) {
		*error = "cannot write " + fAuthorityFile + ": " + strerror(errno);
		return false;
	}
	bool ok = write(fd, entry.data(), entry.size()) == (ssize_t)entry.size();
	close(fd);
	if (!ok)
		*error = "cannot write " + fAuthorityFile;
	return ok;
}


bool
XvfbServer::Start(std::string* error, int width, int height)
{
	// The server is stopped while connections of this process (the
	// platform's display, which lives until the process ends, or a test
	// client) are still open: a request written after that must fail
	// there, not end the test process with SIGPIPE.
	signal(SIGPIPE, SIG_IGN);
	char directory[] = "/tmp/tuckbox-xvfb-XXXXXX";
	if (mkdtemp(directory) == NULL) {
		*error = std::string("mkdtemp: ") + strerror(errno);
		return false;
	}
	fDirectory = directory;
	fAuthorityFile = fDirectory + "/Xauthority";
	if (!random_cookie(&fCookie, error) || !WriteAuthority("0", error))
		return false;

	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		*error = "pipe failed";
		return false;
	}
	std::string log = fDirectory + "/Xvfb.log";
	fPid = start_xvfb(fds[1], log, fAuthorityFile, width, height);
	close(fds[1]);
	if (fPid < 0) {
		close(fds[0]);
		*error = "fork failed";
		return false;
	}
	std::string number;
	bool started = read_display_number(fds[0], log, &number, error);
	close(fds[0]);
	if (!started || !WriteAuthority(number, error))
		return false;
	fDisplay = ":" + number;
	setenv("DISPLAY", fDisplay.c_str(), 1);
	setenv("XAUTHORITY", fAuthorityFile.c_str(), 1);
	return true;
}


void
XvfbServer::Stop()
{
	if (fPid > 0) {
		stop_process(fPid);
		fPid = -1;
	}
	if (!fDirectory.empty()) {
		unlink(fAuthorityFile.c_str());
		unlink((fDirectory + "/Xvfb.log").c_str());
		rmdir(fDirectory.c_str());
		fDirectory.clear();
	}
}
