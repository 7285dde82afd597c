#ifndef _REF_PATHS_H
#define _REF_PATHS_H

#include <Entry.h>
#include <String.h>

namespace BPrivate {

// The absolute path of the folder that refs with (device, directory) live
// in. B_ENTRY_NOT_FOUND when that folder is not known or no longer exists.
status_t get_ref_directory_path(dev_t device, ino_t directory, BString* path);

// Makes the folder at path known for refs with (device, directory), for
// example after a ref arrived from another process. Fails, registering
// nothing, when path does not name that node.
status_t register_ref_directory(dev_t device, ino_t directory,
	const char* path);

} // namespace BPrivate

#endif
