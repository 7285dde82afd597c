/*
 * Turns key codes into the kits' bytes and modifier bits through an xkbcommon keymap and the state
 * made from it. A keymap has to be set first; SetState then feeds in modifier and group changes,
 * and the lookups answer from that state. Until then they report no symbol, no bytes, no repeat
 * and no modifiers. Keymap and state are replaced together, so both are set or both are NULL. The
 * static functions need no keymap and work on keysyms and core masks alone.
 */
#include "display/KeyboardMap.h"

#include "display/SettingWarning.h"

#include <Errors.h>
#include <InterfaceDefs.h>

#include <xkbcommon/xkbcommon.h>

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace BPrivate {

namespace {

// Keysyms of the keys that give the kits' control codes.
struct SpecialKey {
	xkb_keysym_t keysym;
	char byte;
} const kSpecialKeys[] = {
	{XKB_KEY_Escape, B_ESCAPE},
	{XKB_KEY_Return, B_RETURN},
	{XKB_KEY_KP_Enter, B_ENTER},
	{XKB_KEY_BackSpace, B_BACKSPACE},
	{XKB_KEY_Tab, B_TAB},
	{XKB_KEY_ISO_Left_Tab, B_TAB},
	{XKB_KEY_Delete, B_DELETE},
	{XKB_KEY_KP_Delete, B_DELETE},
	{XKB_KEY_Insert, B_INSERT},
	{XKB_KEY_Home, B_HOME},
	{XKB_KEY_End, B_END},
	{XKB_KEY_Prior, B_PAGE_UP},
	{XKB_KEY_Next, B_PAGE_DOWN},
	{XKB_KEY_Left, B_LEFT_ARROW},
	{XKB_KEY_Up, B_UP_ARROW},
	{XKB_KEY_Right, B_RIGHT_ARROW},
	{XKB_KEY_Down, B_DOWN_ARROW},
};


// A core modifier mask by the name XKB gives the same modifier.
struct NamedModifier {
	const char* name;
	uint16 mask;
} const kNamedModifiers[] = {
	{XKB_MOD_NAME_SHIFT, KeyboardMap::kShiftMask},
	{XKB_MOD_NAME_CAPS, KeyboardMap::kLockMask},
	{XKB_MOD_NAME_CTRL, KeyboardMap::kControlMask},
	{XKB_MOD_NAME_ALT, KeyboardMap::kAltMask},
	{XKB_MOD_NAME_NUM, KeyboardMap::kNumLockMask},
	{XKB_MOD_NAME_LOGO, KeyboardMap::kSuperMask},
};


// A core mask and the kits' bit it stands for.
struct StateBit {
	uint16 mask;
	uint32 bit;
};

} // namespace


KeyboardMap::KeyboardMap() :
	fContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)),
	fKeymap(NULL),
	fState(NULL)
{
}


KeyboardMap::~KeyboardMap()
{
	// The unref calls accept NULL, so this also holds when no keymap was ever set.
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}


status_t
KeyboardMap::SetKeymap(xkb_keymap* keymap)
{
	if (keymap == NULL)
		return B_BAD_VALUE;
	// The new state is made before the old pair is released, so a failure leaves the old keymap
	// working. The keymap passed in is released even then, since the call owns it.
	xkb_state* state = xkb_state_new(keymap);
	if (state == NULL) {
		xkb_keymap_unref(keymap);
		return B_NO_MEMORY;
	}
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	fKeymap = keymap;
	fState = state;
	return B_OK;
}


