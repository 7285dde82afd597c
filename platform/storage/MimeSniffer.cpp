#include "storage/MimeSniffer.h"

#include "storage/MimeGlobs.h"
#include "storage/StorageUtils.h"

#include <MimeType.h>

#include <gio/gio.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace BPrivate {

namespace {

const size_t kSniffLength = 4096;

// A type attribute's value: text, possibly zero-terminated.
bool
read_type_attribute(const std::string& path, const char* attribute,
	std::string* type)
{
	char buffer[B_MIME_TYPE_LENGTH + 1];
	// By path, because fgetxattr refuses O_PATH descriptors. A value larger than the buffer makes
	// the call fail, so an overlong type counts as no attribute.
	ssize_t length = getxattr(path.c_str(), attribute, buffer,
		sizeof(buffer) - 1);
	if (length <= 0)
		return false;
	return type_from_attribute(buffer, length, type);
}

ssize_t
read_start(const std::string& path, char* buffer, size_t length)
{
	// O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
	// terminal from becoming the controlling one.
	FileDescriptor file(
		open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
	if (!file.IsValid())
		return -1;
	return read_up_to(file.Get(), buffer, length);
}

std::string
leaf_of(const std::string& path)
{
	size_t slash = path.find_last_of('/');
	return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The type GIO names, or the generic type for one that is no valid type.
std::string
valid_or_generic(char* contentType)
{
	// Takes ownership of contentType and frees it along with the derived string. Either may be
	// NULL, which g_free accepts, and the result is copied before both are freed.
	char* mime = contentType != NULL ? g_content_type_get_mime_type(contentType)
									 : NULL;
	std::string type = mime != NULL && BMimeType::IsValid(mime)
		? mime
		: B_FILE_MIME_TYPE;
	g_free(mime);
	g_free(contentType);
	return type;
}

// What the name alone says, with what the patterns said of it.
bool
guess_by_name(const char* name, std::string* type, MimeGlobs::Match* match)
{
	*match = MimeGlobs::MatchName(name, type);
	// Where one type's patterns alone match, GIO would name that type too.
	if (*match == MimeGlobs::kOneType) {
		if (!BMimeType::IsValid(type->c_str()))
			*type = B_FILE_MIME_TYPE;
		return true;
	}
	gboolean uncertain = TRUE;
	*type = valid_or_generic(g_content_type_guess(name, NULL, 0, &uncertain));
	return !uncertain;
}

// match: what the patterns said of name, kUnknown when they were not asked.
std::string
guess_from_content(const char* name, const char* data, size_t length,
	MimeGlobs::Match match)
{
	// A name no pattern matches tells GIO nothing but that a desktop file
	// it names is no desktop file unless it ends so: GIO is spared the
	// name's lookup then.
	if (name != NULL && match == MimeGlobs::kNoType) {
		std::string type = valid_or_generic(
			g_content_type_guess(NULL, (const guchar*)data, length, NULL));
		if (type != "application/x-desktop")
			return type;
	}
	return valid_or_generic(
		g_content_type_guess(name, (const guchar*)data, length, NULL));
}

bool
is_elf(const char* data, ssize_t length)
{
	// A negative length from a failed read simply fails the first test. The literal is split
	// because E is a hex digit and would otherwise be taken into the \x7f escape.
	return length >= 4
		&& memcmp(data,
			   "\x7f"
			   "ELF",
			   4)
		== 0;
}

bool
has_execute_bit(mode_t mode)
{
	// Any one of the three bits is enough; whether this process may run the file is not asked.
	return S_ISREG(mode) && (mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

// The first bytes of the node: read through its own descriptor when that is
// a real one, else through a descriptor opened for the purpose.
ssize_t
read_head(const KnownNode& node, char* buffer, size_t length)
{
	if (!node.readable)
		return read_start(proc_path_for_fd(node.fd), buffer, length);
	return pread_up_to(node.fd, buffer, length);
}

// The leaf name for the guess: the one given, else the descriptor's.
std::string
leaf_for(const std::string& path, const char* name)
{
	if (name != NULL)
		return name;
	char target[4096];
	// readlink adds no terminator, so the count bounds the text. Targets that are no paths, such
	// as "pipe:[123]", lack the leading slash and give no name.
	ssize_t count = readlink(path.c_str(), target, sizeof(target) - 1);
	if (count > 0 && target[0] == '/')
		return leaf_of(std::string(target, count));
	return std::string();
}

const char*
special_file_type(mode_t mode)
{
	if (S_ISFIFO(mode))
		return "inode/fifo";
	if (S_ISSOCK(mode))
		return "inode/socket";
	if (S_ISCHR(mode))
		return "inode/chardevice";
	if (S_ISBLK(mode))
		return "inode/blockdevice";
	return NULL;
}

} // namespace


void
copy_type_string(const std::string& text, char* buffer)
{
	// Leaves room for the terminator within B_MIME_TYPE_LENGTH.
	size_t length = text.size() < B_MIME_TYPE_LENGTH - 1
		? text.size()
		: B_MIME_TYPE_LENGTH - 1;
	memcpy(buffer, text.data(), length);
	buffer[length] = '\0';
}


bool
type_from_attribute(const char* value, size_t length, std::string* type)
{
	// strnlen stops at the first zero byte or at length, so the value needs no terminator. The
	// loop then turns "text/plain\n" into "text/plain". *type is left alone when the text is not
	// valid.
	std::string text(value, strnlen(value, length));
	while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
		text.pop_back();
	if (!BMimeType::IsValid(text.c_str()))
		return false;
	*type = text;
	return true;
}


status_t
sniff_node_type(int fd, const char* name, std::string* type)
{
	if (fd < 0 || type == NULL)
		return B_BAD_VALUE;
	struct stat st;
	if (fstat(fd, &st) != 0)
		return status_from_errno();

	// A link's path under /proc would lead to its target; links carry no
	// user attributes on Linux anyway.
	if (!S_ISLNK(st.st_mode)) {
		std::string path = proc_path_for_fd(fd);
		// The second attribute is read only when the first is absent or holds no valid type.
		if (read_type_attribute(path, "user.BEOS:TYPE", type)
			|| read_type_attribute(path, "user.mime_type", type))
			return B_OK;
	}
	// Passing false for readable makes read_head open its own descriptor, since fd may be an
	// O_PATH one.
	return guess_known_node_type(KnownNode{fd, false, st.st_mode, name}, type);
}


status_t
guess_known_node_type(const KnownNode& node, std::string* type)
{
	if (node.fd < 0 || type == NULL)
		return B_BAD_VALUE;
	if (S_ISLNK(node.mode)) {
		*type = B_SYMLINK_MIME_TYPE;
		return B_OK;
	}
	if (S_ISDIR(node.mode)) {
		*type = B_DIRECTORY_MIME_TYPE;
		return B_OK;
	}
	if (const char* special = special_file_type(node.mode)) {
		*type = special;
		return B_OK;
	}

	std::string leaf = node.name != NULL
		? std::string(node.name)
		: leaf_for(proc_path_for_fd(node.fd), NULL);
	const char* leafName = leaf.empty() ? NULL : leaf.c_str();
	bool executable = has_execute_bit(node.mode);
	// Only an executable's head can change what its name says: it may be a
	// program.
	MimeGlobs::Match match = MimeGlobs::kUnknown;
	if (!executable && leafName != NULL
		&& guess_by_name(leafName, type, &match))
		return B_OK;

	char data[kSniffLength];
	ssize_t length = read_head(node, data, sizeof(data));
	if (length < 0)
		length = 0;
	if (executable && is_elf(data, length)) {
		*type = B_APP_MIME_TYPE;
		return B_OK;
	}
	*type = guess_from_content(leafName, data, length, match);
	return B_OK;
}


bool
guess_type_from_name(const char* name, std::string* type)
{
	if (name == NULL || name[0] == '\0')
		return false;
	MimeGlobs::Match match;
	return guess_by_name(name, type, &match);
}


bool
is_elf_executable(int fd)
{
	struct stat st;
	// The mode test admits only regular files, so pipes and devices are turned away before
	// anything is opened.
	if (fd < 0 || fstat(fd, &st) != 0 || !has_execute_bit(st.st_mode))
		return false;
	char data[4];
	return is_elf(data, read_start(proc_path_for_fd(fd), data, sizeof(data)));
}


status_t
sniff_path_type(const char* path, std::string* type)
{
	if (path == NULL || type == NULL)
		return B_BAD_VALUE;
	// O_PATH needs no read permission on the file, and together with O_NOFOLLOW it opens a link
	// itself instead of failing.
	FileDescriptor node(open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC));
	if (!node.IsValid())
		return status_from_errno();
	return sniff_node_type(node.Get(), leaf_of(path).c_str(), type);
}

} // namespace BPrivate
