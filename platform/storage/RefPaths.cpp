#include "RefPaths.h"

// Placeholder until the folder registry exists: nothing is known.
namespace BPrivate {

status_t
get_ref_directory_path(dev_t, ino_t, BString*)
{
	return B_ENTRY_NOT_FOUND;
}

status_t
register_ref_directory(dev_t, ino_t, const char*)
{
	return B_ENTRY_NOT_FOUND;
}

} // namespace BPrivate
