/*
 * Works out the icon themes to search and the mimeapps.list files to read, from environment
 * variables, GTK settings.ini files and a theme name announced at run time. One process-wide
 * State, guarded by its lock, holds the announced name, the theme read from settings.ini, two
 * generation counters and the file watch. Asking it for the theme or the generations first runs
 * _Check(), which rebuilds the watch when the environment differs and otherwise moves the counter
 * of whichever group of files changed. The lists of folders, files and themes are built anew at
 * each call.
 */
#include "storage/DesktopSettings.h"

#include "storage/EnvironmentWatch.h"
#include "storage/FileChangeWatch.h"
#include "storage/StorageUtils.h"
#include "support/CheckScope.h"
#include "support/MutexLocker.h"

#include <cstdlib>
#include <memory>
#include <optional>

namespace BPrivate {
namespace DesktopSettings {

namespace {

const char* const kFallbackThemes[] = {"default", "Adwaita"};

// Single bits, because _Check() tests the result of Changed() with &: 3 means that both groups
// changed, and a further group would need 4.
enum {
	kSettingsGroup = 1,
	kMimeAppsGroup = 2
};

// An unset variable and an empty one look the same to the callers.
std::string
environment_value(const char* name)
{
	const char* value = getenv(name);
	return value != NULL ? value : "";
}

// What decides where the files are.
std::string
environment_key()
{
	// Has to name every variable that settings_files() and MimeAppsFiles() depend on: _Check()
	// rebuilds the watch only when this key differs. TUCKBOX_ICON_THEMES is not needed, as it
	// chooses no files.
	static EnvironmentMemo sKey([] {
		return environment_values({"HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
			"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP"});
	});
	return sKey.Get();
}

std::vector<std::string>
settings_files()
{
	std::vector<std::string> files;
	for (const std::string& base : BaseFolders("XDG_CONFIG_HOME", "/.config",
			 "XDG_CONFIG_DIRS", "/etc/xdg")) {
		files.push_back(base + "/gtk-3.0/settings.ini");
		files.push_back(base + "/gtk-4.0/settings.ini");
	}
	return files;
}

// gtk-icon-theme-name in the [Settings] group of a GTK settings.ini.
std::string
theme_in_settings_file(const std::string& path)
{
	std::optional<std::string> theme;
	read_key_file(path, 64 * 1024, 10000,
		[&](const std::string& group, const std::string& key,
			const std::string& value) {
			// The first matching key wins, even with an empty value, since theme then holds a
			// value and later lines are passed over.
			if (theme || group != "Settings" || key != "gtk-icon-theme-name")
				return;
			theme = value;
			// Strips one pair of equal quotes: "Adwaita" with its quotes is 9 characters, so
			// substr(1, 7) leaves the name. The size test keeps a lone quote from counting as both
			// ends.
			if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'')
				&& value.back() == value[0])
				theme = value.substr(1, value.size() - 2);
		});
	return theme.value_or(std::string());
}

class State {
public:
	void SetAnnounced(const std::string& name);
	std::string ThemeName();
	void GetGenerations(uint32* icons, uint32* applications);

private:
	// Makes everything afresh when the environment names other folders.
	void _Check() REQUIRES(fLock);
	void _ReadSettingsTheme() REQUIRES(fLock);

