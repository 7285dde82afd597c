/*
 * Turns the events of a wl_seat into DisplayInputEvents and hands them to the listener. The
 * constructor binds the seat and listens to it; Capabilities then gets and releases the pointer
 * and the keyboard, and the static callbacks find their WaylandSeat through data. The enter events
 * record the window id that later motion, button and key events, which name no surface, are posted
 * with. Key arms a repeat that no Wayland event drives: the caller waits until RepeatDeadline()
 * and then calls Repeat().
 */
#include "display/wayland/WaylandSeat.h"

#include "display/wayland/WaylandConnection.h"
#include "display/wayland/WaylandPoint.h"

#include <InterfaceDefs.h>

#include <wayland-client.h>

#include <unistd.h>

#include <algorithm>

namespace BPrivate {

namespace {

// XKB key codes are the kernel's plus 8, as X key codes are.
const uint32 kXkbKeyOffset = 8;
// The kernel's button codes (linux/input-event-codes.h, whose KEY_UP and
// KEY_DOWN would clash with the screen's event kinds).
const uint32 kButtonLeft = 0x110;
const uint32 kButtonRight = 0x111;
const uint32 kButtonMiddle = 0x112;


uint32
button_for(uint32 code)
{
	switch (code) {
		case kButtonLeft:
			return B_PRIMARY_MOUSE_BUTTON;
		case kButtonRight:
			return B_SECONDARY_MOUSE_BUTTON;
		case kButtonMiddle:
			return B_TERTIARY_MOUSE_BUTTON;
		// Zero means no button we report: PointerButton returns on it before it touches the
		// serials or fButtons.
		default:
			return 0;
	}
}


// release came with version 3 of the seat; before it, only the proxy goes.
void
release_pointer(wl_pointer* pointer)
{
	if (wl_pointer_get_version(pointer) >= WL_POINTER_RELEASE_SINCE_VERSION)
		wl_pointer_release(pointer);
	else
		wl_pointer_destroy(pointer);
}


void
release_keyboard(wl_keyboard* keyboard)
{
	// The release request is unknown to a keyboard older than version 3, and sending it would be a
	// protocol error that ends the connection.
	if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION)
		wl_keyboard_release(keyboard);
	else
		wl_keyboard_destroy(keyboard);
}

} // namespace


WaylandSeat::WaylandSeat(WaylandConnection& connection, Listener* listener,
	int32 scale) :
	fSeat(connection.BindSeat()),
	fListener(listener),
	fCursor(connection.Compositor(), connection.Shm(), scale),
	fPointer(NULL),
	fKeyboard(NULL),
	fPointerWindow(-1),
	fPointerSurface(NULL),
	fButtons(0),
	fKeyboardWindow(-1),
	fLastSerial(0),
	fPressSerial(0),
	fPressedWindow(-1),
	fRepeatRate(25),
	fRepeatDelay(600000),
	fRepeatKey(0),
	fRepeatDeadline(B_INFINITE_TIMEOUT)
{
	// Without a seat no callback ever comes: the windows stay -1 and RepeatDeadline() stays
	// infinite.
	if (fSeat == NULL)
		return;
	// Static because libwayland keeps the pointer to the listener, not a copy of it.
	static const wl_seat_listener seatListener = {
		&WaylandSeat::Capabilities,
		&WaylandSeat::Name,
	};
	wl_seat_add_listener(fSeat, &seatListener, this);
}


WaylandSeat::~WaylandSeat()
{
	if (fPointer != NULL)
		release_pointer(fPointer);
	if (fKeyboard != NULL)
		release_keyboard(fKeyboard);
	if (fSeat != NULL) {
		if (wl_seat_get_version(fSeat) >= WL_SEAT_RELEASE_SINCE_VERSION)
			wl_seat_release(fSeat);
		else
			wl_seat_destroy(fSeat);
	}
}


void
WaylandSeat::WindowGone(int32 id)
{
	if (fPointerWindow == id)
		fPointerWindow = -1;
	if (fKeyboardWindow == id) {
		fKeyboardWindow = -1;
		// Stops the repeat at once, so that RepeatDeadline() no longer wakes the caller for a
		// window that is gone.
		fRepeatKey = 0;
	}
	if (fPressedWindow == id)
		fPressedWindow = -1;
}


