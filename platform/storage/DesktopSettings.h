#ifndef _DESKTOP_SETTINGS_H
#define _DESKTOP_SETTINGS_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// What the user's desktop says about icons and applications, followed while
// the program runs. Thread-safe.
namespace DesktopSettings {

// The icon theme the display's settings manager names (XSETTINGS
// Net/IconThemeName on X11); NULL or empty when it names none or has gone.
// Called by the display backend, the only part that speaks to the display.
void SetAnnouncedIconTheme(const char* name);

// The theme the desktop names: the announced one, else gtk-icon-theme-name
// of the GTK settings.ini files ($XDG_CONFIG_HOME, then each of
// $XDG_CONFIG_DIRS; gtk-3.0 before gtk-4.0 in each), else empty.
std::string IconThemeName();

// The themes icon lookups start from: $TUCKBOX_ICON_THEMES (colon
// separated) when set, else the desktop's theme, else "default" (the
// system's named default, which inherits the distribution's theme) and
// "Adwaita". The lookup adds what they inherit, and hicolor last.
std::vector<std::string> IconThemes();

// Numbers that move whenever what icon lookups or default-application
// lookups depend on may have changed: the announced theme, a settings.ini,
// a mimeapps.list, the environment naming other folders. Reading them
// checks the files' watches (one read that finds nothing when nothing
// changed), so a change made before the call is always seen.
void GetGenerations(uint32* icons, uint32* applications);

// The mimeapps.list files, in the order the desktop reads them: for each
// of $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, $XDG_DATA_HOME/applications and
// $XDG_DATA_DIRS/applications, the current desktops' own
// ("<desktop>-mimeapps.list") before the common one.
std::vector<std::string> MimeAppsFiles();

// Base folders by the freedesktop rules: the user's ($variable when
// absolute, else $HOME + homeFallback), then each absolute folder of
// $listVariable (listDefault when unset or empty).
std::vector<std::string> BaseFolders(const char* variable,
	const char* homeFallback, const char* listVariable,
	const char* listDefault);

} // namespace DesktopSettings

} // namespace BPrivate

#endif
