/*
 * Runs the shelf host as a child process, each run with output files of its own for Output() and
 * Errors() to read.
 */
#include "ShelfHostProcess.h"

#include "Files.h"


bool
ShelfHostProcess::Start(const std::vector<std::string>& arguments,
	const std::string& workingFolder)
{
	static int sRun = 0;
	// Beside the working folder, not in it, so a test can check that the host left that folder
	// empty.
	std::string stem = workingFolder + "/../shelfhost-"
		+ std::to_string(sRun++);
	fOutputPath = stem + ".out";
	fErrorPath = stem + ".err";
	fChild.SetOutputFile(fOutputPath);
	fChild.SetErrorFile(fErrorPath);
	fChild.SetWorkingFolder(workingFolder);
	std::vector<std::string> argv;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
	if (fMemoryLimit > 0) {
		// prlimit execs the host in its own process, so signals still reach the host.
		argv = {"/usr/bin/prlimit", "--as=" + std::to_string(fMemoryLimit),
			"--"};
	}
#endif
	argv.push_back(helper_path("shelfhost"));
	argv.insert(argv.end(), arguments.begin(), arguments.end());
	return fChild.Start(argv);
}


std::string
ShelfHostProcess::Output() const
{
	return read_file(fOutputPath);
}


std::string
ShelfHostProcess::Errors() const
{
	return read_file(fErrorPath);
}
