#ifndef _SHELF_HOST_PROCESS_H
#define _SHELF_HOST_PROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

// The shelf host program run by a test, in a working folder of the test's
// own, its standard output and error kept in files there.
class ShelfHostProcess {
public:
	ShelfHostProcess() = default;
	~ShelfHostProcess();

	bool Start(const std::vector<std::string>& arguments,
		const std::string& workingFolder);
	// Its exit status (128 + signal when killed), or -1 when it did not
	// end within timeoutMs (it is killed then).
	int Wait(int timeoutMs = 20000);
	void Kill(int signal);
	pid_t Pid() const { return fPid; }
	bool IsRunning() const { return fPid > 0; }

	std::string Output() const;
	std::string Errors() const;

private:
	pid_t fPid = -1;
	int fPidFd = -1;
	std::string fOutputPath;
	std::string fErrorPath;
};

#endif
