#ifndef APP_TEST_SUPPORT_H
#define APP_TEST_SUPPORT_H

// Helpers shared by the application's tests: files, a
// private environment for the type database and the roster, and capture of
// standard output.

#include <Entry.h>
#include <Window.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Files.h"
#include "TempFolder.h"

namespace apptest {

inline std::vector<std::string>
split_lines(const std::string& text)
{
	std::vector<std::string> lines;
	std::stringstream in(text);
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

inline entry_ref
ref_for(const std::string& path)
{
	entry_ref ref;
	get_ref_for_path(path.c_str(), &ref);
	return ref;
}

// Points the type database, the add-on record and the roster of this
// process (and of the programs it starts) at folders of the test's own.
inline void
use_private_environment(const TempFolder& folder)
{
	std::filesystem::create_directories(folder / "data");
	std::filesystem::create_directories(folder / "share");
	std::filesystem::create_directories(folder / "run");
	chmod((folder / "run").c_str(), 0700);
	setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
	setenv("XDG_DATA_DIRS", (folder / "share").c_str(), 1);
	setenv("XDG_RUNTIME_DIR", (folder / "run").c_str(), 1);
	setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
	setenv("TUCKBOX_ICON_THEMES", "TuckTestTheme", 1);
	setenv("TUCKBOX_DISPLAY", "headless", 1);
}

// Standard output of this process into a file while it lives: the
// application's trace lines are printf lines.
class StdoutCapture {
public:
	explicit StdoutCapture(const std::string& file) :
		fFile(file)
	{
		fflush(stdout);
		fSaved = dup(STDOUT_FILENO);
		FILE* target = fopen(file.c_str(), "w");
		dup2(fileno(target), STDOUT_FILENO);
		fclose(target);
	}
	~StdoutCapture() { Stop(); }

	// What was written so far; ends the capture.
	std::string Stop()
	{
		if (fSaved >= 0) {
			fflush(stdout);
			dup2(fSaved, STDOUT_FILENO);
			close(fSaved);
			fSaved = -1;
		}
		return read_file(fFile);
	}

	// What was written so far, the capture going on.
	std::string Peek()
	{
		fflush(stdout);
		return read_file(fFile);
	}

private:
	std::string fFile;
	int fSaved = -1;
};

// Locks a window for the scope: views are read only with their window
// locked.
class WindowLock {
public:
	explicit WindowLock(BWindow* window) :
		fWindow(window),
		fLocked(window->Lock())
	{
	}
	~WindowLock()
	{
		if (fLocked)
			fWindow->Unlock();
	}
	bool IsLocked() const { return fLocked; }

private:
	BWindow* fWindow;
	bool fLocked;
};

} // namespace apptest

#endif