status_t
KeyboardMap::LoadText(const char* text, size_t length)
{
	if (fContext == NULL)
		return B_NO_MEMORY;
	// Text that does not compile gives NULL, which SetKeymap turns into B_BAD_VALUE without
	// touching the current keymap.
	return SetKeymap(xkb_keymap_new_from_buffer(fContext, text, length,
		XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
}


void
KeyboardMap::SetState(uint32 depressed, uint32 latched, uint32 locked,
	uint32 group)
{
	// The group goes in as the locked layout; the two zeros are the depressed and latched layouts.
	if (fState != NULL)
		xkb_state_update_mask(fState, depressed, latched, locked, 0, 0, group);
}


uint32
KeyboardMap::Keysym(uint32 key) const
{
	if (fState == NULL)
		return XKB_KEY_NoSymbol;
	return xkb_state_key_get_one_sym(fState, key);
}


bool
KeyboardMap::KeyBytes(uint32 key, char bytes[5]) const
{
	xkb_keysym_t keysym = Keysym(key);
	return keysym != XKB_KEY_NoSymbol && KeysymBytes(keysym, bytes);
}


bool
KeyboardMap::Repeats(uint32 key) const
{
	return fKeymap != NULL && xkb_keymap_key_repeats(fKeymap, key) != 0;
}


uint16
KeyboardMap::ModifierState() const
{
	if (fState == NULL)
		return 0;
	uint16 state = 0;
	for (const NamedModifier& modifier : kNamedModifiers) {
		// A keymap without a modifier of this name gives -1, so a plain truth test would report it
		// as held.
		if (xkb_state_mod_name_is_active(fState, modifier.name,
				XKB_STATE_MODS_EFFECTIVE)
			> 0)
			state |= modifier.mask;
	}
	return state;
}


bool
KeyboardMap::KeysymBytes(uint32 keysym, char bytes[5])
{
	// The table has to come first: Escape, Return and Tab stand for control characters, which the
	// character test further down refuses.
	for (const SpecialKey& key : kSpecialKeys) {
		if (key.keysym == keysym) {
			bytes[0] = key.byte;
			bytes[1] = '\0';
			return true;
		}
	}
	// All twelve function keys give the same byte; only the keysym tells them apart.
	if (keysym >= XKB_KEY_F1 && keysym <= XKB_KEY_F12) {
		bytes[0] = B_FUNCTION_KEY;
		bytes[1] = '\0';
		return true;
	}
	// Every other keysym that stands for a character (Latin, Greek,
	// Cyrillic, Unicode keysyms, ...) as XKB spells it; control characters
	// and keysyms without one give none.
	uint32 character = xkb_keysym_to_utf32(keysym);
	// A keysym without a character gives 0 and is refused here as well.
	if (character < 0x20 || character == 0x7f
		|| (character >= 0x80 && character < 0xa0))
		return false;
	// xkbcommon wants room for 7 bytes, whatever the character needs.
	char spelled[8];
	int length = xkb_keysym_to_utf8(keysym, spelled, sizeof(spelled));
	// The length counts the closing NUL: 2 for an ASCII letter, 5 for a four-byte character, which
	// just fills bytes.
	if (length <= 1 || length > 5)
		return false;
	memcpy(bytes, spelled, length);
	return true;
}


uint16
KeyboardMap::CommandKeyMask(const char* setting)
{
	// Alt is Mod1 and Super Mod4 on nearly every layout.
	if (setting != NULL && strcasecmp(setting, "alt") == 0)
		return kAltMask;
	if (setting != NULL && strcasecmp(setting, "super") == 0)
		return kSuperMask;
	// NULL, an empty string, "ctrl" and unknown names all end up here.
	return kControlMask;
}


uint16
KeyboardMap::CommandKeySetting()
{
	// The initializer runs once, even with several threads calling, so later changes to the
	// environment have no effect.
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
KeyboardMap::Modifiers(uint16 state, uint16 commandMask)
{
	if (commandMask == 0)
		commandMask = CommandKeySetting();
	// With Ctrl as the command key, Alt becomes control and Super stays option, so a state of 0x44
	// (Ctrl and Super) gives B_COMMAND_KEY and B_OPTION_KEY. With Super as the command key, Ctrl
	// stays control and Alt becomes option.
	uint16 controlMask = commandMask == kControlMask ? kAltMask : kControlMask;
	uint16 optionMask = commandMask == kSuperMask ? kAltMask : kSuperMask;
	const StateBit modifierBits[] = {
		{kShiftMask, B_SHIFT_KEY},
		{commandMask, B_COMMAND_KEY},
		{controlMask, B_CONTROL_KEY},
		{optionMask, B_OPTION_KEY},
		{kLockMask, B_CAPS_LOCK},
		{kNumLockMask, B_NUM_LOCK},
	};
	uint32 result = 0;
	for (const StateBit& bit : modifierBits) {
		if (state & bit.mask)
			result |= bit.bit;
	}
	return result;
}

} // namespace BPrivate
