// A pointer and a keyboard of the tests' own on a Wayland compositor, through
// its virtual pointer and virtual keyboard interfaces. They stay plugged in
// as long as the program runs, so that clients started after it see a seat
// with both. Commands, one a line on standard input, each answered "ok"
// once the compositor has handled it (a round trip), or "error ...":
//   move X Y             the pointer to (X, Y) on the output
//   press [right]        a button down (the left one unless named)
//   release [right]
//   key NAME [MODIFIER]  a key by its keysym name ("q", "Escape"), pressed
//                        and released, with "ctrl", "shift" or "alt" held
//   hold NAME            a key pressed and held
//   lift NAME            a held key released
// Usage: wayland_input WIDTHxHEIGHT (the output's size in logical pixels).

#include "virtual-keyboard-client-protocol.h"
#include "virtual-pointer-client-protocol.h"

#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <iostream>
#include <sstream>
#include <string>

namespace {

// Kernel codes (linux/input-event-codes.h).
const uint32_t kButtonLeft = 0x110;
const uint32_t kButtonRight = 0x111;
const uint32_t kKeyLeftCtrl = 29;
const uint32_t kKeyLeftShift = 42;
const uint32_t kKeyLeftAlt = 56;
// XKB key codes are the kernel's plus 8.
const uint32_t kXkbOffset = 8;

struct Globals {
	wl_seat* seat = NULL;
	zwlr_virtual_pointer_manager_v1* pointers = NULL;
	zwp_virtual_keyboard_manager_v1* keyboards = NULL;
};


void
global(void* data, wl_registry* registry, uint32_t name, const char* interface,
	uint32_t version)
{
	Globals* globals = (Globals*)data;
	if (strcmp(interface, wl_seat_interface.name) == 0 && globals->seat == NULL)
		globals->seat = (wl_seat*)wl_registry_bind(registry, name,
			&wl_seat_interface, 1);
	else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name)
		== 0)
		globals->pointers = (zwlr_virtual_pointer_manager_v1*)
			wl_registry_bind(registry, name,
				&zwlr_virtual_pointer_manager_v1_interface, 1);
	else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name)
		== 0)
		globals->keyboards = (zwp_virtual_keyboard_manager_v1*)
			wl_registry_bind(registry, name,
				&zwp_virtual_keyboard_manager_v1_interface, 1);
}


void
global_removed(void* data, wl_registry* registry, uint32_t name)
{
}


uint32_t
now()
{
	timespec time;
	clock_gettime(CLOCK_MONOTONIC, &time);
	return (uint32_t)(time.tv_sec * 1000 + time.tv_nsec / 1000000);
}


class Keyboard {
public:
	Keyboard(zwp_virtual_keyboard_v1* keyboard) :
		fKeyboard(keyboard),
		fContext(xkb_context_new(XKB_CONTEXT_NO_FLAGS)),
		fKeymap(NULL)
	{
		xkb_rule_names names = {NULL, NULL, "us", NULL, NULL};
		fKeymap = xkb_keymap_new_from_names(fContext, &names,
			XKB_KEYMAP_COMPILE_NO_FLAGS);
	}

	~Keyboard()
	{
		xkb_keymap_unref(fKeymap);
		xkb_context_unref(fContext);
	}

	bool Upload()
	{
		if (fKeymap == NULL)
			return false;
		char* text = xkb_keymap_get_as_string(fKeymap,
			XKB_KEYMAP_FORMAT_TEXT_V1);
		size_t size = strlen(text) + 1;
		int fd = memfd_create("keymap", MFD_CLOEXEC);
		bool written = fd >= 0 && write(fd, text, size) == (ssize_t)size;
		free(text);
		if (written)
			zwp_virtual_keyboard_v1_keymap(fKeyboard,
				WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, size);
		if (fd >= 0)
			close(fd);
		return written;
	}

	// The kernel code of the key whose first level is the keysym named.
	bool CodeFor(const std::string& name, uint32_t* code)
	{
		xkb_keysym_t wanted = xkb_keysym_from_name(name.c_str(),
			XKB_KEYSYM_NO_FLAGS);
		if (wanted == XKB_KEY_NoSymbol)
			return false;
		for (xkb_keycode_t key = xkb_keymap_min_keycode(fKeymap);
			 key <= xkb_keymap_max_keycode(fKeymap); key++) {
			const xkb_keysym_t* syms;
			int count = xkb_keymap_key_get_syms_by_level(fKeymap, key, 0, 0,
				&syms);
			if (count > 0 && syms[0] == wanted && key >= kXkbOffset) {
				*code = key - kXkbOffset;
				return true;
			}
		}
		return false;
	}

