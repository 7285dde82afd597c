#include "LaunchInfo.h"

#include <Roster.h>

#include <climits>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace BPrivate {

std::string
executable_path()
{
	char path[PATH_MAX];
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
	// TODO(message kit): read "BEOS:APP_FLAGS" ('APPF', id 1) with
	// BResources from executable_path() once Resources.h is on main.
	return B_MULTIPLE_LAUNCH;
}

} // namespace BPrivate
