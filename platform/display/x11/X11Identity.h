#ifndef _X11_IDENTITY_H
#define _X11_IDENTITY_H

// What a desktop knows a program's windows by: their class (the task bar
// groups by it), their icon, and the launch they complete.

#include <SupportDefs.h>

#include "display/WindowIdentity.h"

#include <xcb/xcb.h>

#include <string>
#include <vector>

namespace BPrivate {

class X11Connection;

// WM_CLASS: the program's name as instance, the application's name as
// class ("tuckbox", "Tuckbox"), both with their NUL.
std::string x11_window_class();

// _NET_WM_ICON: width, height, then 0xAARRGGBB pixels row by row, for each
// size the icon has; empty when there is none. Made once per process.
const std::vector<uint32>& x11_window_icon();

// The launch's startup notification id (DESKTOP_STARTUP_ID), taken out of
// the environment at the first call so that programs started from here do
// not inherit it; empty when the launcher gave none.
const std::string& x11_startup_id();

// Tells the launcher that the launch startupId names is complete (the
// "remove" message of the freedesktop startup notification protocol), sent
// to the root from window.
void x11_complete_startup(X11Connection& connection, xcb_window_t window,
	const std::string& startupId);

} // namespace BPrivate

#endif
