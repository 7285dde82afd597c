/*
 * Supplies a fixed screen size and scale, both read from the environment once at construction, and
 * registers itself by name during static initialisation.
 */
#include "display/headless/HeadlessBackend.h"

#include "display/DisplayScale.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace BPrivate {

HeadlessBackend::HeadlessBackend() :
	fFrame(0, 0, 1023, 767),
	fScale(std::max<int32>(1, display_scale_setting()))
{
	const char* size = getenv("TUCKBOX_SCREEN_SIZE");
	int width = 0;
	int height = 0;
	// Both numbers must parse and lie within 1 to 16384, otherwise the default frame stays; edges
	// are inclusive, hence the minus one.
	if (size != NULL && sscanf(size, "%dx%d", &width, &height) == 2 && width > 0
		&& height > 0 && width <= 16384 && height <= 16384)
		fFrame.Set(0, 0, width - 1, height - 1);
}

status_t
HeadlessBackend::Init(DisplayInput* input)
{
	return B_OK;
}

namespace {

DisplayBackend*
create_headless()
{
	return new HeadlessBackend;
}

struct Registrar {
	Registrar() { register_display_backend("headless", create_headless); }
} sRegistrar;

} // namespace

} // namespace BPrivate
