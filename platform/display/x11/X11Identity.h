#ifndef _X11_IDENTITY_H
#define _X11_IDENTITY_H

// The windows' identity (display/WindowIdentity.h) in X's words: their
// class (the task bar groups by it) and the end of the launch they
// complete.

#include "display/WindowIdentity.h"

#include <xcb/xcb.h>

#include <string>

namespace BPrivate {

class X11Connection;

// WM_CLASS: the program's name as instance, the application's name as
// class ("tuckbox", "Tuckbox"), both with their NUL.
std::string x11_window_class();

// Tells the launcher that the launch startupId names is complete (the
// "remove" message of the freedesktop startup notification protocol), sent
// to the root from window.
void x11_complete_startup(X11Connection& connection, xcb_window_t window,
	const std::string& startupId);

} // namespace BPrivate

#endif
