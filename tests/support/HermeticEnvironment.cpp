// Every test process starts in an environment of its own, before any other
// static constructor runs: HOME and every XDG base folder under a fresh
// temporary root, the system data and config folders at their defaults, and
// none of the user's Tuck box settings, display or session variables. So a
// test never reads or writes the user's files and never sees the user's
// settings; a test that wants a setting sets it itself. The root is removed
// when the process that made it exits.
//
// Linked into every test program as an object of its own (tuckbox_test), so
// that nothing has to refer to it for it to be there.

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// What the test harness itself hands every test (CTest's environment) and
// the tests' own knobs: kept. Every other TUCKBOX_ variable is the user's.
const char* const kHarnessSettings[] = {
	"TUCKBOX_BIN_DIR",
	"TUCKBOX_STRESS_CHANGES",
};

// The display and the desktop session the user's shell runs in.
const char* const kSessionVariables[] = {
	"DISPLAY",
	"XAUTHORITY",
	"WAYLAND_DISPLAY",
	"WAYLAND_SOCKET",
	"DESKTOP_STARTUP_ID",
	"XDG_ACTIVATION_TOKEN",
	"DBUS_SESSION_BUS_ADDRESS",
};

// The per-user folders, each under the root.
const struct {
	const char* variable;
	const char* folder;
} kUserFolders[] = {
	{"HOME", "home"},
	{"XDG_CONFIG_HOME", "home/.config"},
	{"XDG_DATA_HOME", "home/.local/share"},
	{"XDG_STATE_HOME", "home/.local/state"},
	{"XDG_CACHE_HOME", "home/.cache"},
	{"XDG_RUNTIME_DIR", "runtime"},
	{"TMPDIR", "tmp"},
};

// Plain data: set before the dynamic initialisation of anything else.
char sRoot[64];
pid_t sOwner = -1;


bool
is_harness_setting(const std::string& name)
{
	for (const char* kept : kHarnessSettings) {
		if (name == kept)
			return true;
	}
	return false;
}


// The names of the variables to clear: the user's TUCKBOX_ settings and
// every XDG_ variable (the folders are set again below).
std::vector<std::string>
user_variables()
{
	std::vector<std::string> names;
	for (char** entry = environ; *entry != NULL; entry++) {
		const char* equals = strchr(*entry, '=');
		if (equals == NULL)
			continue;
		std::string name(*entry, equals - *entry);
		if ((name.rfind("TUCKBOX_", 0) == 0 && !is_harness_setting(name))
			|| name.rfind("XDG_", 0) == 0)
			names.push_back(name);
	}
	return names;
}


int
remove_one(const char* path, const struct stat*, int, struct FTW*)
{
	remove(path);
	return 0;
}


void
remove_root()
{
	// A forked child that exits must not take its parent's folders along.
	if (getpid() != sOwner || sRoot[0] == '\0')
		return;
	nftw(sRoot, &remove_one, 16, FTW_DEPTH | FTW_PHYS);
}


bool
make_folders(const std::string& path)
{
	for (size_t slash = 1; slash != std::string::npos;) {
		slash = path.find('/', slash + 1);
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return false;
	}
	return true;
}


__attribute__((constructor(101))) void
make_hermetic_environment()
{
	for (const std::string& name : user_variables())
		unsetenv(name.c_str());
	for (const char* name : kSessionVariables)
		unsetenv(name);

	char pattern[] = "/var/tmp/tuckbox-env-XXXXXX";
	if (mkdtemp(pattern) == NULL) {
		perror("tuckbox tests: cannot make the test environment's folder");
		_exit(1);
	}
	strcpy(sRoot, pattern);
	sOwner = getpid();
	atexit(&remove_root);
	for (const auto& folder : kUserFolders) {
		std::string path = std::string(sRoot) + "/" + folder.folder;
		if (!make_folders(path)) {
			perror(path.c_str());
			_exit(1);
		}
		setenv(folder.variable, path.c_str(), 1);
	}
	setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
	setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
}

} // namespace
