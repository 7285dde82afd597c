#ifndef _MIME_SNIFFER_H
#define _MIME_SNIFFER_H

#include <SupportDefs.h>

#include <string>
#include <sys/types.h>

namespace BPrivate {

// The MIME type of the node open at fd (any descriptor of it, O_PATH too;
// for a symbolic link, one of the link itself), in this order:
//   1. its "BEOS:TYPE" attribute (extended attribute "user.BEOS:TYPE"),
//   2. the desktop's "user.mime_type" attribute,
//   3. a guess: B_DIRECTORY_MIME_TYPE for folders, B_SYMLINK_MIME_TYPE for
//      links, B_APP_MIME_TYPE for a regular file with an execute bit whose
//      content starts with the ELF magic (only real programs: a script is a
//      document, typed like any other), the freedesktop inode/ types for
//      devices, pipes and sockets (never opened), and for any other file the
//      shared MIME database's guess (GIO): by its name alone when the name
//      decides, else by its name and its first 4 KiB. The shared database
//      never lets content overrule a name it is certain of, so the result is
//      the full guess's, without reading the file.
// An attribute that holds no valid type string is passed over. name is the
// leaf name used for the guess; NULL takes it from the descriptor.
status_t sniff_node_type(int fd, const char* name, std::string* type);

// What an open node knows of itself already, so that guessing its type
// costs only the calls the answer needs.
struct KnownNode {
	int fd; // a descriptor of the node, O_PATH too
	bool readable; // fd is a real read-only one: read with pread
	mode_t mode; // kind and permission bits
	const char* name; // leaf name; NULL takes it from the descriptor
};

// Step 3 for such a node.
status_t guess_known_node_type(const KnownNode& node, std::string* type);

// The shared MIME database's type for a leaf name; false when the name alone
// leaves the type uncertain (then *type is the database's best guess). A
// name that only one type's patterns match is typed without GIO.
bool guess_type_from_name(const char* name, std::string* type);

// A regular file with an execute bit whose content starts with the ELF magic:
// what may be started as a program. fd is any descriptor of it (O_PATH too).
bool is_elf_executable(int fd);

// The type a type attribute's bytes hold (text, possibly zero-terminated,
// of a valid type); false when they hold none.
bool type_from_attribute(const char* value, size_t length, std::string* type);

// Copies text into a caller's buffer of B_MIME_TYPE_LENGTH bytes, cut to
// fit and terminated.
void copy_type_string(const std::string& text, char* buffer);

// The same for a path; a symbolic link at path is typed as a link.
status_t sniff_path_type(const char* path, std::string* type);

} // namespace BPrivate

#endif
