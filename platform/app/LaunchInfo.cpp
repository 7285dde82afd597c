/*
 * Tells how this process was started, from /proc/self for path and arguments, the executable's
 * resources for flags, and the environment for the launcher's two strings. Path, arguments and
 * flags are read afresh on each call. The two strings are kept in statics, because reading them
 * also removes the variables.
 */
#include "LaunchInfo.h"

#include <Resources.h>
#include <Roster.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace BPrivate {

std::string
executable_path()
{
	char path[PATH_MAX];
	// readlink adds no terminating null, so the returned length bounds the string.
	ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (length <= 0)
		return std::string();
	return std::string(path, length);
}


std::vector<std::string>
launch_arguments()
{
	std::ifstream file("/proc/self/cmdline", std::ios::binary);
	std::string data((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
	std::vector<std::string> arguments;
	size_t start = 0;
	while (start < data.size()) {
		// Empty arguments survive: "a\0\0b\0" yields "a", "" and "b".
		size_t end = data.find('\0', start);
		if (end == std::string::npos)
			end = data.size();
		arguments.push_back(data.substr(start, end - start));
		start = end + 1;
	}
	return arguments;
}


uint32
launch_flags()
{
	BResources resources("/proc/self/exe");
	if (resources.InitCheck() != B_OK)
		return B_MULTIPLE_LAUNCH;
	size_t size = 0;
	const void* data = resources.LoadResource('APPF', 1, &size);
	if (data == NULL || size != sizeof(int32))
		return B_MULTIPLE_LAUNCH;
	int32 flags;
	memcpy(&flags, data, sizeof(flags));
	return (uint32)flags;
}


namespace {

// A launcher's word for this launch, taken out of the environment at the
// first look so that programs started from here do not inherit it.
std::string
take_from_environment(const char* name)
{
	std::string value;
	// Copied before unsetenv, which may invalidate the pointer getenv returned.
	if (const char* set = getenv(name))
		value = set;
	unsetenv(name);
	return value;
}

} // namespace


const std::string&
launch_startup_id()
{
	static const std::string sId = take_from_environment("DESKTOP_STARTUP_ID");
	return sId;
}


const std::string&
launch_activation_token()
{
	static const std::string sToken = take_from_environment(
		"XDG_ACTIVATION_TOKEN");
	return sToken;
}

} // namespace BPrivate
