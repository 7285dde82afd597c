#ifndef _WAYLAND_SEAT_H
#define _WAYLAND_SEAT_H

#include "display/DisplayBackend.h"
#include "display/wayland/WaylandCursor.h"
#include "display/wayland/WaylandKeymap.h"

#include <wayland-util.h>

#include <OS.h>

#include <memory>

struct wl_keyboard;
struct wl_pointer;
struct wl_seat;
struct wl_surface;

namespace BPrivate {

class WaylandConnection;

// The seat's pointer and keyboard as the screen's input: pointer events in
// the coordinates of the window under the pointer (the compositor routes
// them, a held button keeping them on the window pressed), keys to the
// window with the keyboard focus through the compositor's keymap. Runs
// under the backend's lock, on the thread that dispatches.
class WaylandSeat {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// -1 for a surface that is no window of ours (or gone).
		virtual int32 WindowIdFor(wl_surface* surface) = 0;
		// Input for the screen; the listener fills in the screen point.
		virtual void SeatInput(DisplayInputEvent& input) = 0;
		// A primary button press (down) or release on surface at where
		// in it; true when it was for a title bar of our own there, which
		// took it.
		virtual bool TitleBarPressed(wl_surface* surface, BPoint where,
			bool down, uint32 serial)
		{
			return false;
		}
	};

	WaylandSeat(WaylandConnection& connection, Listener* listener, int32 scale);
	~WaylandSeat();
	WaylandSeat(const WaylandSeat&) = delete;
	WaylandSeat& operator=(const WaylandSeat&) = delete;

	// NULL when the compositor offers no seat.
	wl_seat* Seat() const { return fSeat; }

	// The serial of the user's last press or key, for a pop-up's grab, and
	// the window of the last press (-1: none of ours).
	uint32 LastSerial() const { return fLastSerial; }
	int32 LastPressedWindow() const { return fPressedWindow; }
	int32 KeyboardWindow() const { return fKeyboardWindow; }
	// The serial of the last press, which a drag starts with.
	uint32 PressSerial() const { return fPressSerial; }

	// The compositor took the pointer for a drag and has let it go: the
	// buttons held are up, though no release came (it went to the drag).
	void DragReleased();

	// When the key held next repeats (system_time()), B_INFINITE_TIMEOUT
	// while none is held.
	bigtime_t RepeatDeadline() const;
	// Posts the repeats due by now.
	void Repeat(bigtime_t now);

	// The window that had the pointer or the keyboard is gone.
	void WindowGone(int32 id);

private:
	void PostPointer(DisplayInputEvent::Kind kind);
	// A key down or up of the keyboard's window; false when the key gives
	// no bytes.
	bool PostKey(DisplayInputEvent::Kind kind, uint32 key);

	static void Capabilities(void* data, wl_seat* seat, uint32 capabilities);
	static void Name(void* data, wl_seat* seat, const char* name);

	static void PointerEntered(void* data, wl_pointer* pointer, uint32 serial,
		wl_surface* surface, wl_fixed_t x, wl_fixed_t y);
	static void PointerLeft(void* data, wl_pointer* pointer, uint32 serial,
		wl_surface* surface);
	static void PointerMoved(void* data, wl_pointer* pointer, uint32 time,
		wl_fixed_t x, wl_fixed_t y);
	static void PointerButton(void* data, wl_pointer* pointer, uint32 serial,
		uint32 time, uint32 button, uint32 state);
	static void PointerAxis(void* data, wl_pointer* pointer, uint32 time,
		uint32 axis, wl_fixed_t value);

	static void KeymapChanged(void* data, wl_keyboard* keyboard, uint32 format,
		int32 fd, uint32 size);
	static void KeyboardEntered(void* data, wl_keyboard* keyboard,
		uint32 serial, wl_surface* surface, wl_array* keys);
	static void KeyboardLeft(void* data, wl_keyboard* keyboard, uint32 serial,
		wl_surface* surface);
	static void Key(void* data, wl_keyboard* keyboard, uint32 serial,
		uint32 time, uint32 key, uint32 state);
	static void ModifiersChanged(void* data, wl_keyboard* keyboard,
		uint32 serial, uint32 depressed, uint32 latched, uint32 locked,
		uint32 group);
	static void RepeatInfo(void* data, wl_keyboard* keyboard, int32 rate,
		int32 delay);

	wl_seat* fSeat;
	Listener* fListener;
	WaylandCursor fCursor;
	WaylandKeymap fKeymap;
	wl_pointer* fPointer;
	wl_keyboard* fKeyboard;

	// The window under the pointer (-1: none of ours) and the point in it.
	int32 fPointerWindow;
	// The surface under the pointer, a window's or not.
	wl_surface* fPointerSurface;
	BPoint fPointerWhere;
	uint32 fButtons;
	int32 fKeyboardWindow;
	uint32 fLastSerial;
	uint32 fPressSerial;
	int32 fPressedWindow;

	// Key repeat as the compositor asks for it: rate a second (0: none)
	// after delay; the key held (an XKB code, 0: none) and when it next
	// repeats.
	int32 fRepeatRate;
	bigtime_t fRepeatDelay;
	uint32 fRepeatKey;
	bigtime_t fRepeatDeadline;
};

} // namespace BPrivate

#endif