	Mutex fLock;
	// The environment key that fWatch was built for.
	std::string fKey GUARDED_BY(fLock);
	// The check scope of the last check (0: none): within one, the
	// environment and the files are looked at once.
	uint64 fCheck GUARDED_BY(fLock) = 0;
	// One watch (one inotify instance) for both kinds of files.
	std::unique_ptr<FileChangeWatch> fWatch GUARDED_BY(fLock);
	std::string fAnnounced GUARDED_BY(fLock);
	std::string fSettingsTheme GUARDED_BY(fLock);
	// Callers can only compare these for being different: they say that something may have
	// changed, not what, and they wrap around.
	uint32 fIconGeneration GUARDED_BY(fLock) = 0;
	uint32 fApplicationGeneration GUARDED_BY(fLock) = 0;
};


void
State::_Check()
{
	uint64 check = CheckScope::Current();
	// Outside a check scope the number is 0, so each call looks again. The test of fWatch lets the
	// very first call through to build it.
	if (check != 0 && check == fCheck && fWatch != NULL)
		return;
	fCheck = check;
	std::string key = environment_key();
	if (key != fKey || fWatch == NULL) {
		fKey = key;
		std::vector<FileChangeWatch::File> files;
		for (const std::string& file : settings_files())
			files.push_back({file, kSettingsGroup});
		for (const std::string& file : MimeAppsFiles())
			files.push_back({file, kMimeAppsGroup});
		// The watch is made before the theme is read; the other way round, a file written between
		// the two steps could go unnoticed.
		fWatch = std::make_unique<FileChangeWatch>(files);
		_ReadSettingsTheme();
		fIconGeneration++;
		fApplicationGeneration++;
		return;
	}
	uint32 changed = fWatch->Changed();
	if ((changed & kSettingsGroup) != 0) {
		_ReadSettingsTheme();
		fIconGeneration++;
	}
	if ((changed & kMimeAppsGroup) != 0)
		fApplicationGeneration++;
}


void
State::_ReadSettingsTheme()
{
	fSettingsTheme.clear();
	// A file that is missing the key or names an empty theme falls through to the next; when none
	// names one, the theme stays empty.
	for (const std::string& file : settings_files()) {
		fSettingsTheme = theme_in_settings_file(file);
		if (!fSettingsTheme.empty())
			return;
	}
}


void
State::SetAnnounced(const std::string& name)
{
	MutexLocker lock(fLock);
	// Announcing the same name again leaves the counter alone, so results kept by callers stay
	// usable.
	if (name == fAnnounced)
		return;
	fAnnounced = name;
	fIconGeneration++;
}


std::string
State::ThemeName()
{
	MutexLocker lock(fLock);
	_Check();
	return !fAnnounced.empty() ? fAnnounced : fSettingsTheme;
}


void
State::GetGenerations(uint32* icons, uint32* applications)
{
	MutexLocker lock(fLock);
	_Check();
	*icons = fIconGeneration;
	*applications = fApplicationGeneration;
}


State&
the_state()
{
	static State sState;
	return sState;
}

} // namespace


void
SetAnnouncedIconTheme(const char* name)
{
	the_state().SetAnnounced(name != NULL ? name : "");
}


std::string
IconThemeName()
{
	return the_state().ThemeName();
}


std::vector<std::string>
IconThemes()
{
	std::vector<std::string> themes = split_text(environment_value(
													 "TUCKBOX_ICON_THEMES"),
		':');
	// The variable replaces the whole list, fallbacks included.
	if (!themes.empty())
		return themes;
	std::string name = IconThemeName();
	if (!name.empty())
		themes.push_back(name);
	// Duplicates are kept: a desktop theme of "Adwaita" gives Adwaita, default, Adwaita.
	for (const char* fallback : kFallbackThemes)
		themes.push_back(fallback);
	return themes;
}


void
GetGenerations(uint32* icons, uint32* applications)
{
	the_state().GetGenerations(icons, applications);
}


std::vector<std::string>
MimeAppsFiles()
{
	std::vector<std::string> desktops;
	for (const std::string& desktop :
		split_text(environment_value("XDG_CURRENT_DESKTOP"), ':')) {
		// The name becomes part of a file name, where a slash would lead into another folder. In
		// lower case, "GNOME" gives gnome-mimeapps.list.
		if (desktop.find('/') == std::string::npos)
			desktops.push_back(lower_text(desktop));
	}
	std::vector<std::string> folders = BaseFolders("XDG_CONFIG_HOME",
		"/.config", "XDG_CONFIG_DIRS", "/etc/xdg");
	for (const std::string& folder : BaseFolders("XDG_DATA_HOME",
			 "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
		folders.push_back(folder + "/applications");

	std::vector<std::string> files;
	for (const std::string& folder : folders) {
		for (const std::string& desktop : desktops)
			files.push_back(folder + "/" + desktop + "-mimeapps.list");
		files.push_back(folder + "/mimeapps.list");
	}
	return files;
}


std::vector<std::string>
BaseFolders(const char* variable, const char* homeFallback,
	const char* listVariable, const char* listDefault)
{
	std::vector<std::string> folders;
	std::string own = environment_value(variable);
	std::string home = environment_value("HOME");
	// A relative value counts as unset and falls back to HOME; when that is not absolute either,
	// the list has no user folder.
	if (!own.empty() && own[0] == '/')
		folders.push_back(own);
	else if (!home.empty() && home[0] == '/')
		folders.push_back(home + homeFallback);
	std::string list = environment_value(listVariable);
	for (const std::string& folder :
		split_text(list.empty() ? listDefault : list, ':')) {
		// Indexing an empty string gives '\0', so empty parts are dropped along with relative
		// ones. A list of nothing but relative folders adds none, as the default only replaces an
		// empty list.
		if (folder[0] == '/')
			folders.push_back(folder);
	}
	return folders;
}

} // namespace DesktopSettings
} // namespace BPrivate