void
WaylandSeat::Capabilities(void* data, wl_seat* seat, uint32 capabilities)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// The event carries the full set of capabilities, not a change, so it is compared with the
	// objects held: a set announced twice gets no second pointer.
	bool hasPointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
	if (hasPointer && self->fPointer == NULL) {
		self->fPointer = wl_seat_get_pointer(seat);
		static const wl_pointer_listener pointerListener = {
			&WaylandSeat::PointerEntered,
			&WaylandSeat::PointerLeft,
			&WaylandSeat::PointerMoved,
			&WaylandSeat::PointerButton,
			&WaylandSeat::PointerAxis,
			// Frames and axis details come only with version 5.
			nullptr,
			nullptr,
			nullptr,
			nullptr,
			nullptr,
		};
		wl_pointer_add_listener(self->fPointer, &pointerListener, self);
	} else if (!hasPointer && self->fPointer != NULL) {
		release_pointer(self->fPointer);
		self->fPointer = NULL;
		self->fPointerWindow = -1;
		// No release can come through the pointer just given up, so a button still marked as held
		// would stay so in later events.
		self->fButtons = 0;
	}

	bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
	if (hasKeyboard && self->fKeyboard == NULL) {
		self->fKeyboard = wl_seat_get_keyboard(seat);
		static const wl_keyboard_listener keyboardListener = {
			&WaylandSeat::KeymapChanged,
			&WaylandSeat::KeyboardEntered,
			&WaylandSeat::KeyboardLeft,
			&WaylandSeat::Key,
			&WaylandSeat::ModifiersChanged,
			&WaylandSeat::RepeatInfo,
		};
		wl_keyboard_add_listener(self->fKeyboard, &keyboardListener, self);
	} else if (!hasKeyboard && self->fKeyboard != NULL) {
		release_keyboard(self->fKeyboard);
		self->fKeyboard = NULL;
		self->fKeyboardWindow = -1;
	}
}


void
WaylandSeat::Name(void* data, wl_seat* seat, const char* name)
{
}


// #pragma mark - pointer


void
WaylandSeat::PostPointer(DisplayInputEvent::Kind kind)
{
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = fPointerWindow;
	input.where = fPointerWhere;
	input.buttons = fButtons;
	input.modifiers = fKeymap.Modifiers();
	fListener->SeatInput(input);
}


void
WaylandSeat::PointerEntered(void* data, wl_pointer* pointer, uint32 serial,
	wl_surface* surface, wl_fixed_t x, wl_fixed_t y)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// After an enter the cursor's image is undefined until the client sets it, and the request has
	// to carry this enter's serial.
	self->fCursor.Set(pointer, serial);
	self->fPointerWindow = self->fListener->WindowIdFor(surface);
	self->fPointerSurface = surface;
	self->fPointerWhere = wayland_point(x, y);
	// The enter brings a position of its own and a motion need not follow, so it is posted as a
	// move.
	self->PostPointer(DisplayInputEvent::POINTER_MOVED);
}


void
WaylandSeat::PointerLeft(void* data, wl_pointer* pointer, uint32 serial,
	wl_surface* surface)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// Over none of ours now; the screen keeps the point last seen.
	self->fPointerWindow = -1;
	self->fPointerSurface = NULL;
	// Not through PostPointer, which would send fPointerWhere as if the pointer were still there.
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::POINTER_MOVED;
	input.buttons = self->fButtons;
	input.modifiers = self->fKeymap.Modifiers();
	self->fListener->SeatInput(input);
}


void
WaylandSeat::PointerMoved(void* data, wl_pointer* pointer, uint32 time,
	wl_fixed_t x, wl_fixed_t y)
{
	WaylandSeat* self = (WaylandSeat*)data;
	self->fPointerWhere = wayland_point(x, y);
	self->PostPointer(DisplayInputEvent::POINTER_MOVED);
}


void
WaylandSeat::PointerButton(void* data, wl_pointer* pointer, uint32 serial,
	uint32 time, uint32 code, uint32 state)
{
	WaylandSeat* self = (WaylandSeat*)data;
	uint32 button = button_for(code);
	if (button == 0)
		return;
	bool down = state == WL_POINTER_BUTTON_STATE_PRESSED;
	if (down) {
		// Set on a press and left alone by the release, so the serials and the window keep naming
		// the press. Key moves fLastSerial on too, but not fPressSerial.
		self->fLastSerial = serial;
		self->fPressSerial = serial;
		self->fPressedWindow = self->fPointerWindow;
	}
	// Updated before the title bar is asked, so the mask is right even when the bar takes the
	// event. The event posted carries the state after the change: with the primary button (1)
	// held, pressing the secondary (2) posts 3, and releasing the primary then posts 2.
	if (down)
		self->fButtons |= button;
	else
		self->fButtons &= ~button;
	if (button == B_PRIMARY_MOUSE_BUTTON
		&& self->fListener->TitleBarPressed(self->fPointerSurface,
			self->fPointerWhere, down, serial))
		return;
	self->PostPointer(
		down ? DisplayInputEvent::BUTTON_DOWN : DisplayInputEvent::BUTTON_UP);
}


// The release goes to the window the press was in, at the point where the
// pointer was last seen in it.
void
WaylandSeat::DragReleased()
{
	// Nothing held means the release was already seen, so a second call posts nothing.
	if (fButtons == 0)
		return;
	fButtons = 0;
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::BUTTON_UP;
	input.windowId = fPointerWindow;
	input.where = fPointerWhere;
	input.buttons = 0;
	input.modifiers = fKeymap.Modifiers();
	fListener->SeatInput(input);
}


void
WaylandSeat::PointerAxis(void* data, wl_pointer* pointer, uint32 time,
	uint32 axis, wl_fixed_t value)
{
}


// #pragma mark - keyboard


