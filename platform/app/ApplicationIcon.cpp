#include "ApplicationIcon.h"

#include "LaunchInfo.h"
#include "StandardOptions.h"
#include "storage/MimeIconImage.h"
#include "storage/MimeIconTheme.h"

#include <string>

#include <unistd.h>

namespace BPrivate {

namespace {

// The icon that every program of the package shows unless it has its own.
const char* const kSharedIconName = "tuckbox";


// The prefix's own icon folder, beside the program's bin folder.
std::string
scalable_icon_beside_program(const std::string& name)
{
	std::string executable = executable_path();
	std::string bin = executable.substr(0, executable.rfind('/'));
	std::string prefix = bin.substr(0, bin.rfind('/'));
	return prefix + "/share/icons/hicolor/scalable/apps/" + name + ".svg";
}

} // namespace


status_t
get_application_icon(int32 size, std::vector<uint8>* rgba)
{
	if (rgba == NULL || size <= 0 || size > 1024)
		return B_BAD_VALUE;
	for (const std::string& name :
		{program_name(), std::string(kSharedIconName)}) {
		std::string path = scalable_icon_beside_program(name);
		if (access(path.c_str(), R_OK) == 0
			&& read_icon_rgba(path.c_str(), size, rgba) == B_OK)
			return B_OK;
		path = find_theme_icon({name}, size);
		if (!path.empty() && read_icon_rgba(path.c_str(), size, rgba) == B_OK)
			return B_OK;
	}
	return B_ENTRY_NOT_FOUND;
}

} // namespace BPrivate
