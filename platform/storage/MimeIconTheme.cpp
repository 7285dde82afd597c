/*
 * Resolves icon names to PNG or SVG paths by building an ordered chain of themes once and
 * searching it on each request. The entry point compares a key, made of the environment and the
 * chosen themes, with that of the cached set and builds a new set when they differ. Building
 * parses each theme's index into directories tagged with sizes and follows its parents. Searching
 * ranks those directories by fit and consults folder listings filled on first use. One lock covers
 * both steps, because a search also writes to the listing cache.
 */
#include "storage/MimeIconTheme.h"

#include "storage/DesktopSettings.h"
#include "storage/StorageUtils.h"
#include "storage/EnvironmentWatch.h"
#include "support/MutexLocker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace BPrivate {

namespace {

const int kMaxInheritDepth = 16;

enum DirectoryType {
	kFixed,
	kScalable,
	kThreshold
};

// Separate bits, so that one listing entry can record both kinds for a name (1 | 2 = 3).
enum FileKind {
	kPng = 1,
	kSvg = 2
};

// Which fields count depends on type: kFixed looks at size alone, kScalable at minSize and
// maxSize, kThreshold at size and threshold.
struct ThemeDirectory {
	std::string name;
	int32 size = 0;
	int32 scale = 1;
	int32 minSize = 0;
	int32 maxSize = 0;
	int32 threshold = 2;
	DirectoryType type = kThreshold;
};

struct Theme {
	std::string name;
	std::vector<std::string> inherits;
	std::vector<ThemeDirectory> directories;
	// The folders of this theme, one per base folder that has it.
	std::vector<std::string> roots;
};

// Leading digits are enough, so "48px" gives 48. Text without a number, a negative value or one
// above 100000 gives the fallback; the upper bound also keeps sums of parsed values well inside
// int32.
int32
to_int(const std::string& text, int32 fallback)
{
	char* end = NULL;
	long value = strtol(text.c_str(), &end, 10);
	if (end == text.c_str() || value < 0 || value > 100000)
		return fallback;
	return (int32)value;
}

// A theme name must stay one folder name.
bool
is_safe_name(const std::string& name)
{
	// Icon names are checked here too, since both kinds of name are joined into paths.
	return !name.empty() && name != "." && name != ".."
		&& name.find('/') == std::string::npos;
}

// The parts of index.theme that lookups need: [Icon Theme] and one section
// per directory.
void
read_index(const std::string& path, Theme* theme)
{
	// All sections are collected before any is used, as a directory's section may stand before or
	// after the header that lists it. A repeated key keeps its last value.
	std::map<std::string, std::map<std::string, std::string>> sections;
	bool read = read_key_file(path, 4 * 1024 * 1024, 100000,
		[&](const std::string& section, const std::string& key,
			const std::string& value) { sections[section][key] = value; });
	if (!read)
		return;

	auto& head = sections["Icon Theme"];
	theme->inherits = split_text(head["Inherits"], ',');
	for (const std::string& name : split_text(head["Directories"], ',')) {
		auto found = sections.find(name);
		if (found == sections.end())
			continue;
		auto& keys = found->second;
		ThemeDirectory directory;
		directory.name = name;
		directory.size = to_int(keys["Size"], 0);
		directory.scale = keys.count("Scale") ? to_int(keys["Scale"], 1) : 1;
		// Without limits of its own a scalable directory covers just its nominal size: Size=48
		// alone gives 48 to 48.
		directory.minSize = keys.count("MinSize") ? to_int(keys["MinSize"], 0)
												  : directory.size;
		directory.maxSize = keys.count("MaxSize") ? to_int(keys["MaxSize"], 0)
												  : directory.size;
		directory.threshold = keys.count("Threshold")
			? to_int(keys["Threshold"], 2)
			: 2;
		const std::string& type = keys["Type"];
		directory.type = type == "Fixed" ? kFixed
			: type == "Scalable"         ? kScalable
										 : kThreshold;
		// A size of 0 stands for a missing or unusable Size. Slashes are allowed, since names such
		// as "48x48/apps" are normal, but ".." could lead out of the theme's folder.
		if (directory.size > 0
			&& directory.name.find("..") == std::string::npos)
			theme->directories.push_back(directory);
	}
}

// Both ends of a range are included: a kThreshold directory of size 48 with threshold 2 serves
// requests from 46 to 50.
bool
matches_size(const ThemeDirectory& directory, int32 size)
{
	if (directory.type == kFixed)
		return directory.size == size;
	if (directory.type == kScalable)
		return directory.minSize <= size && size <= directory.maxSize;
	return directory.size >= size - directory.threshold
		&& directory.size <= size + directory.threshold;
}

// How far a request lies outside what the directory serves, 0 when inside. For 48 with threshold
// 2, a request for 40 gives 48 - 2 - 40 = 6; for a scalable 16 to 64, a request for 72 gives 8.
int32
size_distance(const ThemeDirectory& directory, int32 size)
{
	if (directory.type == kFixed)
		return std::abs(directory.size - size);
	if (directory.type == kScalable) {
		if (size < directory.minSize)
			return directory.minSize - size;
		return size > directory.maxSize ? size - directory.maxSize : 0;
	}
	if (size < directory.size - directory.threshold)
		return directory.size - directory.threshold - size;
	if (size > directory.size + directory.threshold)
		return size - directory.size - directory.threshold;
	return 0;
}

// The chain is fixed once the constructor ends, but Find still adds to fListings, so callers must
// serialise their calls.
class ThemeSet {
public:
	ThemeSet(const std::string& key, const std::vector<std::string>& themes);

