/*
 * Answers --help and --version and refuses unknown options, ending the process on the spot in each
 * case. handle_standard_options first checks that the command line is unclaimed and that
 * app_version_text finds a version, so claim_command_line has an effect only when called earlier.
 * Otherwise it returns and the program carries on.
 */
#include "StandardOptions.h"

#include "LaunchInfo.h"
#include "support/ResourceFormat.h"

#include <Resources.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

namespace BPrivate {

namespace {

// The first of the resource's two records; integers little-endian, as the
// resource compiler writes them.
const size_t kVersionRecordSize = 5 * 4 + 64 + 256;
const size_t kShortInfoOffset = 5 * 4;

const char* const kVarieties[] = {"development", "alpha", "beta", "gamma",
	"golden master", "final"};
// The index of "final" in kVarieties, so the two must change together.
const int32 kFinalVariety = 5;

std::atomic<bool> sCommandLineClaimed(false);


void
print_usage(FILE* stream, const std::string& name)
{
	fprintf(stream,
		"Usage: %s [--help | --version]\n"
		"  --help     show this help and exit\n"
		"  --version  show the version and exit\n",
		name.c_str());
}


// Ends the process before the application has started anything that would
// need undoing.
[[noreturn]] void
exit_now(int status)
{
	// _exit does not flush stdio, so output still buffered, for example for a pipe, would be lost
	// without these calls.
	fflush(stdout);
	fflush(stderr);
	_exit(status);
}

} // namespace


std::string
app_version_text(const char* path)
{
	using BPrivate::ResourceFormat::ReadLE32;
	BResources resources(path);
	if (resources.InitCheck() != B_OK)
		return std::string();
	size_t size = 0;
	const uint8* record = (const uint8*)resources.LoadResource('APPV',
		"BEOS:APP_VERSION", &size);
	// Guards the fixed offsets read below: five 4-byte integers, then the short text from byte 20.
	if (record == NULL || size < kVersionRecordSize)
		return std::string();

	int32 major = (int32)ReadLE32(record);
	int32 middle = (int32)ReadLE32(record + 4);
	int32 minor = (int32)ReadLE32(record + 8);
	int32 variety = (int32)ReadLE32(record + 12);
	int32 internal = (int32)ReadLE32(record + 16);
	std::string text = std::to_string(major) + "." + std::to_string(middle)
		+ "." + std::to_string(minor);
	// Variety 4 with internal number 1 adds " golden master 1"; 5 or a value outside the table
	// adds nothing.
	if (variety >= 0 && variety < kFinalVariety) {
		text += std::string(" ") + kVarieties[variety] + " "
			+ std::to_string(internal);
	}
	const char* shortInfo = (const char*)record + kShortInfoOffset;
	// A text that fills all 64 bytes has no terminator, hence the bounded length.
	size_t shortLength = strnlen(shortInfo, 64);
	if (shortLength > 0)
		text += " (" + std::string(shortInfo, shortLength) + ")";
	return text;
}


std::string
program_name()
{
	std::vector<std::string> arguments = launch_arguments();
	std::string path = !arguments.empty() && !arguments[0].empty()
		? arguments[0]
		: executable_path();
	size_t slash = path.rfind('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}


void
claim_command_line()
{
	sCommandLineClaimed = true;
}


void
handle_standard_options()
{
	if (sCommandLineClaimed)
		return;
	std::string version = app_version_text(executable_path().c_str());
	if (version.empty())
		return;

	std::vector<std::string> arguments = launch_arguments();
	std::string name = program_name();
	// Starts past the program name. The first option met decides: "-x --help" is refused with
	// status 2, and "--version --help" prints the version.
	for (size_t i = 1; i < arguments.size(); i++) {
		const std::string& argument = arguments[i];
		if (argument == "--")
			return;
		// Lets empty arguments, a lone "-" and file names through.
		if (argument.size() < 2 || argument[0] != '-')
			continue;
		if (argument == "--help" || argument == "-h") {
			print_usage(stdout, name);
			exit_now(0);
		}
		if (argument == "--version") {
			printf("%s %s\n", name.c_str(), version.c_str());
			exit_now(0);
		}
		fprintf(stderr, "%s: unknown option '%s'\n", name.c_str(),
			argument.c_str());
		print_usage(stderr, name);
		exit_now(2);
	}
}

} // namespace BPrivate
