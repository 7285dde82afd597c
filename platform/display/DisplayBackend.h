#ifndef _DISPLAY_BACKEND_H
#define _DISPLAY_BACKEND_H

// The interface between the screen (Desktop) and the device that shows its
// windows. The screen owns the windows' stacking, the pointer, the focus and
// drag-and-drop (but for a device that holds every drag itself: OwnsDrags);
// a backend only mirrors windows on its device, shows their pixels and feeds
// the device's input back to the screen.

#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

class BMessage;

namespace BPrivate {

// A private feel (BWindow's window_feel) for a desktop layer: a window
// below all others, on every workspace, out of task bars and pagers, over
// the screen's work area (the backend sets its frame).
const int32 kDesktopWindowFeel = 0x1000;
// A private feel for a pop-up menu's window: over all others, shown at
// exactly its frame, never framed, placed or given the keyboard by a window
// manager (the screen still routes keys to it by its own focus).
const int32 kMenuWindowFeel = 0x1001;

// A window's pixels: 32 bits a pixel, bytes B, G, R, A in memory (B_RGB32),
// rows bytesPerRow apart, drawn at scale device pixels per unit. Valid only
// during the call that hands it over.
struct PixelBuffer {
	const uint8* bits;
	int32 width;
	int32 height;
	int32 bytesPerRow;
	int32 scale = 1;
};

// What a backend is told about a window. frame is in screen coordinates
// (edges inclusive: width() + 1 pixels across). type, look, feel and flags
// are the BWindow's values (window_type etc., Window.h).
struct DisplayWindowSettings {
	BRect frame;
	std::string title;
	int32 type;
	int32 look;
	int32 feel;
	uint32 flags;
	// The flag the screen itself acts on (B_AVOID_FOCUS): the window never
	// takes the focus, and a press does not raise it.
	bool avoidsFocus = false;
};

// Input from the device. buttons is the set held after the event
// (B_PRIMARY_MOUSE_BUTTON ...), modifiers the kits' modifier bits
// (InterfaceDefs.h).
//
// Pointer events and drops name the window under the pointer (windowId; -1
// for none of ours, or another program's window in front of it) and the
// point in that window's coordinates (where): every device that shows
// windows knows both. A global position is the device's convenience where
// it has one (X11: screenWhere with hasScreenWhere); without it the screen
// counts it from the window's frame. A device that knows only positions on
// the screen (the headless screen, the test harness) makes its events with
// OnScreen: the screen then finds the window by the frames it keeps.
struct DisplayInputEvent {
	enum Kind {
		POINTER_MOVED,
		BUTTON_DOWN, // buttons: held after the press
		BUTTON_UP, // buttons: held after the release
		KEY_DOWN, // to windowId, else the focus window
		KEY_UP,
		CLOSE_REQUESTED, // the user asked to close windowId
		WINDOW_MOVED, // by the user or the window manager: frame
		WINDOW_RESIZED, // frame
		WINDOW_ACTIVATED, // windowId became the focus window
		EXPOSED, // windowId must be presented again whole
		EXTERNAL_DRAG_MOVED, // a drag from another program hovers: message
		EXTERNAL_DRAG_EXITED,
		EXTERNAL_DROP, // dropped at where: message, replyTo, offset
		WINDOW_STACKED, // the device's order of windows: stacking
		FRAME_READY, // windowId may present its next frame (PacesFrames)
		SCALE_CHANGED // windowId is to be drawn at scale from now on
	};

	// A pointer event or drop at a point of the screen, for the screen's
	// frames to find its window.
	static DisplayInputEvent OnScreen(Kind kind, BPoint screenWhere)
	{
		DisplayInputEvent event;
		event.kind = kind;
		event.hasScreenWhere = true;
		event.screenWhere = screenWhere;
		event.byFrames = true;
		return event;
	}

	Kind kind;
	int32 windowId = -1;
	BPoint where;
	bool hasScreenWhere = false;
	BPoint screenWhere;
	bool byFrames = false;
	// WINDOW_STACKED: the windows the device shows, front to back; a shown
	// window missing from it is off the screen (minimised, unmapped).
	std::vector<int32> stacking;
	BRect frame;
	// SCALE_CHANGED: device pixels per unit (1 to kMaxDisplayScale).
	int32 scale = 1;
	uint32 buttons = 0;
	uint32 modifiers = 0;
	bigtime_t when = 0; // 0: the screen takes system_time()
	// KEY_DOWN / KEY_UP: the UTF-8 bytes the key produces (B_ESCAPE,
	// B_ENTER, characters) and its raw key code.
	std::string bytes;
	int32 key = 0;
	// EXTERNAL_DRAG_MOVED / EXTERNAL_DROP: the message as the platform
	// delivers it (B_SIMPLE_DATA with "refs" for files).
	std::shared_ptr<BMessage> message;
	// EXTERNAL_DROP: where the drop's replies go (none for another
	// program's files; the dragging handler for a drag of this platform
	// that went through the device) and where the pointer was within the
	// drag's rectangle.
	BMessenger replyTo;
	BPoint offset;
};

// A drag as the screen hands it to a backend that owns drags.
struct DisplayDrag {
	// What is dragged, with its reply address and drag id (delivery fields).
	std::shared_ptr<const BMessage> message;
	BMessenger replyTo;
	// Its rectangle on the screen and the pointer in it; picture: its
	// pixels (0xAARRGGBB, the frame's size) or empty for an outline.
	BRect frame;
	BPoint offset;
	std::vector<uint32> picture;
	// The file the drag stands for (a row's), checked to exist as the drag
	// began; empty when it names none.
	std::string file;
};

// The screen, as a backend sees it. Thread-safe; Post never blocks on a
// window.
class DisplayInput {
public:
	virtual ~DisplayInput() {}
	virtual void Post(const DisplayInputEvent& event) = 0;
};

// A display device. Every call may come from any thread (window threads,
// the screen's thread) and must not call back into a window synchronously.
class DisplayBackend {
public:
	virtual ~DisplayBackend() {}

