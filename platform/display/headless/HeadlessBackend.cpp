/*
 * Registers a display backend under "headless" during static initialisation; its constructor
 * settles the screen's frame and scale from the settings, and Init has nothing left to open.
 */
#include "display/headless/HeadlessBackend.h"

#include "display/DisplayScale.h"
#include "display/SettingWarning.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace BPrivate {

HeadlessBackend::HeadlessBackend() :
	fFrame(0, 0, 1023, 767),
	fScale(std::max<int32>(1, display_scale_setting()))
{
	const char* size = getenv("TUCKBOX_SCREEN_SIZE");
	if (size == NULL || size[0] == '\0')
		return;
	int width = 0;
	int height = 0;
	int end = 0;
	// %n stores the number of characters read and is not counted in the result, so "800x600" gives
	// 2 with end 7, while "800x600px" fails at the p.
	if (sscanf(size, "%dx%d%n", &width, &height, &end) == 2 && size[end] == '\0'
		&& width > 0 && height > 0 && width <= 16384 && height <= 16384) {
		fFrame.Set(0, 0, width - 1, height - 1);
		return;
	}
	warn_bad_setting("TUCKBOX_SCREEN_SIZE", size,
		"WIDTHxHEIGHT, each from 1 to 16384 (1024x768 when unset)");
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
