#ifndef _CHILD_PROCESS_H
#define _CHILD_PROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

// A program a test starts, with its standard input and output as pipes.
class ChildProcess {
public:
	ChildProcess();
	~ChildProcess();

	// withErrors: its standard error goes to the same pipe as its output.
	bool Start(const std::vector<std::string>& arguments,
		bool withErrors = false);
	// The next line of its output, without the newline; false at the end of
	// the output or after timeoutMs.
	bool ReadLine(std::string* line, int timeoutMs);
	bool WriteLine(const std::string& line);
	// Its exit status; -1 when it did not end in time (it is killed then).
	int Wait(int timeoutMs);
	pid_t Pid() const { return fPid; }

private:
	pid_t fPid;
	int fInput;
	int fOutput;
	std::string fBuffered;
};

// The path of a helper program the build puts beside the tests.
std::string helper_path(const char* name);

#endif
