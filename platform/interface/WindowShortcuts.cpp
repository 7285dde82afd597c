/*
 * Turns a command-key press into a quit request posted to the window or the application, if the
 * window has that shortcut.
 */
#include "WindowShortcuts.h"

#include <AppDefs.h>
#include <Application.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Window.h>

#include <ctype.h>

namespace BPrivate {

bool
handle_window_shortcut(BWindow* window, uint32 flags, const BMessage* keyDown)
{
	uint32 modifiers = (uint32)keyDown->GetInt32("modifiers", 0);
	const char* bytes = keyDown->GetString("bytes", "");
	// Only single-byte keys can match; a multi-byte UTF-8 character fails the bytes[1] test.
	if ((modifiers & B_COMMAND_KEY) == 0 || bytes[0] == '\0'
		|| bytes[1] != '\0')
		return false;
	char key = (char)tolower((unsigned char)bytes[0]);
	if (!window->HasShortcut(key, B_COMMAND_KEY))
		return false;
	switch (key) {
		case 'w':
			// False leaves the key to the caller.
			if ((flags & B_NOT_CLOSABLE) != 0)
				return false;
			window->PostMessage(B_QUIT_REQUESTED);
			return true;
		case 'q':
			if (be_app != NULL)
				be_app->PostMessage(B_QUIT_REQUESTED);
			return true;
	}
	return false;
}

} // namespace BPrivate
