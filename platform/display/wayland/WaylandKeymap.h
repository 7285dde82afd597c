#ifndef _WAYLAND_KEYMAP_H
#define _WAYLAND_KEYMAP_H

#include "display/KeyboardMap.h"

#include <string>

namespace BPrivate {

// The compositor's keymap and the keyboard's state as wl_keyboard hands
// them over.
class WaylandKeymap : public KeyboardMap {
public:
	// size bytes of XKB text in fd, which the caller still closes. An
	// error keeps the keymap there was.
	status_t Load(int fd, uint32 size);
	status_t Load(const std::string& text);

	// wl_keyboard.modifiers.
	void SetModifiers(uint32 depressed, uint32 latched, uint32 locked,
		uint32 group)
	{
		SetState(depressed, latched, locked, group);
	}

	// B_SHIFT_KEY, B_COMMAND_KEY, ... held now.
	uint32 Modifiers() const { return KeyboardMap::Modifiers(ModifierState()); }
};

} // namespace BPrivate

#endif
