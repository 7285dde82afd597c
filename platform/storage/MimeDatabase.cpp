/*
 * Finds the icon and the preferred application of a MIME type, from the platform's own store and
 * from the desktop's shared MIME data, icon theme, mimeapps.list files and GIO. GetIcon(),
 * GetScaledIconRGBA() and GetPreferredApp() ask the store first, through read_store_record(),
 * which also validates the process-wide Cache; that call must therefore come before they look at
 * the cached desktop answers. Misses are cached as well as hits. The setters write to the store
 * and leave the cache alone, relying on the store's generation to show the change.
 */
#include "storage/MimeDatabase.h"

#include "storage/BuiltInIcons.h"
#include "storage/DesktopSettings.h"
#include "storage/MimeAppsList.h"
#include "storage/MimeIconImage.h"
#include "storage/MimeIconTheme.h"
#include "storage/MimeStore.h"
#include "storage/StorageUtils.h"
#include "support/MutexLocker.h"

#include <MimeType.h>
#include <StorageDefs.h>

#include <gio/gio.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>

namespace BPrivate {
namespace MimeDatabase {

namespace {

// SignatureForDesktopId() puts this in front and DesktopIdForSignature() takes it off again. With
// another prefix, signatures already saved in preferred_app records would no longer lead back to a
// desktop id.
const char* const kDesktopSignaturePrefix = "application/x-vnd.desktop-";

// A type as given by a caller, who may give none, in lower case.
std::string
lower_type(const char* type)
{
	return lower_text(type != NULL ? type : "");
}

const char*
record_for_size(int32 size)
{
	// The store has icon records for these two sizes; callers turn the NULL for other sizes into
	// B_BAD_VALUE.
	switch (size) {
		case 16:
			return "mini_icon";
		case 32:
			return "large_icon";
		default:
			return NULL;
	}
}

// The shared MIME database's icon files: "type:icon-name" lines, and
// "alias canonical" and "type parent" lines. The first folder that names a
// type's icon or alias wins; parents add up.
class SharedMimeInfo {
public:
	SharedMimeInfo();

	std::string Unalias(const std::string& type) const;
	std::string Icon(const std::string& type) const;
	std::string GenericIcon(const std::string& type) const;
	// The type, then every type it is a subclass of, nearest first.
	std::vector<std::string> WithParents(const std::string& type) const;

private:
	// Every pair into all when given, else the first of each key into pairs.
	static void _ReadPairs(const std::string& path, char separator,
		std::unordered_map<std::string, std::string>* pairs,
		std::unordered_multimap<std::string, std::string>* all = NULL);

