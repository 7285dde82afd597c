#include "display/wayland/WaylandKeymap.h"

#include "display/x11/X11Keymap.h"

#include <xkbcommon/xkbcommon.h>

#include <string.h>
#include <sys/mman.h>

namespace BPrivate {

namespace {

// The X modifier masks X11Keymap turns into the kits' bits, by the names
// XKB gives the same modifiers.
struct NamedModifier {
	const char* name;
	uint16 mask;
};

const NamedModifier kModifiers[] = {
	{XKB_MOD_NAME_SHIFT, XCB_MOD_MASK_SHIFT},
	{XKB_MOD_NAME_CAPS, XCB_MOD_MASK_LOCK},
	{XKB_MOD_NAME_CTRL, XCB_MOD_MASK_CONTROL},
	{XKB_MOD_NAME_ALT, XCB_MOD_MASK_1},
	{XKB_MOD_NAME_NUM, XCB_MOD_MASK_2},
	{XKB_MOD_NAME_LOGO, XCB_MOD_MASK_4},
};

} // namespace


WaylandKeymap::WaylandKeymap() :
	fContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)),
	fKeymap(NULL),
	fState(NULL)
{
}


WaylandKeymap::~WaylandKeymap()
{
	xkb_state_unref(fState);
	xkb_keymap_unref(fKeymap);
	xkb_context_unref(fContext);
}


status_t
WaylandKeymap::Load(int fd, uint32 size)
{
	if (size == 0)
		return B_BAD_VALUE;
	void* text = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
	if (text == MAP_FAILED)
		return B_ERROR;
	// The text ends with its NUL, which the string leaves out.
	std::string copy((const char*)text, strnlen((const char*)text, size));
	munmap(text, size);
	return Load(copy);
}


status_t
WaylandKeymap::Load(const std::string& text)
{
	if (fContext == NULL)
		return B_NO_MEMORY;
	xkb_keymap* keymap = xkb_keymap_new_from_string(fContext, text.c_str(),
		XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS);
	if (keymap == NULL)
		return B_BAD_VALUE;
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


void
WaylandKeymap::SetModifiers(uint32 depressed, uint32 latched, uint32 locked,
	uint32 group)
{
	if (fState != NULL)
		xkb_state_update_mask(fState, depressed, latched, locked, 0, 0, group);
}


bool
WaylandKeymap::KeyBytes(uint32 key, char bytes[5]) const
{
	if (fState == NULL)
		return false;
	// The keysym names the kits' special keys, and the character for
	// Latin and Unicode keysyms regardless of Ctrl (Ctrl+Q is 'q').
	xkb_keysym_t keysym = xkb_state_key_get_one_sym(fState, key);
	if (keysym == XKB_KEY_NoSymbol)
		return false;
	if (X11Keymap::KeyBytes(keysym, bytes))
		return true;
	// Other keysyms (Greek, Cyrillic, ...) as XKB spells them.
	uint32 character = xkb_keysym_to_utf32(keysym);
	if (character < 0x20 || character == 0x7f)
		return false;
	// xkbcommon wants room for 7 bytes, whatever the character needs.
	char spelled[8];
	int length = xkb_keysym_to_utf8(keysym, spelled, sizeof(spelled));
	if (length <= 1 || length > 5)
		return false;
	memcpy(bytes, spelled, length);
	return true;
}


bool
WaylandKeymap::Repeats(uint32 key) const
{
	return fKeymap != NULL && xkb_keymap_key_repeats(fKeymap, key) != 0;
}


uint32
WaylandKeymap::Modifiers() const
{
	if (fState == NULL)
		return 0;
	uint16 state = 0;
	for (const NamedModifier& modifier : kModifiers) {
		if (xkb_state_mod_name_is_active(fState, modifier.name,
				XKB_STATE_MODS_EFFECTIVE)
			> 0)
			state |= modifier.mask;
	}
	return X11Keymap::Modifiers(state);
}

} // namespace BPrivate