	// Called once, before any other call. An error makes the screen fail.
	virtual status_t Init(DisplayInput* input) = 0;
	// Ends the backend's own threads and joins them; called once, as the
	// process exits. Later calls from windows still left must stay safe.
	virtual void Stop() {}
	virtual const char* Name() const = 0;
	// Why Init failed, in a few words for the user ("the compositor offers
	// no xdg_wm_base"); empty when it has nothing to add.
	virtual std::string InitError() const { return std::string(); }
	// The display as the user names it (":0" for X11), to tell one program
	// on two displays apart.
	virtual std::string DisplayName() const { return Name(); }
	// The launch that startupId names (freedesktop startup notification)
	// has shown what it was to show: the launcher stops its busy feedback.
	virtual void StartupComplete(const char* startupId) {}
	// A second launch handed over its activation token (xdg-activation's
	// XDG_ACTIVATION_TOKEN): the activation that follows may use it.
	virtual void ActivationTokenHandedOver(const char* token) {}
	// The screen's size in the kits' units, as a frame at (0, 0).
	virtual BRect ScreenFrame() const = 0;
	// Device pixels per unit of the kits' coordinates (DisplayScale.h) that
	// windows start with, fixed once Init has returned. A backend whose
	// windows may each come on outputs of their own scale (Wayland) posts
	// SCALE_CHANGED for a window when its scale changes. Every coordinate
	// a backend is given or posts is in the kits' units; only Present's
	// pixels and rectangles are device pixels, and the backend converts at
	// its own boundary.
	virtual int32 Scale() const { return 1; }
	// The device paces frames: after each Present it posts FRAME_READY
	// for the window once the next one may be presented (Wayland: the
	// compositor's frame callback), and the window holds its updates until
	// then. Otherwise a window presents whenever it has drawn (X11: the
	// server has its pixels when Present returns).
	virtual bool PacesFrames() const { return false; }

	virtual void WindowCreated(int32 id, const DisplayWindowSettings& settings)
		= 0;
	virtual void WindowDestroyed(int32 id) = 0;
	virtual void WindowMoved(int32 id, BPoint leftTop) = 0;
	virtual void WindowResized(int32 id, float width, float height) = 0;
	virtual void WindowRetitled(int32 id, const char* title) = 0;
	virtual void WindowShown(int32 id) = 0;
	virtual void WindowHidden(int32 id) = 0;
	virtual void WindowActivated(int32 id) {}

	// The damaged rectangles (device pixels of the buffer, inclusive,
	// integers) of the window's pixels are ready to show; the buffer is the
	// window's frame times pixels.scale (Scale() until the backend posted
	// another for the window). Called on the window's thread.
	virtual void Present(int32 id, const BRect* rects, int32 count,
		const PixelBuffer& pixels)
		= 0;

	// A drag began with the button held: frame is its rectangle on the
	// screen, offset the pointer in it, picture its pixels (0xAARRGGBB, the
	// frame's size) or empty for an outline. The backend may show it under
	// the pointer until the button is released. Called on the screen's
	// thread.
	virtual void DragStarted(BRect frame, BPoint offset,
		const std::vector<uint32>& picture)
	{
	}

	// A drag that the screen holds left every window of this process while
	// the button is held: the backend may carry it to another program. true
	// when it takes the drag over (the screen then stops routing it); its
	// outcome comes back as input or as replies to the message. offset is
	// where the pointer is within the drag's rectangle.
	virtual bool DragLeftWindows(const BMessage& message, BPoint where,
		BPoint offset)
	{
		return false;
	}

	// The device, not the screen, holds every drag (a Wayland compositor:
	// no client sees the pointer leave its windows). The screen hands each
	// drag over as it begins (DragBegan, in place of DragStarted), and
	// drops on our own windows come back as EXTERNAL_DROP with the drag's
	// reply address and offset.
	virtual bool OwnsDrags() const { return false; }
	// A drag began with the button held; called on the screen's thread when
	// OwnsDrags. true when the device carries it (the screen then routes
	// none of it); when the drag ends, the device posts the button's
	// release, which it keeps to itself meanwhile.
	virtual bool DragBegan(const DisplayDrag& drag) { return false; }
};

typedef DisplayBackend* (*display_backend_factory)();

// Makes a backend known by name ("headless", "x11"). Call it from a static
// initialiser; the screen picks one when it is first needed.
void register_display_backend(const char* name,
	display_backend_factory factory);

// A new backend of the one registered under name; NULL when none is.
DisplayBackend* create_display_backend(const std::string& name);

// The choice made at start: TUCKBOX_DISPLAY names the backend when set;
// otherwise "wayland" when WAYLAND_DISPLAY is set, else "x11" when DISPLAY
// is. Empty when there is no display.
std::string chosen_display_backend();

// The backend to try when the chosen one cannot start: "x11" when Wayland
// was chosen by its variable alone (not by TUCKBOX_DISPLAY) and DISPLAY is
// set too (Xwayland, or a compositor without what the program needs);
// empty otherwise.
std::string fallback_display_backend(const std::string& chosen);

} // namespace BPrivate

#endif
