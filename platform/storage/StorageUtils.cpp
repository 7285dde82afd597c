/*
 * Wraps POSIX calls in helpers for paths, whole-file reads and writes, folders and small text
 * files. The path helpers build on each other: normalize_path makes a path absolute, splits it and
 * resolves the folder part. replace_file completes a temporary file and renames it over the old
 * one, and remove_replacement_leftovers finds strays by the same name pattern. read_key_file reads
 * through the bounded read_regular_file and hands trimmed pairs to its callback. The one state
 * kept between calls is the counter that numbers temporary names.
 */
#include "StorageUtils.h"
#include "support/CheckScope.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sstream>
#include <unistd.h>

namespace BPrivate {

std::string
proc_path_for_fd(int fd)
{
	return "/proc/self/fd/" + std::to_string(fd);
}

status_t
path_for_fd(int fd, std::string* path)
{
	struct stat st;
	if (fstat(fd, &st) != 0)
		return status_from_errno();
	// An object without links still has a /proc link, but its text is the old path with a marker
	// added, which would pass the check for a leading slash below.
	if (st.st_nlink == 0)
		return B_ENTRY_NOT_FOUND;

	char buffer[PATH_MAX + 1];
	ssize_t length = readlink(proc_path_for_fd(fd).c_str(), buffer, PATH_MAX);
	if (length < 0)
		return status_from_errno();
	// readlink cuts a long path silently, so a full buffer cannot be told from a cut one and is
	// refused.
	if (length >= PATH_MAX)
		return B_NAME_TOO_LONG;
	buffer[length] = '\0';
	// Anything but an absolute path (a pipe, a removed folder's marker) is
	// no path at all.
	if (buffer[0] != '/')
		return B_ENTRY_NOT_FOUND;
	path->assign(buffer, length);
	return B_OK;
}

namespace {

// Calls read(at, count, done) until length bytes are in buffer, the end or
// an error; the count read.
template <typename Read>
size_t
fill_buffer(Read read, void* buffer, size_t length)
{
	char* bytes = (char*)buffer;
	size_t done = 0;
	while (done < length) {
		// done is passed as well so that a reader with explicit offsets knows where to go on;
		// plain read ignores it.
		ssize_t count = read(bytes + done, length - done, done);
		if (count < 0 && errno == EINTR)
			continue;
		// The end and an error both stop here with the bytes read so far. A caller that must tell
		// them apart has to look at errno.
		if (count <= 0)
			break;
		done += count;
	}
	return done;
}

} // namespace

size_t
read_up_to(int fd, void* buffer, size_t length)
{
	return fill_buffer([fd](char* at, size_t count,
						   size_t) { return read(fd, at, count); },
		buffer, length);
}

size_t
pread_up_to(int fd, void* buffer, size_t length)
{
	return fill_buffer(
		[fd](char* at, size_t count, size_t done) {
			return pread(fd, at, count, (off_t)done);
		},
		buffer, length);
}

status_t
make_absolute(const char* path, std::string* absolute)
{
	if (path == NULL || path[0] == '\0')
		return B_BAD_VALUE;
	if (path[0] == '/')
		absolute->assign(path);
	else {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) == NULL)
			return status_from_errno();
		absolute->assign(cwd);
		// In the root folder the cwd is "/" already, and a second slash would give "//name".
		if (absolute->back() != '/')
			absolute->push_back('/');
		absolute->append(path);
	}
	return B_OK;
}

void
split_path(const std::string& path, std::string* folder, std::string* leaf)
{
	size_t end = path.find_last_not_of('/');
	// Nothing but slashes, or an empty path: both give folder "/" and an empty leaf.
	if (end == std::string::npos) {
		folder->assign("/");
		leaf->clear();
		return;
	}
	size_t slash = path.rfind('/', end);
	if (slash == std::string::npos) {
		folder->assign(".");
		leaf->assign(path, 0, end + 1);
		return;
	}
	// For "/a/b//", end is 3 and slash is 2, so the leaf is the one character "b". The search
	// below then steps back over the slash to index 1 and gives folder "/a".
	leaf->assign(path, slash + 1, end - slash);
	size_t folderEnd = path.find_last_not_of('/', slash);
	if (folderEnd == std::string::npos)
		folder->assign("/");
	else
		folder->assign(path, 0, folderEnd + 1);
}

