// Prints the display settings as the platform takes them, one a line; with
// "open", then opens the screen (and so fails as a program without a
// display does) and says on which backend.
#include "display/Desktop.h"
#include "display/DisplayBackend.h"
#include "display/DisplayScale.h"
#include "display/headless/HeadlessBackend.h"
#include "display/x11/X11Keymap.h"

#include <stdio.h>
#include <string.h>

#include <xcb/xproto.h>

using namespace BPrivate;

int
main(int argc, char** argv)
{
	printf("scale %d\n", (int)display_scale_setting());
	uint16 command = KeyboardMap::CommandKeySetting();
	printf("command key %s\n",
		command == XCB_MOD_MASK_1       ? "alt"
			: command == XCB_MOD_MASK_4 ? "super"
										: "ctrl");
	// Reads the scale again: a bad setting is said once all the same.
	HeadlessBackend headless;
	BRect frame = headless.ScreenFrame();
	printf("screen %dx%d\n", (int)frame.Width() + 1, (int)frame.Height() + 1);
	printf("display %s\n", chosen_display_backend().c_str());
	fflush(stdout);
	if (argc > 1 && strcmp(argv[1], "open") == 0)
		printf("opened %s\n", Desktop::GetOrExit()->Backend()->Name());
	return 0;
}
