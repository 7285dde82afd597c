#ifndef _FIND_DIRECTORY_H
#define _FIND_DIRECTORY_H

#include <SupportDefs.h>

class BPath;
class BVolume;

// Well-known folders. On this system the user's folders follow the
// freedesktop.org base directory rules: settings and configuration in
// $XDG_CONFIG_HOME (~/.config), data in $XDG_DATA_HOME (~/.local/share),
// caches in $XDG_CACHE_HOME (~/.cache).
typedef enum {
	B_DESKTOP_DIRECTORY = 0,
	B_TRASH_DIRECTORY,

	B_SYSTEM_TEMP_DIRECTORY = 1011,

	B_USER_DIRECTORY = 3000,
	B_USER_CONFIG_DIRECTORY,
	B_USER_SETTINGS_DIRECTORY = 3006,
	B_USER_DATA_DIRECTORY = 3012,
	B_USER_CACHE_DIRECTORY
} directory_which;

// The folder's path, made (with its parents) when createIt is set.
// volume must be NULL: this system has one tree.
status_t find_directory(directory_which which, BPath* path,
	bool createIt = false, BVolume* volume = NULL);
status_t find_directory(directory_which which, dev_t volume, bool createIt,
	char* pathString, int32 length);

#endif
