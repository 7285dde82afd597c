#ifndef _WINDOW_SHORTCUTS_H
#define _WINDOW_SHORTCUTS_H

#include <SupportDefs.h>

class BMessage;
class BWindow;

namespace BPrivate {

// The shortcuts every window has, as the kits give them: the command key
// with W asks a closable window to quit, with Q asks the application to
// quit. keyDown is a B_KEY_DOWN of window (flags: its flags); true when it
// was one of them, which the focus view then never sees.
bool handle_window_shortcut(BWindow* window, uint32 flags,
	const BMessage* keyDown);

} // namespace BPrivate

#endif
