#include <Archivable.h>

#include <Message.h>

#include "AddOnRegistry.h"
#include "ArchivablePrivate.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

const char* const kClassField = "class";
const char* const kAddOnField = "add_on";


std::string
demangled_name(const std::type_info& type)
{
	int status = 0;
	char* name = abi::__cxa_demangle(type.name(), NULL, NULL, &status);
	if (status != 0 || name == NULL)
		return type.name();
	std::string result = name;
	free(name);
	return result;
}


// The symbol of "static BArchivable* <className>::Instantiate(BMessage*)",
// with className possibly qualified by namespaces ("A::B"). Empty for names
// that are no plain (non-template) class name.
std::string
instantiate_symbol(const char* className)
{
	std::string symbol = "_ZN";
	const char* part = className;
	while (true) {
		const char* end = strstr(part, "::");
		size_t length = end != NULL ? (size_t)(end - part) : strlen(part);
		if (length == 0)
			return std::string();
		for (size_t i = 0; i < length; i++) {
			char c = part[i];
			bool valid = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')
				|| c == '_' || (i > 0 && c >= '0' && c <= '9');
			if (!valid)
				return std::string();
		}
		symbol += std::to_string(length);
		symbol.append(part, length);
		if (end == NULL)
			break;
		part = end + 2;
	}
	return symbol + "11InstantiateEP8BMessage";
}


int
collect_name(struct dl_phdr_info* info, size_t, void* data)
{
	auto* names = (std::vector<std::string>*)data;
	names->push_back(info->dlpi_name != NULL ? info->dlpi_name : "");
	return 0;
}


// Searches every loaded object, also those opened with RTLD_LOCAL that
// RTLD_DEFAULT does not see; RTLD_NOLOAD hands out handles only for
// objects already there.
void*
search_loaded_images(const char* symbol)
{
	std::vector<std::string> names;
	dl_iterate_phdr(collect_name, &names);
	for (const std::string& name : names) {
		void* handle = dlopen(name.empty() ? NULL : name.c_str(),
			RTLD_NOW | RTLD_NOLOAD);
		if (handle == NULL)
			continue;
		void* function = dlsym(handle, symbol);
		dlclose(handle);
		if (function != NULL)
			return function;
	}
	return NULL;
}


instantiation_func
find_in_loaded_images(const char* className, image_id* id)
{
	std::string symbol = instantiate_symbol(className);
	if (symbol.empty())
		return NULL;
	void* function = dlsym(RTLD_DEFAULT, symbol.c_str());
	if (function == NULL)
		function = search_loaded_images(symbol.c_str());
	if (function == NULL)
		return NULL;
	if (id != NULL) {
		Dl_info info;
		if (dladdr(function, &info) != 0 && info.dli_fname != NULL)
			*id = BPrivate::loaded_image_id(info.dli_fname);
		else
			*id = B_BAD_IMAGE_ID;
	}
	return (instantiation_func)function;
}


instantiation_func
find_in_add_ons(const char* className, const char* signature, image_id* id)
{
	std::string symbol = instantiate_symbol(className);
	std::vector<std::string> paths;
	if (symbol.empty() || signature == NULL
		|| BPrivate::get_app_images(signature, &paths) != B_OK)
		return NULL;
	for (const std::string& path : paths) {
		void* handle;
		image_id image = BPrivate::load_image(path.c_str(), &handle);
		if (image < 0)
			continue;
		void* function = dlsym(handle, symbol.c_str());
		if (function != NULL) {
			if (id != NULL)
				*id = image;
			return (instantiation_func)function;
		}
	}
	return NULL;
}


instantiation_func
find_function(const char* className, const char* signature, image_id* id)
{
	if (className == NULL)
		return NULL;
	instantiation_func function = find_in_loaded_images(className, id);
	if (function == NULL)
		function = find_in_add_ons(className, signature, id);
	return function;
}

} // namespace


BArchivable::BArchivable()
{
}


BArchivable::BArchivable(BMessage*)
{
}


BArchivable::~BArchivable()
{
}


