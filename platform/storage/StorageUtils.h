#ifndef _STORAGE_UTILS_H
#define _STORAGE_UTILS_H

#include "support/FileDescriptor.h"
#include "support/FolderStream.h"
#include "support/PosixErrors.h"

#include <StorageDefs.h>
#include <SupportDefs.h>

#include <dirent.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace BPrivate {

// The current path of what fd refers to, read from /proc/self/fd.
// B_ENTRY_NOT_FOUND when the object has been removed.
status_t path_for_fd(int fd, std::string* path);

// "/proc/self/fd/N": a name that reaches fd's object through path-based
// calls (extended attributes, inotify), also for O_PATH descriptors.
std::string proc_path_for_fd(int fd);

// Reads from fd until length bytes are in buffer, the end of the file or an
// error; the count read.
size_t read_up_to(int fd, void* buffer, size_t length);
// The same from the start of the file, leaving the file offset alone.
size_t pread_up_to(int fd, void* buffer, size_t length);

// A node by device and number, as a hash key.
struct NodeKey {
	dev_t device;
	ino_t node;
	bool operator==(const NodeKey& other) const
	{
		return device == other.device && node == other.node;
	}
};

struct NodeKeyHash {
	size_t operator()(const NodeKey& key) const
	{
		return std::hash<uint64>()((uint64)key.node * 31 + (uint64)key.device);
	}
};

// Makes path absolute against the current folder; no other change.
status_t make_absolute(const char* path, std::string* absolute);

// Splits an absolute path into its folder and its last component, with
// trailing slashes dropped. "/" gives folder "/" and leaf "".
void split_path(const std::string& path, std::string* folder,
	std::string* leaf);

// An absolute path with every folder component resolved through the file
// system (links, ".", "..") while the leaf itself is kept as it stands, so a
// link at the end is not followed. The folder part must exist; the leaf need
// not.
status_t normalize_path(const char* path, std::string* normalized);

// True when name is one entry of a folder: not empty, no slash, not "..".
bool is_leaf_name(const char* name);

// The user's home folder: $HOME when absolute, else the password entry's.
status_t user_home_folder(std::string* path);

// A base folder of the user's ("XDG_DATA_HOME", "/.local/share"): the
// variable when it holds an absolute path (relative values are ignored, as
// the base directory rules say), else the fallback below home.
status_t user_base_folder(const char* variable, const char* fallback,
	std::string* path);

// Replaces the file at path with data, atomically for readers: written to a
// temporary file beside it (unnamed where the file system allows it, else
// ".<name>.new-XXXXXX"), synced, then renamed over it. On any failure the
// old file stands as it was. The new file gets exactly mode (no umask):
// private to the user unless the caller says otherwise.
status_t replace_file(const std::string& path, const void* data, size_t length,
	mode_t mode = 0600);

// Removes the temporary files that replacements of path cut short (a kill,
// a crash) left beside it. Only call it while nobody else replaces path.
status_t remove_replacement_leftovers(const std::string& path);

// Makes the folder at the absolute path and those above it that are
// missing, private to the user (0700). B_NOT_A_DIRECTORY when something
// else stands there.
status_t make_private_folders(const std::string& path);

// A stream of its own over the folder that folderFd (which stays the
// caller's, and may be an O_PATH descriptor) or path names; empty, with
// errno set, when it cannot be opened.
FolderStream open_folder_stream(int folderFd);
FolderStream open_folder_stream(const std::string& path);

// "." and "..", which a listing of a folder leaves out.
bool is_dot_or_dot_dot(const char* name);

// Opens the folder at path as an O_PATH descriptor (links followed).
status_t open_folder_path(const char* path, FileDescriptor* folder);

// The whole of a regular file of at most maxSize bytes (a link at the end
// followed unless followLink is false, when it fails as no regular file):
// the one way the platform reads a file it did not just make (settings,
// records, the shelf). Opened without blocking, so that a named pipe in its
// place cannot hold the caller, and never read past the bound, so that a
// link to an endless device cannot fill the memory. B_BAD_DATA for anything
// but a regular file, or a bigger one; the system's status when it cannot
// be opened or read. *why, when given, says why in words for a message:
// the system's reason ("No such file or directory", "Permission denied"),
// "is a named pipe", "is a folder", "is larger than 16 MB".
status_t read_regular_file(const std::string& path, size_t maxSize,
	std::string* content, bool followLink = true, std::string* why = NULL);

// Renames what stands at path (a link itself, not what it names) to path +
// suffix, or when that is taken to path + suffix + "-2", "-3" and so on,
// never over anything; *kept is its new name.
status_t keep_file_aside(const std::string& path, const char* suffix,
	std::string* kept);

// Whether path names a folder, or a regular file (links followed).
bool is_folder(const std::string& path);
bool is_regular_file(const std::string& path);

// Calls take(group, key, value) for each "key=value" line of a desktop key
// file (index.theme, settings.ini, mimeapps.list) of at most maxSize bytes,
// up to its maxLines-th line: group is the name between the brackets of the
// last "[group]" line above; lines, keys and values are trimmed, blank lines
// and comments ("#", ";") passed over. False when it cannot be read.
typedef std::function<void(const std::string& group, const std::string& key,
	const std::string& value)>
	KeyFileReader;
bool read_key_file(const std::string& path, size_t maxSize, size_t maxLines,
	const KeyFileReader& take);

// Text helpers for the desktop's small text files (index.theme,
// settings.ini, mimeapps.list): the text without spaces, tabs and carriage
// returns at its ends; in ASCII lower case; its non-empty parts between
// separators, each trimmed.
std::string trim_text(const std::string& text);
std::string lower_text(std::string text);
std::vector<std::string> split_text(const std::string& text, char separator);

} // namespace BPrivate

#endif
