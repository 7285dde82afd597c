#ifndef _WAYLAND_BACKEND_H
#define _WAYLAND_BACKEND_H

#include "display/DisplayBackend.h"
#include "display/wayland/WaylandActivation.h"
#include "display/wayland/WaylandDragSource.h"
#include "display/wayland/WaylandDropTarget.h"
#include "display/wayland/WaylandSeat.h"
#include "display/wayland/WaylandWindow.h"
#include "support/Mutex.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace BPrivate {

class WaylandConnection;

// The screen on a Wayland compositor: one xdg-shell toplevel per BWindow,
// their pixels in shared memory at the compositor's frame pace, and the
// seat's input. Its event thread dispatches the compositor's events with
// fLock held and only posts to the screen; window threads take fLock for
// their requests, so no event runs between a request and its listener.
// Files dropped from other programs come through the seat's data device.
class WaylandBackend : public DisplayBackend,
					   private WaylandWindow::Listener,
					   private WaylandSeat::Listener,
					   private WaylandDropTarget::Listener,
					   private WaylandDragSource::Listener {
public:
	WaylandBackend();
	~WaylandBackend() override;

	status_t Init(DisplayInput* input) override;
	std::string InitError() const override { return fInitError; }
	void Stop() override;
	const char* Name() const override { return "wayland"; }
	std::string DisplayName() const override { return fDisplayName; }
	// The first output's logical size: windows have no place on it that a
	// client could know.
	BRect ScreenFrame() const override { return fScreenFrame; }
	// TUCKBOX_SCALE, else the outputs' largest integer scale at start;
	// without the setting each window then follows the outputs it is on.
	int32 Scale() const override { return fScale; }
	// One frame per frame callback.
	bool PacesFrames() const override { return true; }

	void WindowCreated(int32 id,
		const DisplayWindowSettings& settings) override;
	void WindowDestroyed(int32 id) override;
	void WindowMoved(int32 id, BPoint leftTop) override;
	void WindowResized(int32 id, float width, float height) override;
	void WindowRetitled(int32 id, const char* title) override;
	void WindowShown(int32 id) override;
	void WindowHidden(int32 id) override;
	void WindowActivated(int32 id) override;
	void ActivationTokenHandedOver(const char* token) override;

	void Present(int32 id, const BRect* rects, int32 count,
		const PixelBuffer& pixels) override;

	// The compositor holds every drag: ours start from the window pressed
	// last, with its press.
	bool OwnsDrags() const override;
	bool DragBegan(const DisplayDrag& drag) override;

private:
	// Under fLock; NULL for an id without a window.
	WaylandWindow* WindowFor(int32 id) REQUIRES(fLock);
	// Sends the requests made under fLock; a full socket is left to the
	// event thread.
	void Flush() REQUIRES(fLock);
	void Wake();
	void EventLoop();
	bool Dispatch();
	static int PollTimeout(bigtime_t deadline);
	void ConnectionLost() REQUIRES(fLock);

	// WaylandWindow::Listener
	void WindowCloseRequested(int32 id) override;
	void WindowSizeAsked(int32 id, int32 width, int32 height)
		REQUIRES(fLock) override;
	void WindowPlaced(int32 id, BRect frame) override;
	void PopupDismissed(int32 id, int32 parentId) override;
	void WindowMapped(int32 id) REQUIRES(fLock) override;
	void FrameReady(int32 id) override;
	void WindowScaleChanged(int32 id, int32 scale) override;
	void PostWindowEvent(DisplayInputEvent::Kind kind, int32 id);
	// Under fLock: the pop-ups shown for id go first, the topmost first,
	// as xdg-shell wants them gone before their parent.
	void HidePopupsOf(int32 id) REQUIRES(fLock);
	void PostFrame(DisplayInputEvent::Kind kind, int32 id, BRect frame);
	// The window a menu shown now belongs to: the one pressed last, else
	// the one with the keyboard; NULL for none shown.
	WaylandWindow* MenuParent() REQUIRES(fLock);
	static void NoDesktopLayer();

	// WaylandSeat::Listener, WaylandDropTarget::Listener
	int32 WindowIdFor(wl_surface* surface) REQUIRES(fLock) override;
	void SeatInput(DisplayInputEvent& input) REQUIRES(fLock) override;
	bool TitleBarPressed(wl_surface* surface, BPoint where, bool down,
		uint32 serial) REQUIRES(fLock) override;
	// Pointer events and drops: those with a point in their window.
	static bool HasPoint(DisplayInputEvent::Kind kind);
	const DisplayDrag* OwnDrag() REQUIRES(fLock) override;

	// WaylandDragSource::Listener
	void DragReleased() REQUIRES(fLock) override;

	std::unique_ptr<WaylandConnection> fConnection;
	std::string fDisplayName;
	std::string fInitError;
	DisplayInput* fInput;
	int32 fScale;
	// TUCKBOX_SCALE is set: every window keeps fScale.
	bool fScaleFixed;
	BRect fScreenFrame;

	Mutex fLock;
	std::unique_ptr<WaylandSeat> fSeat PT_GUARDED_BY(fLock);
	std::unique_ptr<WaylandDropTarget> fDropTarget PT_GUARDED_BY(fLock);
	std::unique_ptr<WaylandDragSource> fDragSource PT_GUARDED_BY(fLock);
	std::unique_ptr<WaylandActivation> fActivation PT_GUARDED_BY(fLock);
	std::map<int32, std::unique_ptr<WaylandWindow>> fWindows GUARDED_BY(fLock);
	std::map<wl_surface*, int32> fIds GUARDED_BY(fLock);
	// Requests wait for the socket to drain.
	bool fFlushPending GUARDED_BY(fLock);
	// The connection broke: requests go nowhere.
	bool fLost GUARDED_BY(fLock);

	// The event thread's wake-up (an eventfd).
	int fWakeFd;
	std::thread fThread;
	std::atomic<bool> fQuitting;
};

} // namespace BPrivate

#endif
