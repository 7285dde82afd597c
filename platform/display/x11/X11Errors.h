#ifndef _X11_ERRORS_H
#define _X11_ERRORS_H

#include <xcb/xcb.h>

namespace BPrivate {

// Whether an X error is one of the races a client cannot avoid: a request
// that reached the server after its window (ours or a peer's) went away, a
// focus asked of a window not yet viewable.
bool x11_error_is_harmless(const xcb_generic_error_t* error);

// Prints an error that is not one of those races on standard error in one
// line naming its codes; every error when verbose.
void x11_report_error(const xcb_generic_error_t* error, bool verbose);

// TUCKBOX_X11_DEBUG is set: the backend says more on standard error (the
// harmless errors, the drops it refuses).
bool x11_debug_enabled();

} // namespace BPrivate

#endif // _X11_ERRORS_H
