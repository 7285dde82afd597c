/*
 * Turns the argument list into one ShelfHostOptions value, in a single pass from left to right. An
 * argument sets a flag, ends the parse, or yields a path that goes through the shared checks at
 * the bottom of the loop. The first argument that decides the outcome wins: a mistake before
 * --help is reported, one after it goes unnoticed.
 */
#include "ShelfHostOptions.h"

#include <cstring>

namespace {

// A lone "-" is not an option, so it is taken as a path.
bool
is_option(const char* argument)
{
	return argument[0] == '-' && argument[1] != '\0';
}

// Starts from fresh defaults, so flags and paths parsed before the error are dropped.
ShelfHostOptions
bad_usage(const std::string& error)
{
	ShelfHostOptions options;
	options.action = ShelfHostOptions::BAD_USAGE;
	options.error = error;
	return options;
}

} // namespace

ShelfHostOptions
ShelfHostOptions::Parse(int argc, char** argv)
{
	ShelfHostOptions options;
	bool optionsEnded = false;
	bool havePath = false;
	for (int i = 1; i < argc; i++) {
		const char* argument = argv[i];
		const char* path = NULL;
		if (optionsEnded || !is_option(argument)) {
			path = argument;
		} else if (strcmp(argument, "--") == 0) {
			optionsEnded = true;
			continue;
		} else if (strcmp(argument, "--help") == 0
			|| strcmp(argument, "-h") == 0) {
			options.action = HELP;
			return options;
		} else if (strcmp(argument, "--version") == 0) {
			options.action = VERSION;
			return options;
		} else if (strcmp(argument, "--desktop") == 0) {
			options.desktop = true;
			continue;
		} else if (strcmp(argument, "--shelf") == 0) {
			if (i + 1 >= argc)
				return bad_usage("--shelf needs a file");
			// Taken as it stands, even with a leading dash: "--shelf --help" names a file
			// "--help".
			path = argv[++i];
		} else if (strncmp(argument, "--shelf=", 8) == 0) {
			// Skips the 8 characters of the prefix: "--shelf=a" gives "a", and "--shelf=" alone
			// gives an empty path, refused below.
			path = argument + 8;
		} else
			return bad_usage(std::string("unknown option '") + argument + "'");

		if (havePath)
			return bad_usage("only one shelf file can be given");
		if (path[0] == '\0')
			return bad_usage("the shelf file's name is empty");
		options.shelfPath = path;
		havePath = true;
	}
	return options;
}

void
ShelfHostOptions::PrintUsage(FILE* stream)
{
	fputs(
		"Usage: shelfhost [--desktop] [--shelf FILE | FILE]\n"
		"Keeps the views torn off through their handles, and brings them back\n"
		"every time it starts.\n"
		"\n"
		"  --shelf FILE  keep the views in FILE (default:\n"
		"                $XDG_CONFIG_HOME/tuckbox/shelf)\n"
		"  --desktop     show the shelf as the desktop: below all windows, on\n"
		"                every workspace, over the whole work area (without\n"
		"                it, the shelf comes back as it was left: on the\n"
		"                desktop or in a window)\n"
		"  --help        show this help and exit\n"
		"  --version     show the version and exit\n"
		"\n"
		"One shelf host runs per shelf file: a second one on the same file\n"
		"brings the first one's window to the front and exits.\n",
		stream);
}
