#ifndef _MIME_APPS_LIST_H
#define _MIME_APPS_LIST_H

#include <string>
#include <vector>

namespace BPrivate {

// The user's chosen default applications: the [Default Applications] groups
// of the mimeapps.list files (DesktopSettings::MimeAppsFiles(), read afresh
// on every call, so that a change is seen at once). For each of types in
// order (a type, then the types it is a subclass of), the first desktop id
// listed for it in the first file that lists an installed one. False when
// none names an installed application.
bool find_default_application(const std::vector<std::string>& types,
	std::string* desktopId);

// The desktop file of a desktop id, in $XDG_DATA_HOME/applications then
// each of $XDG_DATA_DIRS/applications ("vendor-name.desktop" may also be
// "vendor/name.desktop"); empty when it is nowhere.
std::string find_desktop_file(const std::string& desktopId);

} // namespace BPrivate

#endif