	const std::string& Key() const { return fKey; }
	std::string Find(const std::vector<std::string>& names, int32 size);

private:
	void _AddTheme(const std::string& name, int depth);
	// The icons of a folder by name, with the kinds of file each has.
	typedef std::unordered_map<std::string, uint8> Listing;
	const Listing& _Listing(const std::string& folder);
	std::string _FindInTheme(const Theme& theme,
		const std::vector<std::string>& names, int32 size);
	std::string _FindInFolder(const std::string& folder,
		const std::string& name);

	std::string fKey;
	std::vector<std::string> fBases;
	std::vector<std::unique_ptr<Theme>> fChain;
	// Names already taken up, whether or not an installed theme was found for them. The first
	// place a theme is reached decides its position in the chain.
	std::set<std::string> fSeen;
	// Entries stay for the life of the set, including empty ones for folders that could not be
	// opened.
	std::unordered_map<std::string, Listing> fListings;
};


ThemeSet::ThemeSet(const std::string& key,
	const std::vector<std::string>& themes) :
	fKey(key)
{
	// A relative HOME is passed over, as its meaning would change with the working directory.
	const char* home = getenv("HOME");
	if (home != NULL && home[0] == '/')
		fBases.push_back(std::string(home) + "/.icons");
	for (const std::string& base : DesktopSettings::BaseFolders("XDG_DATA_HOME",
			 "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
		fBases.push_back(base + "/icons");

	for (const std::string& name : themes)
		_AddTheme(name, 0);
	_AddTheme("hicolor", kMaxInheritDepth);
}


void
ThemeSet::_AddTheme(const std::string& name, int depth)
{
	if (depth > kMaxInheritDepth + 1 || !is_safe_name(name)
		|| fSeen.count(name) > 0)
		return;
	if (name == "hicolor" && depth <= kMaxInheritDepth)
		return;
	// Marked before the parents are visited, so that a cycle (A inherits B, B inherits A) ends
	// when A comes up again.
	fSeen.insert(name);

	auto theme = std::make_unique<Theme>();
	theme->name = name;
	bool indexRead = false;
	for (const std::string& base : fBases) {
		std::string root = base + "/" + name;
		if (!is_folder(root))
			continue;
		theme->roots.push_back(root);
		// The first readable index in base order describes the theme for all its roots. Later
		// bases still add their folders, so a theme's icons may be spread over several places.
		if (!indexRead && access((root + "/index.theme").c_str(), R_OK) == 0) {
			read_index(root + "/index.theme", theme.get());
			indexRead = true;
		}
	}
	if (!indexRead)
		return;
	// Copied out because the theme is moved into the chain before the parents are walked.
	std::vector<std::string> parents = theme->inherits;
	fChain.push_back(std::move(theme));
	// Depth first: if A inherits B and C, and B inherits D, the order is A, B, D, C.
	for (const std::string& parent : parents)
		_AddTheme(parent, depth + 1);
}


const ThemeSet::Listing&
ThemeSet::_Listing(const std::string& folder)
{
	auto found = fListings.find(folder);
	if (found != fListings.end())
		return found->second;
	// Entered before the folder is opened, so a missing folder is remembered and not tried again.
	// References to unordered_map elements survive later insertions, which lets callers hold the
	// result.
	Listing& names = fListings[folder];
	FolderStream dir = open_folder_stream(folder);
	if (!dir)
		return names;
	while (dirent* entry = readdir(dir.get())) {
		// A name of four bytes or fewer has nothing left once the extension is cut off.
		size_t length = strlen(entry->d_name);
		if (length <= 4)
			continue;
		const char* extension = entry->d_name + length - 4;
		uint8 kind = strcmp(extension, ".png") == 0 ? kPng
			: strcmp(extension, ".svg") == 0        ? kSvg
													: 0;
		// "folder.png" and "folder.svg" share the entry "folder", with both bits set.
		if (kind != 0)
			names[std::string(entry->d_name, length - 4)] |= kind;
	}
	return names;
}


// PNG before SVG, as the icon theme rules order the extensions.
std::string
ThemeSet::_FindInFolder(const std::string& folder, const std::string& name)
{
	const Listing& listing = _Listing(folder);
	auto found = listing.find(name);
	if (found == listing.end())
		return std::string();
	return folder + "/" + name
		+ ((found->second & kPng) != 0 ? ".png" : ".svg");
}


std::string
ThemeSet::_FindInTheme(const Theme& theme,
	const std::vector<std::string>& names, int32 size)
{
	std::vector<const ThemeDirectory*> exact;
	std::vector<const ThemeDirectory*> others;
	for (const ThemeDirectory& directory : theme.directories) {
		// Directories for another scale take no part, not even as a fallback.
		if (directory.scale != 1)
			continue;
		(matches_size(directory, size) ? exact : others).push_back(&directory);
	}
	// The stable sort keeps the index's order among equally distant directories; the exact matches
	// keep that order as well.
	std::stable_sort(others.begin(), others.end(),
		[size](const ThemeDirectory* a, const ThemeDirectory* b) {
			return size_distance(*a, size) < size_distance(*b, size);
		});

	// Names form the outermost loop: the first name at a poor size beats the second name at the
	// exact size.
	for (const std::string& name : names) {
		for (const auto* pass : {&exact, &others}) {
			for (const ThemeDirectory* directory : *pass) {
				for (const std::string& root : theme.roots) {
					std::string path = _FindInFolder(root + "/"
							+ directory->name,
						name);
					if (!path.empty())
						return path;
				}
			}
		}
	}
	return std::string();
}


std::string
ThemeSet::Find(const std::vector<std::string>& names, int32 size)
{
	// One unfit name ends the whole request with no result, before any folder is read.
	for (const std::string& name : names) {
		if (!is_safe_name(name))
			return std::string();
	}
	// Each theme is tried with all the names before the next, so a later name in an earlier theme
	// beats the first name in a later one.
	for (const auto& theme : fChain) {
		std::string path = _FindInTheme(*theme, names, size);
		if (!path.empty())
			return path;
	}
	// This folder carries no size information, so here only the order of the names counts.
	for (const std::string& name : names) {
		std::string path = _FindInFolder("/usr/share/pixmaps", name);
		if (!path.empty())
			return path;
	}
	return std::string();
}


} // namespace


std::string
desktop_environment_key()
{
	static EnvironmentMemo sKey([] {
		return environment_values(
			{"HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS", "TUCKBOX_ICON_THEMES"});
	});
	return sKey.Get();
}


std::string
find_theme_icon(const std::vector<std::string>& names, int32 size)
{
	static Mutex sLock;
	static std::unique_ptr<ThemeSet> sThemes GUARDED_BY(sLock);

	std::vector<std::string> themes = DesktopSettings::IconThemes();
	std::string key = desktop_environment_key();
	// The newline ends each name, so that "a", "b" and "ab" give different keys.
	for (const std::string& theme : themes)
		key += theme + "\n";
	MutexLocker lock(sLock);
	// Replacing the set also drops every cached listing.
	if (sThemes == NULL || sThemes->Key() != key)
		sThemes = std::make_unique<ThemeSet>(key, themes);
	return sThemes->Find(names, size);
}

} // namespace BPrivate
