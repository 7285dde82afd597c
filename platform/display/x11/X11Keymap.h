#ifndef _X11_KEYMAP_H
#define _X11_KEYMAP_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <mutex>
#include <vector>

namespace BPrivate {

// Turns X key, button and modifier state into the kits' terms, with the
// server's core keyboard mapping.
class X11Keymap {
public:
	X11Keymap();

	// (Re)reads the mapping; again after a MappingNotify.
	status_t Load(xcb_connection_t* connection);

	// The keysym of keycode with the modifier state (shift level only).
	xcb_keysym_t Keysym(xcb_keycode_t keycode, uint16 state) const;

	// The bytes KeyDown gets for keysym (a UTF-8 character or one of the
	// kits' key codes such as B_ESCAPE), NUL-terminated. False when the key
	// gives no bytes (a lone modifier).
	static bool KeyBytes(xcb_keysym_t keysym, char bytes[5]);

	// The X modifier that is the kits' command key, as TUCKBOX_COMMAND_KEY
	// names it: "ctrl" (the default: Ctrl+W closes, Ctrl+Q quits, as on
	// this desktop), "alt" or "super".
	static uint16 CommandKeyMask(const char* setting);
	// CommandKeyMask of this process's TUCKBOX_COMMAND_KEY, read once; a
	// value that names no key is said on standard error (ctrl is used).
	static uint16 CommandKeySetting();
	// B_SHIFT_KEY, B_COMMAND_KEY, ... from an X state mask, the command key
	// on commandMask (0: the setting's). Of Ctrl, Alt and Super, the one
	// that is not the command key next takes the place it leaves: Ctrl is
	// B_CONTROL_KEY unless it is the command key, then Alt is; Super is
	// B_OPTION_KEY unless it is the command key, then Alt is.
	static uint32 Modifiers(uint16 state, uint16 commandMask = 0);
	// B_PRIMARY_MOUSE_BUTTON, ... held in an X state mask.
	static uint32 Buttons(uint16 state);
	// The kits' button of an X button number (0 for wheel buttons).
	static uint32 Button(xcb_button_t button);

private:
	mutable std::mutex fLock;
	xcb_keycode_t fMinKeycode;
	uint8 fKeysymsPerKeycode;
	std::vector<xcb_keysym_t> fKeysyms;
};

} // namespace BPrivate

#endif
