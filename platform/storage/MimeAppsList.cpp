#include "storage/MimeAppsList.h"

#include "storage/DesktopSettings.h"
#include "storage/StorageUtils.h"

#include <sys/stat.h>

#include <map>
#include <sstream>

namespace BPrivate {

namespace {

typedef std::map<std::string, std::vector<std::string>> Defaults;

Defaults
ReadDefaults(const std::string& path)
{
	Defaults defaults;
	std::string content;
	if (read_regular_file(path, 1024 * 1024, &content) != B_OK)
		return defaults;
	std::istringstream file(content);
	std::string line;
	std::string group;
	size_t lines = 0;
	while (file && std::getline(file, line) && ++lines < 100000) {
		line = trim_text(line);
		if (line.empty() || line[0] == '#')
			continue;
		if (line[0] == '[') {
			group = line;
			continue;
		}
		size_t equals = line.find('=');
		if (group != "[Default Applications]" || equals == std::string::npos)
			continue;
		std::string type = lower_text(trim_text(line.substr(0, equals)));
		defaults.emplace(type, split_text(line.substr(equals + 1), ';'));
	}
	return defaults;
}

bool
IsRegularFile(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A desktop id names one file name: no folders, no way out of them.
bool
IsSafeDesktopId(const std::string& id)
{
	return id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0
		&& id.find('/') == std::string::npos && id[0] != '.';
}

} // namespace


bool
find_default_application(const std::vector<std::string>& types,
	std::string* desktopId)
{
	std::vector<Defaults> lists;
	for (const std::string& file : DesktopSettings::MimeAppsFiles())
		lists.push_back(ReadDefaults(file));
	for (const std::string& type : types) {
		for (const Defaults& defaults : lists) {
			auto found = defaults.find(lower_text(type));
			if (found == defaults.end())
				continue;
			for (const std::string& id : found->second) {
				if (!find_desktop_file(id).empty()) {
					*desktopId = id;
					return true;
				}
			}
		}
	}
	return false;
}


std::string
find_desktop_file(const std::string& desktopId)
{
	if (!IsSafeDesktopId(desktopId))
		return std::string();
	for (const std::string& base : DesktopSettings::BaseFolders("XDG_DATA_HOME",
			"/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
		std::string folder = base + "/applications/";
		if (IsRegularFile(folder + desktopId))
			return folder + desktopId;
		// Each dash may stand for a folder: "kde4-okular.desktop" is
		// also kde4/okular.desktop.
		std::string nested = desktopId;
		for (size_t dash = nested.find('-'); dash != std::string::npos;
				dash = nested.find('-', dash + 1)) {
			nested[dash] = '/';
			if (IsRegularFile(folder + nested))
				return folder + nested;
		}
	}
	return std::string();
}

} // namespace BPrivate