namespace {

status_t
real_folder(const std::string& path, std::string* real)
{
	char buffer[PATH_MAX];
	if (realpath(path.c_str(), buffer) == NULL)
		return status_from_errno();
	// realpath also resolves files, so the result is checked to be a folder.
	struct stat st;
	if (stat(buffer, &st) != 0)
		return status_from_errno();
	if (!S_ISDIR(st.st_mode))
		return B_NOT_A_DIRECTORY;
	real->assign(buffer);
	return B_OK;
}

} // namespace

status_t
normalize_path(const char* path, std::string* normalized)
{
	std::string absolute;
	status_t status = make_absolute(path, &absolute);
	if (status != B_OK)
		return status;

	std::string folder, leaf;
	split_path(absolute, &folder, &leaf);
	// These leaves name no entry that could be kept as it stands, so the whole path is resolved
	// and must be an existing folder.
	if (leaf.empty() || leaf == "." || leaf == "..")
		return real_folder(absolute, normalized);

	std::string realFolder;
	status = real_folder(folder, &realFolder);
	if (status != B_OK)
		return status;
	if (realFolder != "/")
		realFolder.push_back('/');
	*normalized = realFolder + leaf;
	return B_OK;
}

bool
is_leaf_name(const char* name)
{
	return name != NULL && name[0] != '\0' && strchr(name, '/') == NULL
		&& strcmp(name, "..") != 0;
}

status_t
user_home_folder(std::string* path)
{
	const char* home = getenv("HOME");
	if (home != NULL && home[0] == '/') {
		path->assign(home);
		return B_OK;
	}
	struct passwd* entry = getpwuid(getuid());
	if (entry == NULL || entry->pw_dir == NULL || entry->pw_dir[0] != '/')
		return B_ENTRY_NOT_FOUND;
	path->assign(entry->pw_dir);
	return B_OK;
}

status_t
user_base_folder(const char* variable, const char* fallback, std::string* path)
{
	const char* value = getenv(variable);
	if (value != NULL && value[0] == '/') {
		path->assign(value);
		return B_OK;
	}
	status_t status = user_home_folder(path);
	// The fallback brings its own leading slash: "/home/u" and "/.local/share" are simply joined.
	if (status == B_OK)
		path->append(fallback);
	return status;
}

namespace {

// The temporary files of a replacement are hidden beside the file and carry
// its name, so that the leftovers of one cut short (a kill, a crash) can be
// told from the user's own files and removed.
void
replacement_names(const std::string& path, std::string* folder,
	std::string* namePrefix)
{
	// "/a/b" gives folder "/a/" and prefix ".b.new-"; a bare "b" gives "./" and the same prefix.
	// The folder keeps its slash so that names can be appended directly.
	size_t slash = path.rfind('/');
	*folder = slash == std::string::npos ? std::string("./")
										 : path.substr(0, slash + 1);
	*namePrefix = "."
		+ (slash == std::string::npos ? path : path.substr(slash + 1))
		+ ".new-";
}

status_t
write_all(int fd, const void* data, size_t length)
{
	const uint8* bytes = (const uint8*)data;
	size_t done = 0;
	while (done < length) {
		ssize_t count = write(fd, bytes + done, length - done);
		if (count < 0 && errno == EINTR)
			continue;
		// A write that takes nothing sets no errno and could repeat forever, so it counts as EIO.
		if (count <= 0)
			return status_from_errno(count < 0 ? errno : EIO);
		done += count;
	}
	// On disk before it takes the name, so that a crash leaves the old
	// content or the new, never an empty file.
	return fsync(fd) == 0 ? B_OK : status_from_errno();
}

// Gives the unnamed file fd (O_TMPFILE) a temporary name under prefix.
status_t
link_unnamed(int fd, const std::string& prefix, std::string* name)
{
	// Shared by all threads, so that two replacements in one process do not try the same name; the
	// process id in the name separates processes.
	static std::atomic<uint32> sCounter{0};
	std::string source = proc_path_for_fd(fd);
	for (int attempt = 0; attempt < 100; attempt++) {
		*name = prefix + std::to_string(getpid()) + "-"
			+ std::to_string(sCounter++);
		// The source is a link in /proc. Without AT_SYMLINK_FOLLOW the call would try to link that
		// link instead of the file behind it.
		if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, name->c_str(),
				AT_SYMLINK_FOLLOW)
			== 0)
			return B_OK;
		// A taken name, perhaps a leftover of an earlier process with this id, only moves on to
		// the next number; other errors end the attempts.
		if (errno != EEXIST)
			return status_from_errno();
	}
	return B_FILE_EXISTS;
}

} // namespace

