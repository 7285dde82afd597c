#ifndef _X11_KEYMAP_H
#define _X11_KEYMAP_H

#include "display/KeyboardMap.h"
#include "support/Mutex.h"

#include <SupportDefs.h>

#include <xcb/xcb.h>


namespace BPrivate {

// Turns X key, button and modifier state into the kits' terms, with the
// server's XKB keymap (layouts, groups, AltGr) through xkbcommon-x11.
class X11Keymap {
public:
	X11Keymap();

	// Reads the server's keymap and asks to hear of its changes. Again
	// after a MappingNotify or one of XKB's notifications (HandleEvent).
	status_t Load(xcb_connection_t* connection);
	// Reloads the keymap when event is XKB's word that it changed; false
	// when it is no XKB event.
	bool HandleEvent(xcb_connection_t* connection,
		const xcb_generic_event_t* event);

	// The keysym of keycode in the state of a key event (its modifiers and,
	// in bits 13 and 14, its group).
	xcb_keysym_t Keysym(xcb_keycode_t keycode, uint16 state) const;

	// B_PRIMARY_MOUSE_BUTTON, ... held in an X state mask.
	static uint32 Buttons(uint16 state);
	// The kits' button of an X button number (0 for wheel buttons).
	static uint32 Button(xcb_button_t button);

private:
	mutable Mutex fLock;
	mutable KeyboardMap fMap GUARDED_BY(fLock);
	// 0 until the server's XKB was set up: by the first Load, before the
	// event thread runs (which reads it without the lock); fixed from then.
	uint8 fEventBase;
	int32 fDevice;
};

} // namespace BPrivate

#endif
