#ifndef _WINDOW_IDENTITY_H
#define _WINDOW_IDENTITY_H

// What a desktop knows a program's windows by, whatever the backend: the
// name its task bar groups them under and its launcher's entry matches.

#include <string>

namespace BPrivate {

// The program's name ("tuckbox", "shelfhost"): the X instance of WM_CLASS
// and the Wayland app id, which desktop entries name as StartupWMClass or
// by their file name.
std::string window_app_id();

// The application's name: the last word of its signature's subtype
// ("application/x-vnd.quenby.Tuckbox" gives "Tuckbox", ".../x-vnd.tuckbox-
// shelfhost" gives "Shelfhost"), else the program's name, capitalised.
std::string application_name(const char* signature, const char* program);

} // namespace BPrivate

#endif
