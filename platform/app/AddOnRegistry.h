#ifndef _ADD_ON_REGISTRY_H
#define _ADD_ON_REGISTRY_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The add-on record: for each application signature, the shared objects
// that its process had loaded: those outside the system's library folders,
// and those in a folder that the program's own run path names (an installed
// program's private libraries); the platform's own library left out. A
// shelf in another process loads them to re-create the application's
// archived objects.
//
// The record of a signature is one file in $XDG_DATA_HOME/tuckbox/add-ons/
// (~/.local/share when XDG_DATA_HOME is unset or not absolute), named by
// the escaped signature, holding one absolute path a line, and a line
// "platform=<path>" naming the platform library of the process that wrote
// it. The application's images were linked against that library: loaded
// beside another one (an installed shelf and a build tree's application,
// or the other way round) they would mix two builds in one process, so
// such a record is refused.

// Records the calling process's shared objects under signature; replaces
// an earlier record atomically.
status_t register_app_images(const char* signature);

// The recorded paths for signature. B_ENTRY_NOT_FOUND when there is no
// record; B_MISMATCHED_VALUES, with one line on standard error the first
// time, when the record was written on another platform library than this
// process's (a record without the line is taken as before).
status_t get_app_images(const char* signature, std::vector<std::string>* paths);

// The file holding the record for signature. Every byte of the signature
// outside [A-Za-z0-9_-] becomes %XX, and so does a leading '.', so that no
// signature names another file or folder.
status_t app_images_record_path(const char* signature, std::string* path);

// Loads the image at path (or finds it already loaded) and gives its id;
// the image stays loaded for the life of the process.
image_id load_image(const char* path, void** handle);
// The id of an image already loaded into the process, by its file.
image_id loaded_image_id(const char* path);

} // namespace BPrivate

#endif
