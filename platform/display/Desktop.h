#ifndef _DESKTOP_H
#define _DESKTOP_H

// The screen of this process: its windows (DesktopWindowList: frames,
// stacking), the pointer and the focus (DesktopRouting) and the drag in
// progress. It takes input from its backend (or from the test harness) on
// a thread of its own and turns it into messages posted to the windows'
// loopers; hit testing among windows happens here, hit testing among views
// on each window's thread.

#include <Messenger.h>
#include <Message.h>

#include "display/DesktopRouting.h"
#include "display/DesktopWindowList.h"
#include "display/DisplayBackend.h"
#include "support/ConditionVariable.h"
#include "support/PrivateMessages.h"

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace BPrivate {

// The screen posts to windows its own messages (support/PrivateMessages.h)
// and the kits' B_MOUSE_DOWN, B_MOUSE_UP, B_MOUSE_MOVED ("when", "where" in
// window coordinates, "screen_where", "buttons", "modifiers", "clicks" for
// presses, and "be:drag_message" while a drag is under way) and B_KEY_DOWN
// / B_KEY_UP ("when", "bytes", "byte", "key", "modifiers").

class Desktop : public DisplayInput {
public:
	// The screen, created with the chosen backend at first use; NULL when
	// there is no display (see chosen_display_backend).
	static Desktop* Get();
	// The same; without a display the program says so and exits with 1.
	static Desktop* GetOrExit();

	~Desktop() override;

	DisplayBackend* Backend() const { return fBackend.get(); }
	BRect Frame() const;
	// Device pixels per unit of the kits' coordinates (DisplayScale.h) that
	// windows start with; a window told of another (kMsgScaleChanged) draws
	// at that one.
	int32 Scale() const;
	// A window that presented waits for FRAME_READY before it presents
	// again (DisplayBackend::PacesFrames).
	bool PacesFrames() const;
	// The largest scale of this process's screen and of its windows so far
	// if it runs, else 1; never starts it (for code that only prepares for
	// drawing: icon lookups).
	static int32 CurrentScale();

	// Windows. Ids are unique within the process, never reused.
	int32 AddWindow(const BMessenger& window,
		const DisplayWindowSettings& settings);
	void RemoveWindow(int32 id);
	void ShowWindow(int32 id, bool show);
	void MoveWindow(int32 id, BPoint leftTop);
	void ResizeWindow(int32 id, float width, float height);
	void SetWindowTitle(int32 id, const char* title);
	void ActivateWindow(int32 id);
	// Activates the application's main window, the oldest it still shows
	// (also a minimised one, which the device restores), as a second
	// launch of the application does: the window it opened first, not
	// whichever of the others was in front. Menus and desktop layers are
	// passed over. false when none is shown.
	bool ActivateMainWindow();
	void Present(int32 id, const BRect* rects, int32 count,
		const PixelBuffer& pixels);
	// Front to back.
	std::vector<DesktopWindow> Windows() const;

	// Starts dragging message (the screen keeps the copy) while the buttons
	// are held: hovering windows get it with their moves, and at the
	// release it is dropped on the window under the pointer. dragRect is in
	// screen coordinates; offset is where the pointer is within it.
	// picture: what the drag shows (0xAARRGGBB, dragRect's size), or empty
	// for its outline.
	// file: the file the drag stands for, for a device that hands drags to
	// other programs itself (OwnsDrags), else empty.
	void StartDrag(const BMessage& message, BRect dragRect, BPoint offset,
		const BMessenger& replyTo,
		std::vector<uint32> picture = std::vector<uint32>(),
		std::string file = std::string());
	// The device holds every drag from its start (DisplayBackend::OwnsDrags).
	bool OwnsDrags() const { return fBackend && fBackend->OwnsDrags(); }
	// Drops a copy of message at where (screen coordinates) on the window
	// the frames find there, as a drag from elsewhere would end; its
	// replies go to replyTo.
	void DropMessage(const BMessage& message, BPoint where,
		const BMessenger& replyTo);

	// A window that will not use a press or release it was sent (a menu
	// that has closed, hidden now) gives it back: the press goes to the
	// window under the pointer without it, which holds the press from then
	// on, and the release follows the press. On the screen's thread, after
	// what is queued.
	void PassOn(int32 fromId, const BMessage& pointer);

	// Input from the backend or the harness; handled in order on the
	// screen's thread.
	void Post(const DisplayInputEvent& event) EXCLUDES(fLock) override;
	// True once the screen's queue is empty and nothing runs there.
	bool WaitUntilIdle(bigtime_t timeout);

private:
	explicit Desktop(std::unique_ptr<DisplayBackend> backend);
	// A screen on the backend of that name, started; NULL when it cannot
	// start, and why in *error.
	static Desktop* _Start(const std::string& name, std::string* error);

	// Runs work on the screen's thread, after what is queued.
	void Enqueue(std::function<void()> work) EXCLUDES(fLock);
	void _Loop();
	// At the process's exit: the screen's thread and the backend's end and
	// are joined; the screen itself stays for windows still left.
	static void _StopAtExit();
	void _Handle(DisplayInputEvent& event);
	// Gives a pointer event or drop its point on the screen (screenWhere).
	void _PlaceOnScreen(DisplayInputEvent& event);
	void _PointerMoved(const DisplayInputEvent& event);
	void _ButtonDown(const DisplayInputEvent& event);
	void _ButtonUp(const DisplayInputEvent& event);
	void _Key(const DisplayInputEvent& event);
	void _ExternalDrag(const DisplayInputEvent& event);
	void _ExternalDrop(const DisplayInputEvent& event);
	void _Restacked(const DisplayInputEvent& event);
	// A message with nothing in it to the window.
	void _SendPlain(int32 windowId, uint32 what);
	void _FrameChanged(const DisplayInputEvent& event);
	void _Activated(const DisplayInputEvent& event);
	void _ScaleChanged(const DisplayInputEvent& event);
	// local: where in the window, when the device said so.
	void _Drop(std::shared_ptr<BMessage> message, const BMessenger& replyTo,
		int32 windowId, BPoint where, BPoint offset,
		const BPoint* local = NULL);
	void _SendPointer(uint32 what, int32 windowId,
		const DisplayInputEvent& event, int32 clicks, const BMessage* drag)
		REQUIRES(fLock);
	void _PassOn(int32 fromId, BMessage& pointer);

	// Under fLock.
	DesktopWindow* _Find(int32 id) REQUIRES(fLock);
	// The window under the event's pointer: the device's word unless the
	// event is for the frames to place.
	int32 _WindowUnder(const DisplayInputEvent& event) const REQUIRES(fLock);
	// Hands message to the window's queue without waiting; mergeKey lets a
	// motion replace the one queued before it.
	bool _Send(int32 id, BMessage* message, uint32 mergeKey = 0)
		REQUIRES(fLock);

	std::unique_ptr<DisplayBackend> fBackend;

	mutable Mutex fLock;
	DesktopWindowList fWindows GUARDED_BY(fLock);
	DesktopRouting fRouting GUARDED_BY(fLock);
	// The largest scale a window was told of (written on the screen's
	// thread only).
	std::atomic<int32> fLargestScale{1};

	// Pointer state, changed on the screen's thread.
	uint32 fButtons GUARDED_BY(fLock) = 0;
	uint32 fModifiers GUARDED_BY(fLock) = 0;
	// Where the pointer was last seen on the screen.
	BPoint fPointerWhere GUARDED_BY(fLock);
	int32 fGrabWindow GUARDED_BY(fLock) = -1;
	int32 fLastUnder GUARDED_BY(fLock) = -1;

	// The drag in progress.
	std::shared_ptr<BMessage> fDrag GUARDED_BY(fLock);
	BMessenger fDragReplyTo GUARDED_BY(fLock);
	BPoint fDragOffset GUARDED_BY(fLock);
	bool fExternalDrag GUARDED_BY(fLock) = false;
	// The message of another program's drag hovering over our windows.
	std::shared_ptr<BMessage> fHover GUARDED_BY(fLock);

	Mutex fQueueLock;
	ConditionVariable fQueueChanged;
	std::deque<std::function<void()>> fQueue GUARDED_BY(fQueueLock);
	bool fBusy GUARDED_BY(fQueueLock) = false;
	bool fQuitting GUARDED_BY(fQueueLock) = false;
	std::thread fThread;
};

} // namespace BPrivate

#endif
