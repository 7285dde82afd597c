#ifndef _WAYLAND_KEYMAP_H
#define _WAYLAND_KEYMAP_H

#include <SupportDefs.h>

#include <string>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;

namespace BPrivate {

// The compositor's keymap and the keyboard's state through xkbcommon: keys
// as the kits' bytes, whatever the layout (groups, AltGr), and modifiers as
// the kits' bits, the command key as TUCKBOX_COMMAND_KEY names it on X11.
class WaylandKeymap {
public:
	WaylandKeymap();
	~WaylandKeymap();
	WaylandKeymap(const WaylandKeymap&) = delete;
	WaylandKeymap& operator=(const WaylandKeymap&) = delete;

	// The keymap a wl_keyboard hands over: size bytes of XKB text in fd,
	// which the caller still closes. An error keeps the keymap there was.
	status_t Load(int fd, uint32 size);
	status_t Load(const std::string& text);
	bool IsLoaded() const { return fState != NULL; }

	// wl_keyboard.modifiers.
	void SetModifiers(uint32 depressed, uint32 latched, uint32 locked,
		uint32 group);

	// The bytes KeyDown gets for key (an XKB key code: the evdev code + 8)
	// with the modifiers held: a UTF-8 character or one of the kits' key
	// codes (B_ESCAPE, B_LEFT_ARROW, ...). False for a key that gives none
	// (a lone modifier).
	bool KeyBytes(uint32 key, char bytes[5]) const;
	// Whether the keymap has key repeat while held (letters do, modifiers
	// do not).
	bool Repeats(uint32 key) const;
	// B_SHIFT_KEY, B_COMMAND_KEY, ... held now.
	uint32 Modifiers() const;

private:
	xkb_context* fContext;
	xkb_keymap* fKeymap;
	xkb_state* fState;
};

} // namespace BPrivate

#endif
