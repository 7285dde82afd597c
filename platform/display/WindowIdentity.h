#ifndef _WINDOW_IDENTITY_H
#define _WINDOW_IDENTITY_H

// What a desktop knows a program's windows by, whatever the backend: the
// name its task bar groups them under and its launcher's entry matches,
// their icon, and the launch they complete. Worked out once per process,
// here; a backend only puts it in its device's words.

#include <SupportDefs.h>

#include "app/LaunchInfo.h"

#include <string>
#include <vector>

namespace BPrivate {

// The program's name ("tuckbox", "shelfhost"): the X instance of WM_CLASS
// and the Wayland app id, which desktop entries name as StartupWMClass or
// by their file name.
std::string window_app_id();

// The application's name: the last word of its signature's subtype
// ("application/x-vnd.quenby.Tuckbox" gives "Tuckbox", ".../x-vnd.tuckbox-
// shelfhost" gives "Shelfhost"), else the program's name, capitalised.
std::string application_name(const char* signature, const char* program);

// This application's name (application_name of be_app's signature and the
// program): the X class of WM_CLASS.
std::string window_application_name();

// The windows' icon: width, height, then 0xAARRGGBB pixels row by row, for
// each size it has (X11's _NET_WM_ICON takes it as it is); empty when there
// is none. The application's icon resources, else the icon installed for
// the program, else the generic application icon; made at the first call.
const std::vector<uint32>& window_icon();

// The launch it completes: launch_startup_id() and launch_activation_token()
// (app/LaunchInfo.h).

} // namespace BPrivate

#endif
