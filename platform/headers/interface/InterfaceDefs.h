/*
 * Gives views and windows their shared vocabulary: key bytes, button and modifier bits,
 * alignments, and colours named by role or by palette index. It holds declarations only; ui_color
 * turns a role into an rgb_color, while system_colors gives the palette.
 */
#ifndef _INTERFACE_DEFS_H
#define _INTERFACE_DEFS_H

#include <GraphicsDefs.h>
#include <OS.h>

// Keys (the bytes KeyDown receives).
enum {
	B_BACKSPACE = 0x08,
	B_RETURN = 0x0a,
	// Same byte as B_RETURN, so one switch cannot have a case for both.
	B_ENTER = 0x0a,
	B_SPACE = 0x20,
	B_TAB = 0x09,
	B_ESCAPE = 0x1b,
	B_SUBSTITUTE = 0x1a,
	B_LEFT_ARROW = 0x1c,
	B_RIGHT_ARROW = 0x1d,
	B_UP_ARROW = 0x1e,
	B_DOWN_ARROW = 0x1f,
	B_INSERT = 0x05,
	B_DELETE = 0x7f,
	B_HOME = 0x01,
	B_END = 0x04,
	B_PAGE_UP = 0x0b,
	B_PAGE_DOWN = 0x0c,
	B_FUNCTION_KEY = 0x10,
};

// Mouse buttons.
enum {
	// Buttons are single bits and combine: primary with secondary is 0x03, so test with & rather
	// than ==.
	B_PRIMARY_MOUSE_BUTTON = 0x01,
	B_SECONDARY_MOUSE_BUTTON = 0x02,
	B_TERTIARY_MOUSE_BUTTON = 0x04,
};

// Modifier keys.
enum {
	B_SHIFT_KEY = 0x00000001,
	B_COMMAND_KEY = 0x00000002,
	B_CONTROL_KEY = 0x00000004,
	B_CAPS_LOCK = 0x00000008,
	B_SCROLL_LOCK = 0x00000010,
	B_NUM_LOCK = 0x00000020,
	B_OPTION_KEY = 0x00000040,
	B_MENU_KEY = 0x00000080,
};

// Text alignment.
enum alignment {
	B_ALIGN_LEFT,
	B_ALIGN_RIGHT,
	B_ALIGN_CENTER,
	B_ALIGN_HORIZONTAL_CENTER = B_ALIGN_CENTER,
	B_ALIGN_HORIZONTAL_UNSET = -1L,
	B_ALIGN_USE_FULL_WIDTH = -2L
};

enum orientation {
	B_HORIZONTAL,
	B_VERTICAL
};

enum border_style {
	B_PLAIN_BORDER,
	B_FANCY_BORDER,
	B_NO_BORDER
};

// The workspace a window opens on.
#define B_CURRENT_WORKSPACE 0
// Sets all 32 bits, whereas B_CURRENT_WORKSPACE is 0 and so cannot be found by testing bits.
#define B_ALL_WORKSPACES 0xffffffff

// The platform's colour map: 256 colours for B_CMAP8 pixels, index
// B_TRANSPARENT_MAGIC_CMAP8 (255) standing for "no pixel".
struct color_map {
	int32 id;
	rgb_color color_list[256];
	uint8 inversion_map[256];
	// Holds 32 * 32 * 32 entries, one for each colour cut to five bits a channel.
	uint8 index_map[32768];
};

const color_map* system_colors();

// Values are explicit, out of order and leave gaps (5, 9, 17), so do not loop over them.
enum color_which {
	B_PANEL_BACKGROUND_COLOR = 1,
	B_PANEL_TEXT_COLOR = 10,
	B_DOCUMENT_BACKGROUND_COLOR = 11,
	B_DOCUMENT_TEXT_COLOR = 12,
	B_CONTROL_BACKGROUND_COLOR = 13,
	B_CONTROL_TEXT_COLOR = 14,
	B_CONTROL_BORDER_COLOR = 15,
	B_CONTROL_HIGHLIGHT_COLOR = 16,
	B_NAVIGATION_BASE_COLOR = 4,
	B_MENU_BACKGROUND_COLOR = 2,
	B_MENU_SELECTED_BACKGROUND_COLOR = 6,
	B_MENU_ITEM_TEXT_COLOR = 7,
	B_MENU_SELECTED_ITEM_TEXT_COLOR = 8,
	B_WINDOW_TAB_COLOR = 3,
	B_SHINE_COLOR = 18,
	B_SHADOW_COLOR = 19,
};

rgb_color ui_color(color_which which);

#endif