	std::unordered_map<std::string, std::string> fAliases;
	std::unordered_map<std::string, std::string> fIcons;
	std::unordered_map<std::string, std::string> fGenericIcons;
	// A multimap, since one type may be a subclass of several others.
	std::unordered_multimap<std::string, std::string> fParents;
};


SharedMimeInfo::SharedMimeInfo()
{
	std::vector<std::string> folders;
	for (const std::string& base : DesktopSettings::BaseFolders("XDG_DATA_HOME",
			 "/.local/share", "XDG_DATA_DIRS", "/usr/local/share:/usr/share"))
		folders.push_back(base + "/mime");
	// The order matters: emplace() keeps the value already there, so an earlier folder's alias or
	// icon hides a later one's.
	for (const std::string& folder : folders) {
		_ReadPairs(folder + "/aliases", ' ', &fAliases);
		_ReadPairs(folder + "/icons", ':', &fIcons);
		_ReadPairs(folder + "/generic-icons", ':', &fGenericIcons);
		// _ReadPairs() leaves this map untouched when it is given fParents; it just fills the
		// parameter.
		std::unordered_map<std::string, std::string> unused;
		_ReadPairs(folder + "/subclasses", ' ', &unused, &fParents);
	}
}


void
SharedMimeInfo::_ReadPairs(const std::string& path, char separator,
	std::unordered_map<std::string, std::string>* pairs,
	std::unordered_multimap<std::string, std::string>* all)
{
	std::string content;
	if (read_regular_file(path, 16 * 1024 * 1024, &content) != B_OK)
		return;
	std::istringstream file(content);
	std::string line;
	size_t lines = 0;
	// The count bounds the work on a huge file: at most 199999 lines are taken.
	while (file && std::getline(file, line) && ++lines < 200000) {
		size_t split = line.find(separator);
		// Both sides must have text. "text/html:text-html" splits at index 9 into "text/html" and
		// "text-html"; a line starting or ending with its sole separator is skipped.
		if (split == std::string::npos || split == 0
			|| split + 1 >= line.size())
			continue;
		std::string key = lower_text(line.substr(0, split));
		std::string value = line.substr(split + 1);
		if (!value.empty() && value.back() == '\r')
			value.pop_back();
		// Parents are types and are looked up again as keys, so they are lowered here. Icon names
		// keep their case, as they go on to name theme files; aliases are lowered in Unalias().
		if (all != NULL)
			all->emplace(key, lower_text(value));
		else
			pairs->emplace(key, value);
	}
}


std::string
SharedMimeInfo::Unalias(const std::string& type) const
{
	// One step only: the canonical name found is not looked up as an alias again.
	auto found = fAliases.find(type);
	return found != fAliases.end() ? lower_text(found->second) : type;
}


std::string
SharedMimeInfo::Icon(const std::string& type) const
{
	auto found = fIcons.find(type);
	return found != fIcons.end() ? found->second : std::string();
}


std::vector<std::string>
SharedMimeInfo::WithParents(const std::string& type) const
{
	std::vector<std::string> types = {Unalias(type)};
	// Breadth first, each type once; the database's chains are short.
	for (size_t i = 0; i < types.size() && types.size() < 64; i++) {
		// types grows while it is walked, so it is addressed by index; an iterator would break
		// when push_back() reallocates. The limit is tested before each type is expanded, not per
		// parent: at 63 types, one with three new parents still brings the list to 66.
		auto range = fParents.equal_range(types[i]);
		for (auto it = range.first; it != range.second; ++it) {
			// Compared under its canonical name, so that a parent listed under an alias is not
			// added twice; the check also ends cycles.
			std::string parent = Unalias(it->second);
			bool known = false;
			for (const std::string& type : types)
				known = known || type == parent;
			if (!known)
				types.push_back(parent);
		}
	}
	return types;
}


std::string
SharedMimeInfo::GenericIcon(const std::string& type) const
{
	auto found = fGenericIcons.find(type);
	return found != fGenericIcons.end() ? found->second : std::string();
}


// Read once, and again when the environment names other folders.
std::shared_ptr<const SharedMimeInfo>
shared_info()
{
	static Mutex sLock;
	static std::shared_ptr<const SharedMimeInfo> sInfo GUARDED_BY(sLock);
	static std::string sKey GUARDED_BY(sLock);
	std::string key = desktop_environment_key();
	MutexLocker lock(sLock);
	// Loaded under the lock, so that threads arriving together read the files once. Callers share
	// ownership, and one still using the old data keeps it alive when another thread replaces it.
	if (sInfo == NULL || key != sKey) {
		sInfo = std::make_shared<SharedMimeInfo>();
		sKey = key;
	}
	return sInfo;
}


// The in-memory copy of what lookups found.
class Cache {
public:
	// Drops the store's part when the store changed since the last call,
	// the desktop's icons or applications when what they come from may
	// have changed (DesktopSettings), and both when the environment names
	// other folders.
	void Validate(const std::string& root, const std::string& generation,
		const std::string& environment);

	// The outer optional tells whether the key was looked up at all, the inner one whether
	// something was found. An empty inner value is a remembered miss and spares the search.
	std::optional<std::optional<std::vector<uint8>>> StoreRecord(
		const std::string& key);
	// Kept only while the store is still at the generation the record was
	// read under: a lookup that raced a change must not bring back the old
	// record after another lookup saw the new one.
	void SetStoreRecord(const std::string& key,
		const std::optional<std::vector<uint8>>& data, const std::string& root,
		const std::string& generation);

