#include "display/x11/X11Keymap.h"

#include <Errors.h>
#include <InterfaceDefs.h>

// xcb's XKB header names a field "explicit", a word C++ keeps.
#define explicit explicit_
#include <xcb/xkb.h>
#undef explicit
#include <xkbcommon/xkbcommon-x11.h>

#include "support/MutexLocker.h"

namespace BPrivate {

namespace {

// An X state bit and the kits' button it stands for.
struct StateBit {
	uint16 mask;
	uint32 bit;
} const kButtonBits[] = {
	{XCB_BUTTON_MASK_1, B_PRIMARY_MOUSE_BUTTON},
	{XCB_BUTTON_MASK_3, B_SECONDARY_MOUSE_BUTTON},
	{XCB_BUTTON_MASK_2, B_TERTIARY_MOUSE_BUTTON},
};


// The keymap changed: another layout (setxkbmap), another keyboard, new
// key types or symbols.
void
select_keymap_events(xcb_connection_t* connection, int32 device)
{
	const uint16 events = XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY
		| XCB_XKB_EVENT_TYPE_MAP_NOTIFY;
	const uint16 mapParts = XCB_XKB_MAP_PART_KEY_TYPES
		| XCB_XKB_MAP_PART_KEY_SYMS | XCB_XKB_MAP_PART_MODIFIER_MAP
		| XCB_XKB_MAP_PART_VIRTUAL_MODS | XCB_XKB_MAP_PART_KEY_ACTIONS
		| XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
	xcb_xkb_select_events(connection, device, events, 0, events, mapParts,
		mapParts, NULL);
}

} // namespace


X11Keymap::X11Keymap() :
	fEventBase(0),
	fDevice(-1)
{
}


status_t
X11Keymap::Load(xcb_connection_t* connection)
{
	// The setting is read (and a bad one said) as the program starts, not
	// at the first key.
	KeyboardMap::CommandKeySetting();
	MutexLocker locker(fLock);
	if (fEventBase == 0) {
		uint8 eventBase = 0;
		if (!xkb_x11_setup_xkb_extension(connection,
				XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
				XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, NULL, NULL, &eventBase,
				NULL))
			return B_NOT_SUPPORTED;
		fDevice = xkb_x11_get_core_keyboard_device_id(connection);
		if (fDevice < 0)
			return B_ERROR;
		fEventBase = eventBase;
		select_keymap_events(connection, fDevice);
	}
	if (fMap.Context() == NULL)
		return B_NO_MEMORY;
	return fMap.SetKeymap(xkb_x11_keymap_new_from_device(fMap.Context(),
		connection, fDevice, XKB_KEYMAP_COMPILE_NO_FLAGS));
}


bool
X11Keymap::HandleEvent(xcb_connection_t* connection,
	const xcb_generic_event_t* event)
{
	if (fEventBase == 0 || (event->response_type & 0x7f) != fEventBase)
		return false;
	// Every XKB event has its kind in the byte after the response type.
	uint8 kind = ((const uint8*)event)[1];
	if (kind == XCB_XKB_NEW_KEYBOARD_NOTIFY || kind == XCB_XKB_MAP_NOTIFY)
		Load(connection);
	return true;
}


xcb_keysym_t
X11Keymap::Keysym(xcb_keycode_t keycode, uint16 state) const
{
	MutexLocker locker(fLock);
	// A key event's state is the modifiers it was made with (XKB's real
	// modifiers, the first eight of a keymap read from the server) and the
	// effective group, whether locked or latched.
	fMap.SetState(state & 0xff, 0, 0, (state >> 13) & 0x3);
	return fMap.Keysym(keycode);
}


uint32
X11Keymap::Buttons(uint16 state)
{
	uint32 result = 0;
	for (const StateBit& bit : kButtonBits) {
		if (state & bit.mask)
			result |= bit.bit;
	}
	return result;
}


uint32
X11Keymap::Button(xcb_button_t button)
{
	switch (button) {
		case 1:
			return B_PRIMARY_MOUSE_BUTTON;
		case 2:
			return B_TERTIARY_MOUSE_BUTTON;
		case 3:
			return B_SECONDARY_MOUSE_BUTTON;
		default:
			return 0;
	}
}

} // namespace BPrivate
