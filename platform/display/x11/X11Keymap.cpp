#include "display/x11/X11Keymap.h"

#include "display/SettingWarning.h"

#include <Errors.h>
#include <InterfaceDefs.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace BPrivate {

namespace {

// Keysyms of the keys that give the kits' control codes.
struct SpecialKey {
	xcb_keysym_t keysym;
	char byte;
} const kSpecialKeys[] = {
	{0xff1b, B_ESCAPE}, // Escape
	{0xff0d, B_RETURN}, // Return
	{0xff8d, B_ENTER}, // KP_Enter
	{0xff08, B_BACKSPACE}, // BackSpace
	{0xff09, B_TAB}, // Tab
	{0xfe20, B_TAB}, // ISO_Left_Tab
	{0xffff, B_DELETE}, // Delete
	{0xff9f, B_DELETE}, // KP_Delete
	{0xff63, B_INSERT}, // Insert
	{0xff50, B_HOME}, // Home
	{0xff57, B_END}, // End
	{0xff55, B_PAGE_UP}, // Prior
	{0xff56, B_PAGE_DOWN}, // Next
	{0xff51, B_LEFT_ARROW}, // Left
	{0xff52, B_UP_ARROW}, // Up
	{0xff53, B_RIGHT_ARROW}, // Right
	{0xff54, B_DOWN_ARROW}, // Down
};


int
encode_utf8(uint32 code, char bytes[5])
{
	int length = 0;
	if (code < 0x80) {
		bytes[length++] = (char)code;
	} else if (code < 0x800) {
		bytes[length++] = (char)(0xc0 | (code >> 6));
		bytes[length++] = (char)(0x80 | (code & 0x3f));
	} else if (code < 0x10000) {
		bytes[length++] = (char)(0xe0 | (code >> 12));
		bytes[length++] = (char)(0x80 | ((code >> 6) & 0x3f));
		bytes[length++] = (char)(0x80 | (code & 0x3f));
	} else if (code < 0x110000) {
		bytes[length++] = (char)(0xf0 | (code >> 18));
		bytes[length++] = (char)(0x80 | ((code >> 12) & 0x3f));
		bytes[length++] = (char)(0x80 | ((code >> 6) & 0x3f));
		bytes[length++] = (char)(0x80 | (code & 0x3f));
	}
	bytes[length] = '\0';
	return length;
}


// An X state bit and the kits' bit it stands for.
struct StateBit {
	uint16 mask;
	uint32 bit;
};

const StateBit kButtonBits[] = {
	{XCB_BUTTON_MASK_1, B_PRIMARY_MOUSE_BUTTON},
	{XCB_BUTTON_MASK_3, B_SECONDARY_MOUSE_BUTTON},
	{XCB_BUTTON_MASK_2, B_TERTIARY_MOUSE_BUTTON},
};


template <size_t count>
uint32
state_bits(uint16 state, const StateBit (&bits)[count])
{
	uint32 result = 0;
	for (const StateBit& bit : bits) {
		if (state & bit.mask)
			result |= bit.bit;
	}
	return result;
}

} // namespace


X11Keymap::X11Keymap() :
	fMinKeycode(0),
	fKeysymsPerKeycode(0)
{
}


status_t
X11Keymap::Load(xcb_connection_t* connection)
{
	// The setting is read (and a bad one said) as the program starts, not
	// at the first key.
	CommandKeySetting();
	const xcb_setup_t* setup = xcb_get_setup(connection);
	xcb_keycode_t first = setup->min_keycode;
	uint8 count = setup->max_keycode - setup->min_keycode + 1;
	xcb_get_keyboard_mapping_reply_t* reply
		= xcb_get_keyboard_mapping_reply(connection,
			xcb_get_keyboard_mapping(connection, first, count), NULL);
	if (reply == NULL)
		return B_ERROR;

	const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(reply);
	int length = xcb_get_keyboard_mapping_keysyms_length(reply);
	std::lock_guard<std::mutex> locker(fLock);
	fMinKeycode = first;
	fKeysymsPerKeycode = reply->keysyms_per_keycode;
	fKeysyms.assign(keysyms, keysyms + length);
	free(reply);
	return B_OK;
}