	std::optional<std::optional<std::vector<uint8>>> DesktopIcon(
		const std::string& key);
	void SetDesktopIcon(const std::string& key,
		const std::optional<std::vector<uint8>>& pixels);

	std::optional<std::optional<std::string>> DesktopApp(
		const std::string& type);
	void SetDesktopApp(const std::string& type,
		const std::optional<std::string>& signature);

private:
	Mutex fLock;
	std::string fRoot GUARDED_BY(fLock);
	std::string fGeneration GUARDED_BY(fLock);
	std::string fEnvironment GUARDED_BY(fLock);
	uint32 fIconGeneration GUARDED_BY(fLock) = 0;
	uint32 fApplicationGeneration GUARDED_BY(fLock) = 0;
	// Keyed by type, newline and record name, as in "text/plain\nmini_icon".
	std::unordered_map<std::string, std::optional<std::vector<uint8>>>
		fStore GUARDED_BY(fLock);
	// Holds two pixel formats side by side: icon pixels under "type\nmini_icon" or
	// "type\nlarge_icon", and RGBA under keys such as "type\nrgba 48". The differing keys keep
	// them apart.
	std::unordered_map<std::string, std::optional<std::vector<uint8>>>
		fIcons GUARDED_BY(fLock);
	std::unordered_map<std::string, std::optional<std::string>>
		fApps GUARDED_BY(fLock);
};


void
Cache::Validate(const std::string& root, const std::string& generation,
	const std::string& environment)
{
	uint32 iconGeneration;
	uint32 applicationGeneration;
	// Asked before fLock is taken, so that other cache users do not wait for it. The numbers are
	// compared for inequality below, so a thread arriving late with older ones merely causes
	// another clearing.
	DesktopSettings::GetGenerations(&iconGeneration, &applicationGeneration);
	MutexLocker lock(fLock);
	if (environment != fEnvironment) {
		fEnvironment = environment;
		fIcons.clear();
		fApps.clear();
	}
	if (iconGeneration != fIconGeneration) {
		fIconGeneration = iconGeneration;
		fIcons.clear();
	}
	if (applicationGeneration != fApplicationGeneration) {
		fApplicationGeneration = applicationGeneration;
		fApps.clear();
	}
	// Comes after the desktop checks, since this return would otherwise skip them whenever the
	// store is unchanged.
	if (root == fRoot && generation == fGeneration)
		return;
	fRoot = root;
	fGeneration = generation;
	fStore.clear();
}


// What memo holds for key; nothing when it holds nothing.
template <typename Value>
std::optional<Value>
find_memo(const std::unordered_map<std::string, Value>& memo,
	const std::string& key)
{
	auto found = memo.find(key);
	if (found == memo.end())
		return std::nullopt;
	// A copy, which stays valid after the caller drops the lock and another thread clears the map.
	return found->second;
}


std::optional<std::optional<std::vector<uint8>>>
Cache::StoreRecord(const std::string& key)
{
	MutexLocker lock(fLock);
	return find_memo(fStore, key);
}


void
Cache::SetStoreRecord(const std::string& key,
	const std::optional<std::vector<uint8>>& data, const std::string& root,
	const std::string& generation)
{
	MutexLocker lock(fLock);
	if (root == fRoot && generation == fGeneration)
		fStore[key] = data;
}


std::optional<std::optional<std::vector<uint8>>>
Cache::DesktopIcon(const std::string& key)
{
	MutexLocker lock(fLock);
	return find_memo(fIcons, key);
}


void
Cache::SetDesktopIcon(const std::string& key,
	const std::optional<std::vector<uint8>>& pixels)
{
	MutexLocker lock(fLock);
	fIcons[key] = pixels;
}


std::optional<std::optional<std::string>>
Cache::DesktopApp(const std::string& type)
{
	MutexLocker lock(fLock);
	return find_memo(fApps, type);
}


void
Cache::SetDesktopApp(const std::string& type,
	const std::optional<std::string>& signature)
{
	MutexLocker lock(fLock);
	fApps[type] = signature;
}


Cache&
the_cache()
{
	static Cache sCache;
	return sCache;
}


// A record of the platform's store, through the cache. The root is read
// from the environment each time, so that a changed XDG_DATA_HOME is seen.
std::optional<std::vector<uint8>>
read_store_record(const std::string& type, const char* record)
{
	std::string root = MimeStore::RootPath();
	// Read before the record itself: if the store changes in between, the result is filed under
	// the old generation and goes at the next Validate() that sees the new one.
	std::string generation = MimeStore::WatchedGeneration(root);
	Cache& cache = the_cache();
	cache.Validate(root, generation, desktop_environment_key());

	std::string key = type + "\n" + record;
	auto cached = cache.StoreRecord(key);
	if (cached)
		return *cached;

	std::vector<uint8> data;
	std::optional<std::vector<uint8>> result;
	// A failed read of whatever kind leaves result empty, and that is cached as a miss until the
	// root or generation changes.
	if (MimeStore::ReadRecord(root, type.c_str(), record, &data) == B_OK)
		result = data;
	cache.SetStoreRecord(key, result, root, generation);
	return result;
}


// The theme's icon for the type, else the platform's own for the generic
// types, as RGBA.
status_t
find_icon_rgba(const std::string& type, int32 size, std::vector<uint8>* rgba)
{
	std::vector<std::string> names = IconNames(type.c_str());
	std::string path = names.empty() ? std::string()
									 : find_theme_icon(names, size);
	// A theme file that cannot be read counts like a missing one and falls through to the built-in
	// icon.
	if (!path.empty() && read_icon_rgba(path.c_str(), size, rgba) == B_OK)
		return B_OK;
	if (built_in_icon_rgba(DesktopType(type.c_str()), size, rgba))
		return B_OK;
	return B_ENTRY_NOT_FOUND;
}

std::optional<std::vector<uint8>>
find_desktop_icon(const std::string& type, int32 size)
{
	std::vector<uint8> rgba;
	if (find_icon_rgba(type, size, &rgba) != B_OK)
		return std::nullopt;
	std::vector<uint8> pixels;
	rgba_to_icon(rgba.data(), size, size, size, &pixels);
	return pixels;
}

// The desktop's icon under key: found once, then kept.
status_t
cached_desktop_icon(const std::string& key,
	const std::function<std::optional<std::vector<uint8>>()>& find,
	std::vector<uint8>* pixels)
{
	Cache& cache = the_cache();
	auto cached = cache.DesktopIcon(key);
	if (!cached) {
		// Runs with no cache lock held, so a slow theme search does not hold up other lookups. Two
		// threads that miss at the same time may both search, and the later result stays.
		cached = find();
		cache.SetDesktopIcon(key, *cached);
	}
	if (!*cached)
		return B_ENTRY_NOT_FOUND;
	*pixels = **cached;
	return B_OK;
}


// The user's default from the mimeapps.list files, read at once, for the
// type and the types it is a subclass of; else GIO's answer, which also
// knows the applications that merely can open the type.
std::optional<std::string>
find_desktop_app(const std::string& type)
{
	std::string desktopType = DesktopType(type.c_str());
	std::string id;
	// The types come nearest first, so a default set for the type itself wins over one set for a
	// parent.
	if (find_default_application(shared_info()->WithParents(desktopType),
			&id)) {
		std::string signature = SignatureForDesktopId(id.c_str());
		// An id that yields no valid signature is passed over, and GIO is asked instead.
		if (!signature.empty())
			return signature;
	}
	GAppInfo* info = g_app_info_get_default_for_type(desktopType.c_str(),
		FALSE);
	if (info == NULL)
		return std::nullopt;
	const char* appId = g_app_info_get_id(info);
	// The id string belongs to info, so the signature is built before the reference is released.
	// An application without an id is treated as none.
	std::string signature = appId != NULL ? SignatureForDesktopId(appId)
										  : std::string();
	g_object_unref(info);
	if (signature.empty())
		return std::nullopt;
	return signature;
}

} // namespace


// Translates the platform's directory, symlink and application types into the names the shared
// MIME database uses; other types just come back in lower case, and NULL as an empty string.
// Aliases are not resolved here, so callers that need the canonical name follow up with Unalias().
std::string
DesktopType(const char* type)
{
	std::string lower = lower_type(type);
	if (lower == lower_type(B_DIRECTORY_MIME_TYPE))
		return "inode/directory";
	if (lower == lower_type(B_SYMLINK_MIME_TYPE))
		return "inode/symlink";
	if (lower == lower_type(B_APP_MIME_TYPE))
		return "application/x-executable";
	return lower;
}


std::vector<std::string>
IconNames(const char* type)
{
	std::vector<std::string> names;
	// Keeps the first occurrence of each name: the list is in order of preference, and the generic
	// icon often equals the media type's fallback.
	auto add = [&names](const std::string& name) {
		if (name.empty())
			return;
		for (const std::string& known : names) {
			if (known == name)
				return;
		}
		names.push_back(name);
	};

	std::shared_ptr<const SharedMimeInfo> info = shared_info();
	std::string desktopType = info->Unalias(DesktopType(type));
	size_t slash = desktopType.find('/');
	// A bare media type such as "image" has just one candidate, "image-x-generic".
	if (slash == std::string::npos) {
		add(desktopType + "-x-generic");
		return names;
	}
	std::string media = desktopType.substr(0, slash);
	std::string specific = info->Icon(desktopType);
	// Without a listed icon the name is derived from the type: "text/x-csrc" gives "text-x-csrc",
	// and the last fallback below becomes "text-x-generic".
	if (specific.empty()) {
		specific = desktopType;
		specific[slash] = '-';
	}
	add(specific);
	add(info->GenericIcon(desktopType));
	add(media + "-x-generic");
	return names;
}


status_t
GetIcon(const char* type, int32 size, std::vector<uint8>* pixels)
{
	const char* record = record_for_size(size);
	if (type == NULL || record == NULL || pixels == NULL)
		return B_BAD_VALUE;
	std::string lower = lower_type(type);

	auto stored = read_store_record(lower, record);
	// One byte per pixel, so 256 bytes for size 16 and 1024 for size 32. A record of another
	// length is ignored and the desktop's icon is used.
	if (stored && stored->size() == (size_t)size * size) {
		*pixels = *stored;
		return B_OK;
	}

	return cached_desktop_icon(
		lower + "\n" + record, [&] { return find_desktop_icon(lower, size); },
		pixels);
}


status_t
GetIconRGBA(const char* type, int32 size, std::vector<uint8>* rgba)
{
	if (type == NULL || rgba == NULL || size <= 0 || size > 1024)
		return B_BAD_VALUE;
	// Goes straight to the theme and the built-in icons: neither the store nor the cache is
	// consulted, so each call searches and decodes again.
	return find_icon_rgba(lower_type(type), size, rgba);
}


// baseSize, 16 or 32, picks the store record to check, while size is that of the RGBA image
// returned. A stored icon takes precedence over the desktop's but exists only at its base size, so
// B_ENTRY_NOT_FOUND then also means that the icon is to be had from GetIcon().
status_t
GetScaledIconRGBA(const char* type, int32 baseSize, int32 size,
	std::vector<uint8>* rgba)
{
	const char* record = record_for_size(baseSize);
	if (type == NULL || record == NULL || rgba == NULL || size <= 0
		|| size > 1024)
		return B_BAD_VALUE;
	std::string lower = lower_type(type);
	auto stored = read_store_record(lower, record);
	if (stored && stored->size() == (size_t)baseSize * baseSize)
		return B_ENTRY_NOT_FOUND;

	// baseSize is left out of the key because the image found does not depend on it.
	return cached_desktop_icon(
		lower + "\nrgba " + std::to_string(size),
		[&]() -> std::optional<std::vector<uint8>> {
			std::vector<uint8> found;
			if (find_icon_rgba(lower, size, &found) != B_OK)
				return std::nullopt;
			return found;
		},
		rgba);
}


status_t
GetNamedIconRGBA(const char* name, int32 size, std::vector<uint8>* rgba)
{
	if (name == NULL || rgba == NULL || size <= 0 || size > 1024)
		return B_BAD_VALUE;
	// Takes the name as it stands, with no type mapping and no built-in icon to fall back on.
	std::string path = find_theme_icon({name}, size);
	if (path.empty())
		return B_ENTRY_NOT_FOUND;
	return read_icon_rgba(path.c_str(), size, rgba);
}


status_t
SetIcon(const char* type, int32 size, const std::vector<uint8>* pixels)
{
	const char* record = record_for_size(size);
	if (type == NULL || record == NULL)
		return B_BAD_VALUE;
	// Holds to the length GetIcon() expects, as it would ignore a record of another size. NULL
	// pixels skip the check and are handed on to WriteRecord().
	if (pixels != NULL && pixels->size() != (size_t)size * size)
		return B_BAD_VALUE;
	return MimeStore::WriteRecord(MimeStore::RootPath(),
		lower_type(type).c_str(), record, pixels);
}


status_t
GetPreferredApp(const char* type, std::string* signature)
{
	if (type == NULL || signature == NULL)
		return B_BAD_VALUE;
	std::string lower = lower_type(type);

	auto stored = read_store_record(lower, "preferred_app");
	if (stored && !stored->empty()) {
		std::string text(stored->begin(), stored->end());
		// A stored text that is no valid type does not end the lookup; the desktop's answer is
		// used as if nothing were stored.
		if (BMimeType::IsValid(text.c_str())) {
			*signature = text;
			return B_OK;
		}
	}

	Cache& cache = the_cache();
	// Current at this point because read_store_record() has just validated the cache.
	auto cached = cache.DesktopApp(lower);
	if (!cached) {
		cached = find_desktop_app(lower);
		cache.SetDesktopApp(lower, *cached);
	}
	if (!*cached)
		return B_ENTRY_NOT_FOUND;
	*signature = **cached;
	return B_OK;
}


status_t
SetPreferredApp(const char* type, const char* signature)
{
	if (type == NULL)
		return B_BAD_VALUE;
	if (signature == NULL) {
		return MimeStore::WriteRecord(MimeStore::RootPath(),
			lower_type(type).c_str(), "preferred_app", NULL);
	}
	if (!BMimeType::IsValid(signature))
		return B_BAD_VALUE;
	// Stored without the terminating zero, as GetPreferredApp() makes its string from all bytes of
	// the record.
	std::vector<uint8> data(signature, signature + strlen(signature));
	return MimeStore::WriteRecord(MimeStore::RootPath(),
		lower_type(type).c_str(), "preferred_app", &data);
}


std::string
SignatureForDesktopId(const char* desktopId)
{
	std::string id(desktopId != NULL ? desktopId : "");
	const std::string suffix = ".desktop";
	// "editor.desktop" has 14 characters and loses the last 8, giving
	// "application/x-vnd.desktop-editor". An id without the suffix is used whole, and a bare
	// ".desktop" is not cut to nothing.
	if (id.size() > suffix.size()
		&& id.compare(id.size() - suffix.size(), suffix.size(), suffix) == 0)
		id.resize(id.size() - suffix.size());
	if (id.empty())
		return std::string();
	std::string signature = kDesktopSignaturePrefix + id;
	// The id may hold characters a MIME type does not allow; the empty result tells callers that
	// there is no usable signature.
	if (!BMimeType::IsValid(signature.c_str()))
		return std::string();
	return signature;
}


bool
DesktopIdForSignature(const char* signature, std::string* desktopId)
{
	if (signature == NULL)
		return false;
	size_t prefixLength = strlen(kDesktopSignaturePrefix);
	// The prefix matches in any case, as MIME types do, but the id after it keeps its case because
	// it names a file.
	if (strncasecmp(signature, kDesktopSignaturePrefix, prefixLength) != 0)
		return false;
	std::string id = signature + prefixLength;
	// A slash would turn the id into a path with folders. On refusal *desktopId is left as it was;
	// "application/x-vnd.desktop-editor" passes and gives "editor.desktop".
	if (id.empty() || id.find('/') != std::string::npos)
		return false;
	*desktopId = id + ".desktop";
	return true;
}

} // namespace MimeDatabase
} // namespace BPrivate
