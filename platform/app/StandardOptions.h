#ifndef _STANDARD_OPTIONS_H
#define _STANDARD_OPTIONS_H

#include <string>

namespace BPrivate {

// The command line that every application carrying a version resource
// answers when its BApplication is built, before anything of the
// application starts (no port, no roster record, no add-on record, no
// hand-over to a running instance):
//
//     NAME [--help | --version] [FILE...]
//
// --help prints the usage and --version "NAME VERSION" to standard output,
// and the process exits 0. Any other argument that starts with '-' (except
// "-" itself) is refused: a line naming it and the usage on standard error,
// exit status 2. "--" ends the options. Other arguments are left to the
// application (B_ARGV_RECEIVED), never taken for options.
//
// Programs without a version resource (tests, tools) are left alone, and so
// is a program that parses its own command line and says so with
// claim_command_line() before building its BApplication.
void handle_standard_options();
void claim_command_line();

// The version of the executable at path, from its "BEOS:APP_VERSION"
// resource: "MAJOR.MIDDLE.MINOR", followed by the variety and internal
// number unless the variety is final ("1.2.0 beta 3"), and by the short
// text when there is one. Empty when the file has no version resource.
std::string app_version_text(const char* path);

// The name the user started the program by: the last part of argv[0], else
// of the executable's path.
std::string program_name();

} // namespace BPrivate

#endif
