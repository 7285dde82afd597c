#ifndef _XVFB_SERVER_H
#define _XVFB_SERVER_H

#include <string>

#include <sys/types.h>

// An Xvfb of a test's own: it picks a free display number itself
// (-displayfd), listens on no TCP port, and admits only clients holding the
// cookie in a temporary authority file. Start sets DISPLAY and XAUTHORITY
// for this process and the programs it starts; the destructor stops it.
class XvfbServer {
public:
	XvfbServer();
	~XvfbServer();

	// false, with a reason, when the server did not come up in time.
	bool Start(std::string* error, int width = 1024, int height = 768);
	void Stop();

	const std::string& Display() const { return fDisplay; }
	const std::string& AuthorityFile() const { return fAuthorityFile; }

private:
	bool WriteAuthority(const std::string& number, std::string* error);

	pid_t fPid;
	std::string fDirectory;
	std::string fAuthorityFile;
	std::string fCookie;
	std::string fDisplay;
};

#endif