void
WaylandSeat::KeymapChanged(void* data, wl_keyboard* keyboard, uint32 format,
	int32 fd, uint32 size)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// Text in another format is not loaded, and the keymap there was stays in use.
	if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1)
		self->fKeymap.Load(fd, size);
	// The descriptor is ours with each event, loaded or not, and Load leaves it open.
	close(fd);
}


void
WaylandSeat::KeyboardEntered(void* data, wl_keyboard* keyboard, uint32 serial,
	wl_surface* surface, wl_array* keys)
{
	WaylandSeat* self = (WaylandSeat*)data;
	self->fKeyboardWindow = self->fListener->WindowIdFor(surface);
	// A surface that is no window of ours activates nothing, and PostKey drops the keys that
	// follow.
	if (self->fKeyboardWindow < 0)
		return;
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::WINDOW_ACTIVATED;
	input.windowId = self->fKeyboardWindow;
	self->fListener->SeatInput(input);
}


void
WaylandSeat::KeyboardLeft(void* data, wl_keyboard* keyboard, uint32 serial,
	wl_surface* surface)
{
	WaylandSeat* self = (WaylandSeat*)data;
	self->fKeyboardWindow = -1;
	// The release of a held key goes elsewhere once the focus is gone, so nothing later would end
	// the repeat.
	self->fRepeatKey = 0;
}


bool
WaylandSeat::PostKey(DisplayInputEvent::Kind kind, uint32 key)
{
	char bytes[5];
	// False means that nothing was posted, which also keeps Key from arming a repeat.
	if (fKeyboardWindow < 0 || !fKeymap.KeyBytes(key, bytes))
		return false;
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = fKeyboardWindow;
	input.bytes = bytes;
	input.key = key;
	input.modifiers = fKeymap.Modifiers();
	input.buttons = fButtons;
	fListener->SeatInput(input);
	return true;
}


void
WaylandSeat::Key(void* data, wl_keyboard* keyboard, uint32 serial, uint32 time,
	uint32 code, uint32 state)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// The keymap is looked up by XKB code: the kernel's 30 becomes 38.
	uint32 key = code + kXkbKeyOffset;
	bool down = state == WL_KEYBOARD_KEY_STATE_PRESSED;
	if (down)
		self->fLastSerial = serial;
	// Only the key pressed last repeats, until it is released.
	if (down || key == self->fRepeatKey)
		self->fRepeatKey = 0;
	bool posted = self->PostKey(down ? DisplayInputEvent::KEY_DOWN
									 : DisplayInputEvent::KEY_UP,
		key);
	// Armed after the press itself was posted. With A held, pressing B hands the repeat to B, and
	// releasing A then leaves it alone, as A is no longer fRepeatKey. A press that gives no bytes
	// ends the old repeat and starts none.
	if (posted && down && self->fRepeatRate > 0 && self->fKeymap.Repeats(key)) {
		self->fRepeatKey = key;
		self->fRepeatDeadline = system_time() + self->fRepeatDelay;
	}
}


bigtime_t
WaylandSeat::RepeatDeadline() const
{
	// fRepeatKey decides, since fRepeatDeadline keeps its old value after a repeat ends.
	return fRepeatKey != 0 ? fRepeatDeadline : B_INFINITE_TIMEOUT;
}


void
WaylandSeat::Repeat(bigtime_t now)
{
	// The rate can be 0, which must not reach the division below.
	if (fRepeatKey == 0 || fRepeatRate <= 0)
		return;
	bigtime_t interval = 1000000 / fRepeatRate;
	// A thread that fell behind posts one repeat, not a burst.
	if (now >= fRepeatDeadline) {
		PostKey(DisplayInputEvent::KEY_DOWN, fRepeatKey);
		// On time, the rhythm holds: at 25 a second the interval is 40000, so a deadline of
		// 1000000 served at 1010000 moves to 1040000. Served at 1100000 it would still lie in the
		// past, so it becomes 1100001 and the repeats missed are skipped.
		fRepeatDeadline = std::max(fRepeatDeadline + interval, now + 1);
	}
}


void
WaylandSeat::ModifiersChanged(void* data, wl_keyboard* keyboard, uint32 serial,
	uint32 depressed, uint32 latched, uint32 locked, uint32 group)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// Modifiers come in an event of their own; the state holds for the keys and pointer events
	// posted until the next one.
	self->fKeymap.SetModifiers(depressed, latched, locked, group);
}


void
WaylandSeat::RepeatInfo(void* data, wl_keyboard* keyboard, int32 rate,
	int32 delay)
{
	WaylandSeat* self = (WaylandSeat*)data;
	// The cap keeps Repeat's interval at 1000 microseconds or more; a rate above 1000000 would
	// make it 0. A negative rate counts as no repeat.
	self->fRepeatRate = rate > 0 ? std::min<int32>(rate, 1000) : 0;
	// Milliseconds to microseconds, widened first so that a large delay does not overflow. A new
	// delay counts from the next press.
	self->fRepeatDelay = (bigtime_t)std::max<int32>(delay, 0) * 1000;
}

} // namespace BPrivate
