#ifndef _SHELF_HOST_OPTIONS_H
#define _SHELF_HOST_OPTIONS_H

#include <cstdio>
#include <string>

// The shelf host's command line:
//
//     shelfhost [--desktop] [--shelf FILE | FILE]
//     shelfhost --help | --version
//
// Anything that starts with '-' and is not one of these is refused, never
// taken for a file name ("--" ends the options, for a file named "-x").
struct ShelfHostOptions {
	enum Action {
		RUN,
		HELP,
		VERSION,
		BAD_USAGE // error names what was wrong
	};

	Action action = RUN;
	// Empty: the default shelf file.
	std::string shelfPath;
	bool desktop = false;
	std::string error;

	static ShelfHostOptions Parse(int argc, char** argv);
	static void PrintUsage(FILE* stream);
};

#endif