	// Presses (down) or releases a key alone.
	bool Set(const std::string& name, bool down)
	{
		uint32_t code;
		if (!CodeFor(name, &code))
			return false;
		zwp_virtual_keyboard_v1_key(fKeyboard, now(), code,
			down ? WL_KEYBOARD_KEY_STATE_PRESSED
				 : WL_KEYBOARD_KEY_STATE_RELEASED);
		return true;
	}

	bool Type(const std::string& name, const std::string& modifier)
	{
		uint32_t code;
		if (!CodeFor(name, &code))
			return false;
		uint32_t modifierCode = 0;
		const char* modifierName = NULL;
		if (modifier == "ctrl") {
			modifierCode = kKeyLeftCtrl;
			modifierName = XKB_MOD_NAME_CTRL;
		} else if (modifier == "shift") {
			modifierCode = kKeyLeftShift;
			modifierName = XKB_MOD_NAME_SHIFT;
		} else if (modifier == "alt") {
			modifierCode = kKeyLeftAlt;
			modifierName = XKB_MOD_NAME_ALT;
		} else if (!modifier.empty())
			return false;

		uint32_t mask = 0;
		if (modifierName != NULL) {
			mask = 1u << xkb_keymap_mod_get_index(fKeymap, modifierName);
			zwp_virtual_keyboard_v1_key(fKeyboard, now(), modifierCode,
				WL_KEYBOARD_KEY_STATE_PRESSED);
			zwp_virtual_keyboard_v1_modifiers(fKeyboard, mask, 0, 0, 0);
		}
		zwp_virtual_keyboard_v1_key(fKeyboard, now(), code,
			WL_KEYBOARD_KEY_STATE_PRESSED);
		zwp_virtual_keyboard_v1_key(fKeyboard, now(), code,
			WL_KEYBOARD_KEY_STATE_RELEASED);
		if (modifierName != NULL) {
			zwp_virtual_keyboard_v1_key(fKeyboard, now(), modifierCode,
				WL_KEYBOARD_KEY_STATE_RELEASED);
			zwp_virtual_keyboard_v1_modifiers(fKeyboard, 0, 0, 0, 0);
		}
		return true;
	}

private:
	zwp_virtual_keyboard_v1* fKeyboard;
	xkb_context* fContext;
	xkb_keymap* fKeymap;
};

} // namespace


int
main(int argc, char** argv)
{
	unsigned width = 0, height = 0;
	if (argc != 2 || sscanf(argv[1], "%ux%u", &width, &height) != 2
		|| width == 0 || height == 0) {
		fprintf(stderr, "usage: wayland_input WIDTHxHEIGHT\n");
		return 2;
	}
	wl_display* display = wl_display_connect(NULL);
	if (display == NULL) {
		fprintf(stderr, "wayland_input: no compositor\n");
		return 1;
	}
	Globals globals;
	static const wl_registry_listener listener = {global, global_removed};
	wl_registry* registry = wl_display_get_registry(display);
	wl_registry_add_listener(registry, &listener, &globals);
	wl_display_roundtrip(display);
	if (globals.seat == NULL || globals.pointers == NULL
		|| globals.keyboards == NULL) {
		fprintf(stderr,
			"wayland_input: the compositor offers no virtual pointer or "
			"keyboard\n");
		return 1;
	}
	zwlr_virtual_pointer_v1* pointer
		= zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals
																	 .pointers,
			globals.seat);
	Keyboard keyboard(
		zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(globals
																	.keyboards,
			globals.seat));
	if (!keyboard.Upload()) {
		fprintf(stderr, "wayland_input: no keymap\n");
		return 1;
	}
	if (wl_display_roundtrip(display) < 0)
		return 1;
	std::cout << "ready" << std::endl;

	std::string line;
	while (std::getline(std::cin, line)) {
		std::istringstream words(line);
		std::string command;
		words >> command;
		bool done = true;
		if (command == "move") {
			unsigned x, y;
			done = (bool)(words >> x >> y) && x < width && y < height;
			if (done) {
				zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y,
					width, height);
				zwlr_virtual_pointer_v1_frame(pointer);
			}
		} else if (command == "press" || command == "release") {
			std::string which;
			words >> which;
			zwlr_virtual_pointer_v1_button(pointer, now(),
				which == "right" ? kButtonRight : kButtonLeft,
				command == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
								   : WL_POINTER_BUTTON_STATE_RELEASED);
			zwlr_virtual_pointer_v1_frame(pointer);
		} else if (command == "key") {
			std::string name, modifier;
			words >> name >> modifier;
			done = keyboard.Type(name, modifier);
		} else if (command == "hold" || command == "lift") {
			std::string name;
			words >> name;
			done = keyboard.Set(name, command == "hold");
		} else if (command == "quit") {
			break;
		} else
			done = false;
		if (wl_display_roundtrip(display) < 0) {
			std::cout << "error connection" << std::endl;
			return 1;
		}
		std::cout << (done ? "ok" : "error " + line) << std::endl;
	}
	wl_display_disconnect(display);
	return 0;
}
