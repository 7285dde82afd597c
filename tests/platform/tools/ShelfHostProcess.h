#ifndef _SHELF_HOST_PROCESS_H
#define _SHELF_HOST_PROCESS_H

#include "ChildProcess.h"

#include <string>
#include <vector>


// The shelf host program run by a test, in a working folder of the test's
// own, its standard output and error kept in files there.
class ShelfHostProcess {
public:
	bool Start(const std::vector<std::string>& arguments,
		const std::string& workingFolder);
	// For the next Start: the most address space the program may take
	// (prlimit --as), so that a read without bound fails fast instead of
	// filling the machine. Not under a sanitizer, which reserves far more
	// address space than any bound.
	void SetMemoryLimit(size_t bytes) { fMemoryLimit = bytes; }
	// Its exit status (128 + signal when killed), or -1 when it did not
	// end within timeoutMs (it is killed then).
	int Wait(int timeoutMs = 20000) { return fChild.Wait(timeoutMs); }
	void Kill(int signal) { fChild.Signal(signal); }

	std::string Output() const;
	std::string Errors() const;

private:
	ChildProcess fChild;
	std::string fOutputPath;
	std::string fErrorPath;
	size_t fMemoryLimit = 0;
};

#endif
