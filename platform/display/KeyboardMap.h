#ifndef _KEYBOARD_MAP_H
#define _KEYBOARD_MAP_H

#include <SupportDefs.h>

#include <stddef.h>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace BPrivate {

// A keyboard's keymap and state through xkbcommon, whichever backend
// handed them over: keys as the kits' bytes whatever the layout (groups,
// AltGr), modifiers as the kits' bits with the command key
// TUCKBOX_COMMAND_KEY names. Modifier states are spoken in the core X
// protocol's masks (Shift 1, Lock 2, Control 4, Mod1 8 ... Mod5 128), the
// order of XKB's real modifiers.
class KeyboardMap {
public:
	static const uint16 kShiftMask = 1 << 0;
	static const uint16 kLockMask = 1 << 1;
	static const uint16 kControlMask = 1 << 2;
	static const uint16 kAltMask = 1 << 3; // Mod1
	static const uint16 kNumLockMask = 1 << 4; // Mod2
	static const uint16 kSuperMask = 1 << 6; // Mod4

	KeyboardMap();
	~KeyboardMap();
	KeyboardMap(const KeyboardMap&) = delete;
	KeyboardMap& operator=(const KeyboardMap&) = delete;

	xkb_context* Context() const { return fContext; }
	// Takes keymap over (NULL: an error, the keymap there was stays).
	status_t SetKeymap(xkb_keymap* keymap);
	// A keymap in XKB's text form (what a Wayland compositor hands over).
	status_t LoadText(const char* text, size_t length);
	bool IsLoaded() const { return fState != NULL; }

	// The state as its parts (modifier masks of the keymap's indices).
	void SetState(uint32 depressed, uint32 latched, uint32 locked,
		uint32 group);

	// The keysym of key (an XKB key code) in the state; 0 for none.
	uint32 Keysym(uint32 key) const;
	// The bytes KeyDown gets for key in the state: a UTF-8 character or one
	// of the kits' key codes (B_ESCAPE, B_LEFT_ARROW, ...). False for a key
	// that gives none (a lone modifier).
	bool KeyBytes(uint32 key, char bytes[5]) const;
	// Whether the keymap repeats key while held.
	bool Repeats(uint32 key) const;
	// The effective modifiers now, as core masks.
	uint16 ModifierState() const;

	// The bytes of a keysym, as KeyBytes. Ctrl changes nothing: Ctrl+Q is
	// 'q' with the command key held.
	static bool KeysymBytes(uint32 keysym, char bytes[5]);

	// The core mask of the kits' command key, as the setting names it:
	// "ctrl" (the default: Ctrl+W closes, Ctrl+Q quits, as on this
	// desktop), "alt" or "super".
	static uint16 CommandKeyMask(const char* setting);
	// CommandKeyMask of this process's TUCKBOX_COMMAND_KEY, read once; a
	// value that names no key is said on standard error (ctrl is used).
	static uint16 CommandKeySetting();
	// B_SHIFT_KEY, B_COMMAND_KEY, ... from core masks, the command key on
	// commandMask (0: the setting's). Of Ctrl, Alt and Super, the one that
	// is not the command key next takes the place it leaves: Ctrl is
	// B_CONTROL_KEY unless it is the command key, then Alt is; Super is
	// B_OPTION_KEY unless it is the command key, then Alt is.
	static uint32 Modifiers(uint16 state, uint16 commandMask = 0);

private:
	xkb_context* fContext;
	xkb_keymap* fKeymap;
	xkb_state* fState;
};

} // namespace BPrivate

#endif
