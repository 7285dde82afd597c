#include "display/wayland/WaylandKeymap.h"

#include <Errors.h>

#include <string.h>
#include <sys/mman.h>

namespace BPrivate {

status_t
WaylandKeymap::Load(int fd, uint32 size)
{
	if (size == 0)
		return B_BAD_VALUE;
	void* text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
	if (text == MAP_FAILED)
		return B_ERROR;
	// The text ends with its NUL, which the keymap's length leaves out.
	status_t status = LoadText((const char*)text,
		strnlen((const char*)text, size));
	munmap(text, size);
	return status;
}


status_t
WaylandKeymap::Load(const std::string& text)
{
	return LoadText(text.data(), text.size());
}

} // namespace BPrivate
