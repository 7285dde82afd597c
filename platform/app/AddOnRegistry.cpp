/*
 * Records which shared libraries a program has loaded, under its signature, and lets a process
 * read that record back and load libraries. register_app_images lists the images of the running
 * process, drops the platform library and system libraries, and writes the rest to a text file
 * whose place app_images_record_path derives from the signature. get_app_images reads the same
 * file and gives no paths when it was written on another platform library. load_image and
 * loaded_image_id share one locked table, which maps a resolved path to an id.
 */
#include "AddOnRegistry.h"

#include "RunPath.h"
#include "StandardOptions.h"
#include "storage/StorageUtils.h"
#include "support/MutexLocker.h"

#include <StorageDefs.h>

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace BPrivate {

namespace {

// Libraries found here belong to the system, not to an application.
const char* const kSystemFolders[] = {
	"/lib/",
	"/lib32/",
	"/lib64/",
	"/libx32/",
	"/usr/lib/",
	"/usr/lib32/",
	"/usr/lib64/",
	"/usr/libx32/",
	"/usr/local/lib/",
	"/usr/local/lib64/",
};


std::string
real_path(const char* path)
{
	char resolved[PATH_MAX];
	if (realpath(path, resolved) == NULL)
		return std::string();
	return resolved;
}


bool
is_system_library(const std::string& path)
{
	for (const char* folder : kSystemFolders) {
		// The trailing slash of each folder matters: "/library/a.so" does not begin with "/lib/".
		if (path.compare(0, strlen(folder), folder) == 0)
			return true;
	}
	return false;
}


// An installed application keeps its libraries in a folder of its own,
// often below a system folder (/usr/lib/tuckbox), and names it in its run
// path.
bool
is_in_folders(const std::string& path, const std::vector<std::string>& folders)
{
	// Only the direct parent counts: "/usr/lib/tuckbox/a.so" gives "/usr/lib/tuckbox", while a
	// library one folder deeper does not match it.
	std::string folder = path.substr(0, path.rfind('/'));
	for (const std::string& candidate : folders) {
		if (folder == candidate)
			return true;
	}
	return false;
}


std::string
platform_library_path()
{
	Dl_info info;
	// The address of a function of this library leads dladdr to the file that holds it.
	if (dladdr((void*)&register_app_images, &info) == 0
		|| info.dli_fname == NULL)
		return std::string();
	return real_path(info.dli_fname);
}


std::string
escaped_signature(const char* signature)
{
	std::string out;
	for (size_t i = 0; signature[i] != '\0'; i++) {
		unsigned char c = (unsigned char)signature[i];
		// A slash is escaped so that the signature stays a single file name, a leading dot so that
		// it cannot become "." or "..", and "%" itself so that two signatures never share a name:
		// "application/x-a" becomes "application%2Fx-a".
		bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
			|| (c >= '0' && c <= '9') || c == '_' || c == '-'
			|| (c == '.' && i > 0);
		if (plain) {
			out += (char)c;
		} else {
			char escaped[4];
			snprintf(escaped, sizeof(escaped), "%%%02X", c);
			out += escaped;
		}
	}
	return out;
}


int
collect_image(struct dl_phdr_info* info, size_t, void* data)
{
	// The program itself has no name here; it is no loadable image.
	if (info->dlpi_name == NULL || info->dlpi_name[0] != '/')
		return 0;
	auto* paths = (std::vector<std::string>*)data;
	std::string path = real_path(info->dlpi_name);
	if (!path.empty())
		paths->push_back(path);
	// Zero keeps dl_iterate_phdr going; another value would end the walk.
	return 0;
}


const char* const kPlatformLine = "platform=";


// Once per signature: a shelf asks for each replicant it re-creates.
void
report_other_platform(const char* signature, const std::string& recorded,
	const std::string& ours)
{
	static Mutex lock;
	static std::set<std::string> reported GUARDED_BY(lock);
	MutexLocker guard(lock);
	if (!reported.insert(signature).second)
		return;
	fprintf(stderr,
		"%s: the objects of %s are not loaded: that program ran on the "
		"platform library %s, this one runs on %s; start the program of "
		"the same install as this one to use them here\n",
		program_name().c_str(), signature, recorded.c_str(), ours.c_str());
}


// Images this process knows by id; ids are never reused.
struct ImageTable {
	Mutex lock;
	std::map<std::string, image_id> ids GUARDED_BY(lock);
	image_id next GUARDED_BY(lock) = 1;

	image_id IdFor(const std::string& path)
	{
		MutexLocker guard(lock);
		auto found = ids.find(path);
		if (found != ids.end())
			return found->second;
		image_id id = next++;
		ids[path] = id;
		return id;
	}
};


ImageTable&
images()
{
	static ImageTable table;
	return table;
}

} // namespace


status_t
app_images_record_path(const char* signature, std::string* path)
{
	if (signature == NULL || signature[0] == '\0' || path == NULL)
		return B_BAD_VALUE;
	// The length is checked after escaping, as an escaped byte takes three characters.
	std::string name = escaped_signature(signature);
	if (name.size() >= B_FILE_NAME_LENGTH)
		return B_NAME_TOO_LONG;
	std::string folder;
	if (user_base_folder("XDG_DATA_HOME", "/.local/share", &folder) != B_OK)
		return B_ENTRY_NOT_FOUND;
	*path = folder + "/tuckbox/add-ons/" + name;
	return B_OK;
}


status_t
register_app_images(const char* signature)
{
	std::string recordPath;
	status_t status = app_images_record_path(signature, &recordPath);
	if (status != B_OK)
		return status;

	std::vector<std::string> loaded;
	dl_iterate_phdr(collect_image, &loaded);
	std::string platform = platform_library_path();
	std::vector<std::string> ownFolders = program_run_path();
	// The platform line comes first, then one absolute path per line; get_app_images parses this
	// form.
	std::string content = kPlatformLine + platform + "\n";
	for (const std::string& path : loaded) {
		// A path with a newline would read back as two lines.
		if (path == platform || path.find('\n') != std::string::npos)
			continue;
		if (is_system_library(path) && !is_in_folders(path, ownFolders))
			continue;
		content += path + "\n";
	}

	status = make_private_folders(recordPath.substr(0, recordPath.rfind('/')));
	if (status != B_OK)
		return status;
	return replace_file(recordPath, content.data(), content.size());
}


status_t
get_app_images(const char* signature, std::vector<std::string>* paths)
{
	if (paths == NULL)
		return B_BAD_VALUE;
	std::string recordPath;
	status_t status = app_images_record_path(signature, &recordPath);
	if (status != B_OK)
		return status;
	// A record names a few dozen libraries at most.
	std::string content;
	if (read_regular_file(recordPath, 1024 * 1024, &content) != B_OK)
		return B_ENTRY_NOT_FOUND;
	std::istringstream file(content);
	// Up to here a failure leaves the caller's list as it was; from here on it holds only what the
	// record gives.
	paths->clear();
	std::string recordedPlatform;
	std::string line;
	while (std::getline(file, line)) {
		if (line.compare(0, strlen(kPlatformLine), kPlatformLine) == 0)
			recordedPlatform = line.substr(strlen(kPlatformLine));
		else if (!line.empty() && line[0] == '/')
			paths->push_back(line);
	}
	std::string platform = platform_library_path();
	// The recorded path is resolved again, since a link in it may lead elsewhere by now. If that
	// file is gone the result is empty and counts as a mismatch; if either side is unknown, the
	// paths are accepted unchecked.
	if (recordedPlatform.empty() || platform.empty()
		|| real_path(recordedPlatform.c_str()) == platform)
		return B_OK;
	paths->clear();
	report_other_platform(signature, recordedPlatform, platform);
	return B_MISMATCHED_VALUES;
}


image_id
load_image(const char* path, void** handle)
{
	if (path == NULL || handle == NULL)
		return B_BAD_VALUE;
	// Never closed: objects made from the image may live as long as the
	// process.
	void* image = dlopen(path, RTLD_NOW | RTLD_GLOBAL);
	if (image == NULL)
		return B_MISSING_LIBRARY;
	*handle = image;
	// Resolving first gives two links to one file the same id; a path that cannot be resolved is
	// its own key.
	std::string real = real_path(path);
	return images().IdFor(real.empty() ? std::string(path) : real);
}


// Uses the same key as load_image, so both give one id for a path, whichever is called first; a
// path not seen before gets a new id.
image_id
loaded_image_id(const char* path)
{
	if (path == NULL)
		return B_BAD_VALUE;
	std::string real = real_path(path);
	return images().IdFor(real.empty() ? std::string(path) : real);
}

} // namespace BPrivate