status_t
replace_file(const std::string& path, const void* data, size_t length,
	mode_t mode)
{
	CheckScope::Change change;
	std::string folder;
	std::string namePrefix;
	replacement_names(path, &folder, &namePrefix);
	std::string prefix = folder + namePrefix;

	// Written unnamed where the file system allows it, so that a save cut
	// short leaves nothing behind; named only once complete.
	bool unnamed = true;
	FileDescriptor file(
		open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
	std::string temporary;
	// Any failure to open an unnamed file leads here. If the cause was the folder itself, mkostemp
	// fails too and its error is returned.
	if (!file.IsValid()) {
		unnamed = false;
		temporary = prefix + "XXXXXX";
		file.Reset(mkostemp(temporary.data(), O_CLOEXEC));
		if (!file.IsValid())
			return status_from_errno();
	}
	// The mode is set on the descriptor before any data is written, and before an unnamed file
	// gets a name, so the file never appears at path with other permissions.
	status_t status = fchmod(file.Get(), mode) == 0
		? write_all(file.Get(), data, length)
		: status_from_errno();
	if (status == B_OK && unnamed)
		status = link_unnamed(file.Get(), prefix, &temporary);
	// An unnamed file vanishes when its descriptor closes; one from mkostemp has a name and must
	// be unlinked.
	if (status != B_OK) {
		if (!unnamed)
			unlink(temporary.c_str());
		return status;
	}
	// Closed before the rename, because close can still report a failed write, and then the old
	// file must stay.
	if (close(file.Release()) != 0
		|| rename(temporary.c_str(), path.c_str()) != 0) {
		status = status_from_errno();
		unlink(temporary.c_str());
		return status;
	}
	// The new name on disk too.
	FileDescriptor directory(
		open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	// The rename has taken effect by now, so a failure to sync the folder is not reported.
	if (directory.IsValid())
		fsync(directory.Get());
	return B_OK;
}

status_t
remove_replacement_leftovers(const std::string& path)
{
	std::string folder;
	std::string namePrefix;
	replacement_names(path, &folder, &namePrefix);
	FolderStream directory = open_folder_stream(folder);
	if (!directory)
		return status_from_errno();
	status_t status = B_OK;
	while (struct dirent* entry = readdir(directory.get())) {
		// Only the prefix is compared, since the endings differ: process id and counter from
		// link_unnamed, random characters from mkostemp.
		if (strncmp(entry->d_name, namePrefix.c_str(), namePrefix.size()) != 0)
			continue;
		// A file already gone is what was wanted. Other failures do not stop the loop, and the
		// last one is returned.
		if (unlinkat(dirfd(directory.get()), entry->d_name, 0) != 0
			&& errno != ENOENT)
			status = status_from_errno();
	}
	return status;
}

status_t
make_private_folders(const std::string& path)
{
	CheckScope::Change change;
	// For "/a/b/c" the parts are "/a", "/a/b" and "/a/b/c". In the last round find gives npos, so
	// substr takes the whole path and the loop ends.
	for (size_t slash = 1; slash != std::string::npos;) {
		slash = path.find('/', slash + 1);
		std::string part = path.substr(0, slash);
		if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
			return status_from_errno();
	}
	// EEXIST above says only that something has the name, which may be a file, so the end of the
	// path is checked here.
	struct stat st;
	if (stat(path.c_str(), &st) != 0)
		return status_from_errno();
	return S_ISDIR(st.st_mode) ? B_OK : B_NOT_A_DIRECTORY;
}

FolderStream
open_folder_stream(int folderFd)
{
	// Opening "." anew gives a read position of its own, where a dup would share the caller's, and
	// a readable descriptor even when folderFd is O_PATH.
	FileDescriptor folder(
		openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
	if (!folder.IsValid())
		return FolderStream();
	FolderStream stream(fdopendir(folder.Get()));
	if (stream) {
		folder.Release(); // the stream owns it now
		return stream;
	}
	// Closing the descriptor may change errno, which the caller is to find as fdopendir left it.
	int error = errno;
	folder.Reset();
	errno = error;
	return stream;
}

FolderStream
open_folder_stream(const std::string& path)
{
	return FolderStream(opendir(path.c_str()));
}

bool
is_dot_or_dot_dot(const char* name)
{
	return strcmp(name, ".") == 0 || strcmp(name, "..") == 0;
}

status_t
open_folder_path(const char* path, FileDescriptor* folder)
{
	// O_PATH needs no read permission on the folder itself. The result goes through a local, so
	// *folder is untouched on failure.
	FileDescriptor opened(open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
	if (!opened.IsValid())
		return status_from_errno();
	*folder = std::move(opened);
	return B_OK;
}


namespace {

// What stands at a path instead of a regular file, in words for a message.
std::string
kind_of_node(mode_t mode)
{
	if (S_ISDIR(mode))
		return "is a folder";
	if (S_ISFIFO(mode))
		return "is a named pipe";
	if (S_ISSOCK(mode))
		return "is a socket";
	if (S_ISCHR(mode) || S_ISBLK(mode))
		return "is a device";
	return "is no regular file";
}

std::string
size_in_words(size_t size)
{
	// Divides rounding down: 16777216 gives "16 MB", 1536 gives "1 KB".
	if (size >= 1024 * 1024)
		return std::to_string(size / (1024 * 1024)) + " MB";
	if (size >= 1024)
		return std::to_string(size / 1024) + " KB";
	return std::to_string(size) + " bytes";
}

status_t
refuse(std::string* why, const std::string& words, status_t status)
{
	if (why != NULL)
		*why = words;
	return status;
}

} // namespace


status_t
read_regular_file(const std::string& path, size_t maxSize, std::string* content,
	bool followLink, std::string* why)
{
	content->clear();
	FileDescriptor file(open(path.c_str(),
		O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC
			| (followLink ? 0 : O_NOFOLLOW)));
	if (!file.IsValid()) {
		int error = errno;
		// O_NOFOLLOW meets a link.
		if (error == ELOOP && !followLink)
			return refuse(why, "is a link", B_BAD_DATA);
		return refuse(why, strerror(error), status_from_errno(error));
	}
	struct stat st;
	// Asks the open descriptor, not the path, so that the checks hold for the very file that is
	// read even if the name is replaced meanwhile.
	if (fstat(file.Get(), &st) != 0)
		return refuse(why, strerror(errno), status_from_errno());
	if (!S_ISREG(st.st_mode))
		return refuse(why, kind_of_node(st.st_mode), B_BAD_DATA);
	std::string tooLarge = "is larger than " + size_in_words(maxSize);
	if ((size_t)st.st_size > maxSize)
		return refuse(why, tooLarge, B_BAD_DATA);
	// One byte more than it had, to see that it did not grow past the bound.
	content->resize((size_t)st.st_size + 1);
	// read_up_to returns only a count, so errno is cleared to tell a failed read from a file that
	// became shorter, whose remaining bytes are accepted.
	errno = 0;
	size_t done = read_up_to(file.Get(), content->data(), content->size());
	int error = errno;
	// With maxSize 10 and a file of 10 bytes, the buffer has 11; an eleventh byte read shows that
	// the file grew past the bound.
	if (done > maxSize) {
		content->clear();
		return refuse(why, tooLarge, B_BAD_DATA);
	}
	if (done < (size_t)st.st_size && error != 0) {
		content->clear();
		return refuse(why, strerror(error), status_from_errno(error));
	}
	content->resize(done);
	return B_OK;
}


status_t
keep_file_aside(const std::string& path, const char* suffix, std::string* kept)
{
	// With suffix ".old" the names tried are "x.old", "x.old-2" and so on to "x.old-100", then
	// B_FILE_EXISTS.
	for (int attempt = 1; attempt <= 100; attempt++) {
		std::string name = path + suffix;
		if (attempt > 1)
			name += "-" + std::to_string(attempt);
		int result = renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(),
			RENAME_NOREPLACE);
		if (result != 0 && errno == EINVAL) {
			// A file system that cannot promise it: looked at first.
			struct stat st;
			// EEXIST is set by hand so that a taken name goes on to the next attempt below, as it
			// does after renameat2.
			if (lstat(name.c_str(), &st) == 0)
				errno = EEXIST;
			else
				result = rename(path.c_str(), name.c_str());
		}
		if (result == 0) {
			*kept = name;
			return B_OK;
		}
		if (errno != EEXIST)
			return status_from_errno();
	}
	return B_FILE_EXISTS;
}


bool
is_folder(const std::string& path)
{
	struct stat st;
	// Any failure of stat, a missing entry or a denied one alike, gives false.
	return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}


bool
is_regular_file(const std::string& path)
{
	struct stat st;
	return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}


bool
read_key_file(const std::string& path, size_t maxSize, size_t maxLines,
	const KeyFileReader& take)
{
	std::string content;
	if (read_regular_file(path, maxSize, &content) != B_OK)
		return false;
	std::istringstream file(content);
	std::string line;
	std::string group;
	size_t lines = 0;
	while (std::getline(file, line) && ++lines < maxLines) {
		line = trim_text(line);
		if (line.empty() || line[0] == '#' || line[0] == ';')
			continue;
		if (line[0] == '[') {
			// A header without its closing bracket resets the group to the empty name, so its keys
			// are not counted to the group before.
			size_t close = line.find(']');
			group = close == std::string::npos ? std::string()
											   : line.substr(1, close - 1);
			continue;
		}
		// The first "=" divides, so "a=b=c" gives key "a" and value "b=c". A line without one is
		// passed over.
		size_t equals = line.find('=');
		if (equals != std::string::npos) {
			take(group, trim_text(line.substr(0, equals)),
				trim_text(line.substr(equals + 1)));
		}
	}
	return true;
}


std::string
trim_text(const std::string& text)
{
	// For " a b \r", first is 1 and last is 3, giving "a b"; the inner space stays.
	size_t first = text.find_first_not_of(" \t\r");
	if (first == std::string::npos)
		return std::string();
	size_t last = text.find_last_not_of(" \t\r");
	return text.substr(first, last - first + 1);
}


std::string
lower_text(std::string text)
{
	for (char& c : text) {
		// Compared by hand to be independent of the locale; bytes of UTF-8 characters beyond ASCII
		// pass unchanged.
		if (c >= 'A' && c <= 'Z')
			c = c - 'A' + 'a';
	}
	return text;
}


std::vector<std::string>
split_text(const std::string& text, char separator)
{
	std::vector<std::string> parts;
	size_t start = 0;
	// start may equal the size, after a separator at the end or for an empty text; substr then
	// gives an empty part, which is dropped. "a;;b;" gives "a" and "b".
	while (start <= text.size()) {
		size_t end = text.find(separator, start);
		if (end == std::string::npos)
			end = text.size();
		std::string part = trim_text(text.substr(start, end - start));
		if (!part.empty())
			parts.push_back(part);
		start = end + 1;
	}
	return parts;
}

} // namespace BPrivate
