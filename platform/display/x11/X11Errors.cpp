#include "display/x11/X11Errors.h"

#include <stdio.h>
#include <stdlib.h>

namespace BPrivate {

namespace {

const uint8_t kAnyRequest = 0;

struct HarmlessError {
	uint8_t code;
	uint8_t request;
};

// The races the backend meets in normal use and shrugs off.
const HarmlessError kHarmlessErrors[] = {
	// A window destroyed while requests on it were on their way: one of ours
	// closing, a peer's (a drag's target, a settings owner) gone.
	{XCB_WINDOW, kAnyRequest},
	// Drawing or presenting into a window being destroyed.
	{XCB_DRAWABLE, kAnyRequest},
	// Focus asked of a window the window manager has not mapped yet.
	{XCB_MATCH, XCB_SET_INPUT_FOCUS},
};

} // namespace


bool
x11_error_is_harmless(const xcb_generic_error_t* error)
{
	for (const HarmlessError& harmless : kHarmlessErrors) {
		if (error->error_code == harmless.code
			&& (harmless.request == kAnyRequest
				|| error->major_code == harmless.request))
			return true;
	}
	return false;
}


void
x11_report_error(const xcb_generic_error_t* error, bool verbose)
{
	if (!verbose && x11_error_is_harmless(error))
		return;
	fprintf(stderr, "x11: error %d (request %d.%d, resource 0x%x)\n",
		error->error_code, error->major_code, error->minor_code,
		error->resource_id);
}

bool
x11_debug_enabled()
{
	static const bool enabled = getenv("TUCKBOX_X11_DEBUG") != NULL;
	return enabled;
}

} // namespace BPrivate