xcb_keysym_t
X11Keymap::Keysym(xcb_keycode_t keycode, uint16 state) const
{
	std::lock_guard<std::mutex> locker(fLock);
	if (fKeysymsPerKeycode == 0 || keycode < fMinKeycode)
		return 0;
	size_t base = (size_t)(keycode - fMinKeycode) * fKeysymsPerKeycode;
	if (base >= fKeysyms.size())
		return 0;

	xcb_keysym_t lower = fKeysyms[base];
	xcb_keysym_t upper = fKeysymsPerKeycode > 1 ? fKeysyms[base + 1] : 0;
	bool shifted = (state & XCB_MOD_MASK_SHIFT) != 0;
	bool capsLock = (state & XCB_MOD_MASK_LOCK) != 0;
	if (upper == 0) {
		// A single keysym: letters still have a case (core protocol rules).
		if (lower >= 'a' && lower <= 'z' && (shifted != capsLock))
			return lower - 'a' + 'A';
		return lower;
	}
	if (lower >= 'a' && lower <= 'z' && capsLock)
		shifted = !shifted;
	return shifted ? upper : lower;
}


bool
X11Keymap::KeyBytes(xcb_keysym_t keysym, char bytes[5])
{
	for (const SpecialKey& key : kSpecialKeys) {
		if (key.keysym == keysym) {
			bytes[0] = key.byte;
			bytes[1] = '\0';
			return true;
		}
	}
	if (keysym >= 0xffbe && keysym <= 0xffc9) {
		// F1 to F12 come as B_FUNCTION_KEY.
		bytes[0] = B_FUNCTION_KEY;
		bytes[1] = '\0';
		return true;
	}
	// Latin-1 keysyms are their code points; 0x01000000 + code for the rest.
	if ((keysym >= 0x20 && keysym <= 0x7e)
		|| (keysym >= 0xa0 && keysym <= 0xff))
		return encode_utf8(keysym, bytes) > 0;
	if (keysym >= 0x01000100 && keysym <= 0x0110ffff)
		return encode_utf8(keysym - 0x01000000, bytes) > 0;
	return false;
}


uint16
X11Keymap::CommandKeyMask(const char* setting)
{
	// Alt is Mod1 and Super Mod4 on nearly every layout.
	if (setting != NULL && strcasecmp(setting, "alt") == 0)
		return XCB_MOD_MASK_1;
	if (setting != NULL && strcasecmp(setting, "super") == 0)
		return XCB_MOD_MASK_4;
	return XCB_MOD_MASK_CONTROL;
}


uint16
X11Keymap::CommandKeySetting()
{
	static const uint16 sSetting = []() {
		const char* setting = getenv("TUCKBOX_COMMAND_KEY");
		if (setting != NULL && setting[0] != '\0'
			&& strcasecmp(setting, "ctrl") != 0
			&& strcasecmp(setting, "alt") != 0
			&& strcasecmp(setting, "super") != 0)
			warn_bad_setting("TUCKBOX_COMMAND_KEY", setting,
				"ctrl, alt or super");
		return CommandKeyMask(setting);
	}();
	return sSetting;
}


uint32
X11Keymap::Modifiers(uint16 state, uint16 commandMask)
{
	if (commandMask == 0)
		commandMask = CommandKeySetting();
	uint16 controlMask = commandMask == XCB_MOD_MASK_CONTROL
		? XCB_MOD_MASK_1
		: XCB_MOD_MASK_CONTROL;
	uint16 optionMask = commandMask == XCB_MOD_MASK_4 ? XCB_MOD_MASK_1
													  : XCB_MOD_MASK_4;
	const StateBit modifierBits[] = {
		{XCB_MOD_MASK_SHIFT, B_SHIFT_KEY},
		{commandMask, B_COMMAND_KEY},
		{controlMask, B_CONTROL_KEY},
		{optionMask, B_OPTION_KEY},
		{XCB_MOD_MASK_LOCK, B_CAPS_LOCK},
		{XCB_MOD_MASK_2, B_NUM_LOCK},
	};
	return state_bits(state, modifierBits);
}


uint32
X11Keymap::Buttons(uint16 state)
{
	return state_bits(state, kButtonBits);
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
