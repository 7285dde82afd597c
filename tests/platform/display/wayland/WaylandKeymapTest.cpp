// Keys through a compositor's keymap: the bytes and modifiers a key gives on
// several layouts, the way a wl_keyboard hands its keymap over (the XKB text
// of a keymap compiled here, as compositors compile theirs).

#include "display/wayland/WaylandKeymap.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <xkbcommon/xkbcommon.h>

#include <stdlib.h>

#include <string>

namespace {

// Kernel key codes (linux/input-event-codes.h) and their XKB codes.
const uint32 kXkb = 8;
const uint32 kKeyEscape = 1;
const uint32 kKeyBackspace = 14;
const uint32 kKeyQ = 16;
const uint32 kKeyY = 21;
const uint32 kKeySemicolon = 39;
const uint32 kKeyLeftShift = 42;
const uint32 kKeyLeft = 105;


// The text and the modifier masks of a layout's keymap.
class Layout {
public:
	explicit Layout(const char* layout) :
		fContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS))
	{
		xkb_rule_names names = {NULL, NULL, layout, NULL, NULL};
		fKeymap = xkb_keymap_new_from_names(fContext, &names,
			XKB_KEYMAP_COMPILE_NO_FLAGS);
	}

	~Layout()
	{
		xkb_keymap_unref(fKeymap);
		xkb_context_unref(fContext);
	}

	std::string Text() const
	{
		if (fKeymap == NULL)
			return std::string();
		char* text = xkb_keymap_get_as_string(fKeymap,
			XKB_KEYMAP_FORMAT_TEXT_V1);
		std::string copy = text;
		free(text);
		return copy;
	}

	// The mask of a modifier by its name ("Shift", "Control", "Mod5").
	uint32 Mask(const char* name) const
	{
		return 1u << xkb_keymap_mod_get_index(fKeymap, name);
	}

private:
	xkb_context* fContext;
	xkb_keymap* fKeymap;
};

} // namespace


TEST(WaylandKeymap, KeysGiveTheLayoutsCharactersAndTheKitsKeys)
{
	struct Case {
		const char* layout;
		uint32 key;
		const char* modifier; // NULL: none
		const char* bytes; // NULL: none
		uint32 modifiers;
	};
	const char kEscape[] = {B_ESCAPE, 0};
	const char kBackspace[] = {B_BACKSPACE, 0};
	const char kLeftArrow[] = {B_LEFT_ARROW, 0};
	const Case kCases[] = {
		{"us", kKeyQ, NULL, "q", 0},
		{"us", kKeyQ, "Shift", "Q", B_SHIFT_KEY},
		// The command key keeps the letter (Ctrl+Q is 'q', not a control
		// character).
		{"us", kKeyQ, "Control", "q", B_COMMAND_KEY},
		{"us", kKeyQ, "Mod1", "q", B_CONTROL_KEY},
		{"us", kKeyEscape, NULL, kEscape, 0},
		{"us", kKeyBackspace, NULL, kBackspace, 0},
		{"us", kKeyLeft, NULL, kLeftArrow, 0},
		{"us", kKeyLeftShift, NULL, NULL, 0},
		{"de", kKeyY, NULL, "z", 0},
		{"de", kKeySemicolon, NULL, "\xc3\xb6", 0},
		// AltGr is the third level.
		{"de", kKeyQ, "Mod5", "@", 0},
		// A keysym outside Latin-1 and Unicode's own range.
		{"ru", kKeyQ, NULL, "\xd0\xb9", 0},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.key) + " "
			+ (c.modifier != NULL ? c.modifier : "-"));
		Layout layout(c.layout);
		BPrivate::WaylandKeymap keymap;
		ASSERT_EQ(B_OK, keymap.Load(layout.Text()));
		if (c.modifier != NULL)
			keymap.SetModifiers(layout.Mask(c.modifier), 0, 0, 0);
		char bytes[5];
		bool gives = keymap.KeyBytes(c.key + kXkb, bytes);
		EXPECT_EQ(c.bytes != NULL, gives);
		if (c.bytes != NULL && gives) {
			EXPECT_STREQ(c.bytes, bytes);
		}
		EXPECT_EQ(c.modifiers,
			keymap.Modifiers()
				& (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY));
	}
}


TEST(WaylandKeymap, ABadKeymapKeepsTheOneThereWas)
{
	BPrivate::WaylandKeymap keymap;
	char bytes[5];
	EXPECT_FALSE(keymap.KeyBytes(kKeyQ + kXkb, bytes));
	EXPECT_NE(B_OK, keymap.Load("xkb_keymap { this is no keymap"));
	EXPECT_FALSE(keymap.IsLoaded());

	Layout us("us");
	ASSERT_EQ(B_OK, keymap.Load(us.Text()));
	EXPECT_NE(B_OK, keymap.Load("xkb_keymap { this is no keymap"));
	ASSERT_TRUE(keymap.KeyBytes(kKeyQ + kXkb, bytes));
	EXPECT_STREQ("q", bytes);
}
