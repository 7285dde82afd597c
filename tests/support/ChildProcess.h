#ifndef _CHILD_PROCESS_H
#define _CHILD_PROCESS_H

#include <string>
#include <vector>

#include <sys/types.h>

// A program a test starts: its standard input and output are pipes (or its
// output and errors go to files), and it is waited for with a deadline, so
// that a program that hangs ends the test in a failure rather than a hang.
// One still running when the object goes is killed.
class ChildProcess {
public:
	ChildProcess();
	~ChildProcess();

	ChildProcess(const ChildProcess&) = delete;
	ChildProcess& operator=(const ChildProcess&) = delete;

	// For the next Start: the files its standard output and error go to
	// (made or emptied), and the folder it runs in. Empty: the output pipe,
	// this process's standard error, this process's folder.
	void SetOutputFile(const std::string& path) { fOutputFile = path; }
	void SetErrorFile(const std::string& path) { fErrorFile = path; }
	void SetWorkingFolder(const std::string& path) { fWorkingFolder = path; }
	// Its standard output is this process's, with no pipe and no file.
	void KeepStandardOutput() { fKeepOutput = true; }

	// arguments[0] is the program's path. withErrors: its standard error
	// goes to the same pipe as its output.
	bool Start(const std::vector<std::string>& arguments,
		bool withErrors = false);
	// The next line of its output, without the newline; false at the end of
	// the output or after timeoutMs.
	bool ReadLine(std::string* line, int timeoutMs);
	// The same, "" when no line came.
	std::string NextLine(int timeoutMs = 20000);
	// The rest of its output, each line with its newline, up to its end or
	// until no line came for timeoutMs.
	std::string ReadRest(int timeoutMs = 20000);
	bool WriteLine(const std::string& line);
	// Its exit status (128 + the signal when a signal ended it); -1 when it
	// did not end in time (it is killed then) or was waited for already.
	int Wait(int timeoutMs);
	// Sends it signal.
	void Signal(int signal);
	// Kills it and waits for its end.
	void Kill();
	// The test has waited for it itself.
	void Forget() { fReaped = true; }

	// Its process id, also once it has ended.
	pid_t Pid() const { return fPid; }
	bool IsRunning() const { return fPid > 0 && !fReaped; }

private:
	void _ClosePipes();

	pid_t fPid;
	bool fReaped;
	bool fKeepOutput;
	int fInput;
	int fOutput;
	std::string fBuffered;
	std::string fOutputFile;
	std::string fErrorFile;
	std::string fWorkingFolder;
};

// Asks a process the test started (a server) to end with SIGTERM, and kills
// it should it still run after timeoutMs; it is reaped either way.
void stop_process(pid_t pid, int timeoutMs = 10000);

// The path of a helper program the build puts beside the tests.
std::string helper_path(const char* name);

// Runs arguments[0] with the arguments, its standard output and error in
// the files named (this process's when empty), to its end. Its exit status
// as Wait gives it; -1 when it had to be killed after timeoutMs.
int run_program(const std::vector<std::string>& arguments,
	const std::string& outputPath = "", const std::string& errorPath = "",
	int timeoutMs = 30000);

#endif
