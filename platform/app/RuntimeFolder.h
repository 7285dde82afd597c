#ifndef _RUNTIME_FOLDER_H
#define _RUNTIME_FOLDER_H

#include <SupportDefs.h>

#include <string>

#include <sys/stat.h>

namespace BPrivate {

// The folder of this user's running programs:
//   $XDG_RUNTIME_DIR/tuckbox/<leaf>   (fallback /tmp/tuckbox-<uid>/<leaf>)
// Every level we create is mode 0700; an existing folder is used only when it
// is a real folder (no link) owned by this user and closed to others, so
// nobody else can plant sockets or records in it.
// problem, when given, says on failure which folder is wrong and how
// ("/run/user/1000/tuckbox is a symbolic link").
status_t runtime_folder(const char* leaf, std::string* path,
	std::string* problem = NULL);

// Whether st, the status of path, is this user's and closed to others;
// when not, problem says so, naming the mode wanted ("0600").
bool is_private(const std::string& path, const struct stat& st,
	const char* wanted, std::string* problem);

} // namespace BPrivate

#endif
