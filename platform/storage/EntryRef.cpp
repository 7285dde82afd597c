/*
 * An entry is named by device, directory node and leaf name. The name is NULL, points to the
 * object's own fShortName buffer, or owns a heap string, and set_name() alone switches between
 * these. Constructors set it to NULL first, as set_name() frees the old value.
 */
#include <Entry.h>

#include <cstdlib>
#include <cstring>

entry_ref::entry_ref() :
	device(-1),
	directory(-1),
	name(NULL)
{
}

entry_ref::entry_ref(dev_t dev, ino_t dir, const char* leaf) :
	device(dev),
	directory(dir),
	name(NULL)
{
	set_name(leaf);
}

entry_ref::entry_ref(const entry_ref& other) :
	device(other.device),
	directory(other.directory),
	name(NULL)
{
	set_name(other.name);
}

entry_ref::~entry_ref()
{
	if (name != fShortName)
		free(name);
}

status_t
entry_ref::set_name(const char* newName)
{
	// Copied before the old name goes: newName may point into it.
	char* copy = NULL;
	size_t length = newName != NULL ? strlen(newName) : 0;
	if (newName != NULL && length >= sizeof(fShortName)) {
		// Too long for fShortName once the terminator is counted; on failure the old name is still
		// in place.
		copy = strdup(newName);
		if (copy == NULL)
			return B_NO_MEMORY;
	}
	if (newName != NULL && copy == NULL) {
		// memmove, as newName may overlap the buffer, as in set_name(name + 1).
		memmove(fShortName, newName, length + 1);
		copy = fShortName;
	}
	if (name != fShortName)
		free(name);
	name = copy;
	return B_OK;
}

bool
entry_ref::operator==(const entry_ref& other) const
{
	if (device != other.device || directory != other.directory)
		return false;
	if (name == NULL || other.name == NULL)
		return name == other.name;
	return strcmp(name, other.name) == 0;
}

bool
entry_ref::operator!=(const entry_ref& other) const
{
	return !(*this == other);
}

entry_ref&
entry_ref::operator=(const entry_ref& other)
{
	if (this == &other)
		return *this;
	device = other.device;
	directory = other.directory;
	set_name(other.name);
	return *this;
}
