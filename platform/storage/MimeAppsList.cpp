/*
 * Finds the installed application that opens a type by default, and the place of a desktop id's
 * file. A lookup first loads the defaults of every mimeapps.list file, then walks types, files and
 * ids in that order, asking for each id whether its desktop file exists. Nothing is kept between
 * calls.
 */
#include "storage/MimeAppsList.h"

#include "storage/DesktopSettings.h"
#include "storage/StorageUtils.h"

#include <map>

namespace BPrivate {

namespace {

typedef std::map<std::string, std::vector<std::string>> Defaults;

Defaults
read_defaults(const std::string& path)
{
	Defaults defaults;
	read_key_file(path, 1024 * 1024, 100000,
		[&](const std::string& group, const std::string& type,
			const std::string& ids) {
			// emplace keeps the first line met for a type, so a later duplicate in the same file
			// is ignored.
			if (group == "Default Applications")
				defaults.emplace(lower_text(type), split_text(ids, ';'));
		});
	return defaults;
}

// A desktop id names one file name: no folders, no way out of them.
bool
is_safe_desktop_id(const std::string& id)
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
		lists.push_back(read_defaults(file));
	// Types are the outer loop: a default for the type itself in the last file beats one for its
	// parent in the first.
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
	if (!is_safe_desktop_id(desktopId))
		return std::string();
	for (const std::string& base : DesktopSettings::BaseFolders("XDG_DATA_HOME",
			 "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share")) {
		std::string folder = base + "/applications/";
		if (is_regular_file(folder + desktopId))
			return folder + desktopId;
		// Each dash may stand for a folder: "kde4-okular.desktop" is
		// also kde4/okular.desktop.
		std::string nested = desktopId;
		// Dashes turn into slashes from the left and stay turned: a-b-c.desktop is tried as
		// a/b-c.desktop, then as a/b/c.desktop.
		for (size_t dash = nested.find('-'); dash != std::string::npos;
			 dash = nested.find('-', dash + 1)) {
			nested[dash] = '/';
			if (is_regular_file(folder + nested))
				return folder + nested;
		}
	}
	return std::string();
}

} // namespace BPrivate
