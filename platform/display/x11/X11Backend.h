#ifndef _X11_BACKEND_H
#define _X11_BACKEND_H

#include "display/DisplayBackend.h"
#include "display/DisplayScale.h"
#include "display/x11/X11Activation.h"
#include "display/x11/X11DisplayLoss.h"
#include "display/x11/X11DragAndDrop.h"
#include "display/x11/X11Input.h"
#include "display/x11/X11Keymap.h"
#include "display/x11/X11Stacking.h"
#include "display/x11/X11WindowMirror.h"
#include "support/ConditionVariable.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <thread>

namespace BPrivate {

class X11Connection;
class X11Window;
class XSettings;

// The screen on an X server: one X window per BWindow and their pixels;
// the server's events go to the parts that follow them (input, stacking,
// activation, drag and drop, settings). Its event thread only posts to the
// screen; it never touches a window's views.
class X11Backend : public DisplayBackend,
				   private X11Input::Listener,
				   private X11Activation::Listener,
				   private X11DragAndDrop::Listener {
public:
	X11Backend();
	~X11Backend() override;

	status_t Init(DisplayInput* input) override;
	void Stop() override;
	const char* Name() const override { return "x11"; }
	std::string DisplayName() const override { return fDisplayName; }
	void StartupComplete(const char* startupId) override;
	BRect ScreenFrame() const override;
	// TUCKBOX_SCALE, else from the desktop's Xft.dpi.
	int32 Scale() const override { return fScale.Factor(); }

	void WindowCreated(int32 id,
		const DisplayWindowSettings& settings) override;
	void WindowDestroyed(int32 id) override;
	void WindowMoved(int32 id, BPoint leftTop) override;
	void WindowResized(int32 id, float width, float height) override;
	void WindowRetitled(int32 id, const char* title) override;
	void WindowShown(int32 id) override;
	void WindowHidden(int32 id) override;
	void WindowActivated(int32 id) override;

	void Present(int32 id, const BRect* rects, int32 count,
		const PixelBuffer& pixels) override;

	void DragStarted(BRect frame, BPoint offset,
		const std::vector<uint32>& picture) override;

	// A platform drag over other programs' windows goes out by XDND.
	bool DragLeftWindows(const BMessage& message, BPoint where,
		BPoint offset) override;

private:
	void MarkOwn(xcb_window_t window);
	std::shared_ptr<X11Window> Succeed(int32 id,
		const std::shared_ptr<X11Window>& lost);
	void ServerWindowDestroyed(xcb_window_t window);
	std::shared_ptr<X11Window> WindowFor(int32 id);
	int32 IdFor(xcb_window_t window) override;
	void SetFrame(int32 id, BRect frame);
	bool IsMenu(int32 id) override;
	// One of our pop-up menus is on the screen.
	bool MenuShown() override;
	// An event that names only its window.
	void PostWindowEvent(DisplayInputEvent::Kind kind, int32 id);
	// A frame the screen did not ask for (WINDOW_MOVED, WINDOW_RESIZED).
	void PostFrameEvent(DisplayInputEvent::Kind kind, int32 id, BRect frame);

	void EventLoop();
	void Wake();
	void SetTimer(bigtime_t deadline);
	void TimerLoop();
	void HandleEvent(xcb_generic_event_t* event);

	// One handler per event type the backend follows; NULL for the others.
	typedef void (X11Backend::*EventHandler)(const xcb_generic_event_t*);
	static const uint8 kEventTypeCount = XCB_MAPPING_NOTIFY + 1;
	static const EventHandler* EventHandlers();
	void OnError(const xcb_generic_event_t* event);
	void OnButton(const xcb_generic_event_t* event);
	void OnMotion(const xcb_generic_event_t* event);
	void OnCrossing(const xcb_generic_event_t* event);
	void OnKey(const xcb_generic_event_t* event);
	void OnFocusIn(const xcb_generic_event_t* event);
	void OnExpose(const xcb_generic_event_t* event);
	void OnConfigureNotify(const xcb_generic_event_t* event);
	void OnMapNotify(const xcb_generic_event_t* event);
	void OnUnmapNotify(const xcb_generic_event_t* event);
	void OnReparentNotify(const xcb_generic_event_t* event);
	void OnDestroyNotify(const xcb_generic_event_t* event);
	void OnClientMessage(const xcb_generic_event_t* event);
	void OnSelectionRequest(const xcb_generic_event_t* event);
	void OnSelectionNotify(const xcb_generic_event_t* event);
	void OnPropertyNotify(const xcb_generic_event_t* event);
	void OnMappingNotify(const xcb_generic_event_t* event);

	// X11Input::Listener
	void UserPressed(int32 id, xcb_window_t window,
		xcb_timestamp_t time) override;
	void UserTyped(xcb_window_t window, xcb_timestamp_t time) override;
	void PointerAt(BPoint where, uint32 buttons, xcb_timestamp_t time) override;
	// Posts to the screen, converting device pixels to units.
	void PostInput(DisplayInputEvent input) override;
	BPoint ToUnits(BPoint where, int32 id);
	BRect DeviceScreenFrame() const;
	// The part of the screen that panels leave to windows (_NET_WORKAREA of
	// the current desktop), else the whole screen; in device pixels.
	BRect DeviceWorkArea() const;
	// Fits the desktop-layer windows to the work area again.
	void FollowWorkArea();
	void HandleStackingEvent(xcb_window_t window);
	void Restack();
	void HandleConfigure(const xcb_configure_notify_event_t* event);
	bool ScreenFrameOf(const xcb_configure_notify_event_t* event, BRect* frame);
	bool TakeServerFrame(int32 id, BRect frame, BRect* previous);
	void ConnectionLost();

	// X11Activation::Listener
	xcb_window_t ServerWindowFor(int32 id) override;
	void FocusWhenMapped(int32 id) override;
	bool TakeFocusWhenMapped(xcb_window_t window) override;

	// X11DragAndDrop::Listener
	bool PlaceOf(xcb_window_t window, int32* id, BRect* frame) override;
	void DeadlineChanged() override;

	std::unique_ptr<X11Connection> fConnection;
	std::string fDisplayName;
	DisplayInput* fInput;
	// Between the server's pixels and the kits' units; every coordinate
	// below this class is the server's.
	DisplayScale fScale;
	X11Keymap fKeymap;
	// A window of our own that never shows: it receives the data of
	// drops, and its property changes tell the server's time.
	xcb_window_t fUtilityWindow;
	std::unique_ptr<X11DragAndDrop> fDrags;
	std::unique_ptr<XSettings> fSettings;
	std::unique_ptr<X11Activation> fActivation;
	X11DisplayLoss fLoss;
	// Event thread only.
	std::unique_ptr<X11Stacking> fStacking;
	std::unique_ptr<X11Input> fPointerInput;

	Mutex fLock;
	X11WindowMirror fWindows GUARDED_BY(fLock);

	std::thread fThread;
	std::atomic<bool> fQuitting;

	// Wakes the event thread at fTimerDeadline.
	std::thread fTimerThread;
	Mutex fTimerLock;
	ConditionVariable fTimerChanged;
	bigtime_t fTimerDeadline GUARDED_BY(fTimerLock);
};

} // namespace BPrivate

#endif