// Only the most derived class is recorded: subclasses' Archive call their
// base's, which ends here once.
status_t
BArchivable::Archive(BMessage* into, bool) const
{
	if (into == NULL)
		return B_BAD_VALUE;
	return into->AddString(kClassField, demangled_name(typeid(*this)).c_str());
}


BArchivable*
BArchivable::Instantiate(BMessage*)
{
	// An object of this class alone carries nothing to re-create.
	errno = B_BAD_VALUE;
	return NULL;
}


bool
validate_instantiation(BMessage* from, const char* className)
{
	if (from != NULL && className != NULL) {
		const char* name;
		for (int32 i = 0; from->FindString(kClassField, i, &name) == B_OK;
			 i++) {
			if (strcmp(name, className) == 0)
				return true;
		}
	}
	errno = B_MISMATCHED_VALUES;
	return false;
}


instantiation_func
find_instantiation_func(const char* className, const char* signature)
{
	return find_function(className, signature, NULL);
}


instantiation_func
find_instantiation_func(const char* className)
{
	return find_function(className, NULL, NULL);
}


instantiation_func
find_instantiation_func(BMessage* archive)
{
	if (archive == NULL)
		return NULL;
	return find_function(archive->FindString(kClassField),
		archive->FindString(kAddOnField), NULL);
}


// The class is the first value of "class", which Archive writes for the
// object's most derived type; the image is one already loaded, else one of
// those recorded for the "add_on" signature. Sets errno on failure.
BArchivable*
instantiate_object(BMessage* from, image_id* id)
{
	if (id != NULL)
		*id = B_BAD_IMAGE_ID;
	if (from == NULL) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	const char* className = from->FindString(kClassField);
	if (className == NULL) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	image_id image = B_BAD_IMAGE_ID;
	instantiation_func function = find_function(className,
		from->FindString(kAddOnField), &image);
	if (function == NULL) {
		errno = B_BAD_VALUE;
		return NULL;
	}
	if (id != NULL)
		*id = image;
	return function(from);
}


BArchivable*
instantiate_object(BMessage* from)
{
	return instantiate_object(from, NULL);
}


namespace BPrivate {

namespace {

std::string
resolved_path(const char* path)
{
	char resolved[PATH_MAX];
	if (path == NULL || realpath(path, resolved) == NULL)
		return std::string();
	return resolved;
}


// The symbol in the image at path itself: looking it up through the image's
// handle also searches what the image links (the platform's library).
instantiation_func
find_in_image(const std::string& path, const std::string& symbol)
{
	void* handle;
	if (load_image(path.c_str(), &handle) < 0)
		return NULL;
	void* function = dlsym(handle, symbol.c_str());
	Dl_info info;
	if (function == NULL || dladdr(function, &info) == 0)
		return NULL;
	std::string found = resolved_path(info.dli_fname);
	if (found.empty() || found != resolved_path(path.c_str()))
		return NULL;
	return (instantiation_func)function;
}

} // namespace


BArchivable*
instantiate_recorded_object(BMessage* archive, status_t* status)
{
	*status = B_NAME_NOT_FOUND;
	const char* className = archive != NULL ? archive->FindString(kClassField)
											: NULL;
	const char* signature = archive != NULL ? archive->FindString(kAddOnField)
											: NULL;
	std::string symbol = className != NULL ? instantiate_symbol(className)
										   : std::string();
	std::vector<std::string> paths;
	if (symbol.empty())
		return NULL;
	if (signature != NULL)
		get_app_images(signature, &paths);
	for (const std::string& path : paths) {
		instantiation_func function = find_in_image(path, symbol);
		if (function == NULL)
			continue;
		BArchivable* object = function(archive);
		*status = object != NULL ? B_OK : B_ERROR;
		return object;
	}
	// Not missing, but from elsewhere: the platform's own classes, or
	// another program's passed off as this one's.
	if (find_in_loaded_images(className, NULL) != NULL)
		*status = B_NOT_ALLOWED;
	return NULL;
}

} // namespace BPrivate
