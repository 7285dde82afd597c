/*
 * Keeps the process's one screen: it starts a display backend, holds the table of windows, and
 * turns device input into messages for them. Window threads change the table under fLock and then
 * tell the backend with that lock released. Input takes another path: Post stamps and queues an
 * event, and the single "screen" thread runs the queue in order through _Handle, which finds the
 * window and sends the message. The state of the press, the hover and the drag changes on that
 * thread only, still under fLock because it shares that lock with the table. sDesktopLock guards
 * the creation of the screen and fQueueLock the queue.
 */
#include "display/Desktop.h"

#include "display/WindowIdentity.h"

#include <InterfaceDefs.h>
#include <OS.h>

#include "display/DisplayScale.h"
#include "support/MutexLocker.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>
#include <unistd.h>

namespace BPrivate {

namespace {

Mutex sDesktopLock;
Desktop* sDesktop GUARDED_BY(sDesktopLock) = NULL;
bool sDesktopTried GUARDED_BY(sDesktopLock) = false;
// What the backend said when it could not start.
std::string sInitError GUARDED_BY(sDesktopLock);
pid_t sDesktopTeam = -1;

} // namespace

// One attempt per process: sDesktopTried is set before anything can fail, so after a failure later
// calls return NULL without trying again. The lock is held throughout, so a second thread calling
// meanwhile waits for the outcome instead of starting another screen.
Desktop*
Desktop::Get()
{
	MutexLocker guard(sDesktopLock);
	if (sDesktop != NULL || sDesktopTried)
		return sDesktop;
	sDesktopTried = true;

	std::string name = chosen_display_backend();
	if (name.empty())
		return NULL;
	// Taken out of the environment before anything starts another program,
	// whichever backend completes the launch.
	launch_startup_id();
	launch_activation_token();
	// The first failure is the one to tell: the display asked for.
	Desktop* desktop = _Start(name, &sInitError);
	if (desktop == NULL) {
		// A compositor without what we need, under which Xwayland runs.
		std::string fallback = fallback_display_backend(name);
		// Kept apart from sInitError, so that a failing fallback does not overwrite the error
		// GetOrExit prints.
		std::string ignored;
		if (!fallback.empty())
			desktop = _Start(fallback, &ignored);
	}
	if (desktop == NULL)
		return NULL;
	sDesktop = desktop;
	sDesktopTeam = getpid();
	// Registered only once a screen has started, so the handler has a thread and a backend to
	// stop.
	atexit(_StopAtExit);
	return sDesktop;
}

// Returns a running Desktop or NULL. The screen thread already runs when Init is called, so events
// the backend posts during Init are handled. error is written only when Init fails, not when no
// backend could be created for the name.
Desktop*
Desktop::_Start(const std::string& name, std::string* error)
{
	std::unique_ptr<DisplayBackend> backend(create_display_backend(name));
	if (!backend)
		return NULL;
	// The screen lives as long as the process; its threads end at exit.
	Desktop* desktop = new Desktop(std::move(backend));
	if (desktop->fBackend->Init(desktop) == B_OK)
		return desktop;
	*error = desktop->fBackend->InitError();
	// One whose backend could not start goes, its thread first: another
	// backend may be tried next.
	{
		// The flag changes under fQueueLock: set without it, the change could fall between the
		// loop's test and its sleep, and the join below would wait forever.
		MutexLocker guard(desktop->fQueueLock);
		desktop->fQuitting = true;
		desktop->fQueueChanged.NotifyAll();
	}
	desktop->fThread.join();
	// The backend was given this Desktop in Init, so it is destroyed while the Desktop's members
	// still exist.
	desktop->fBackend.reset();
	delete desktop;
	return NULL;
}

void
Desktop::_StopAtExit()
{
	Desktop* desktop;
	{
		// Held only to read the pointer. Work still draining during the join may need this lock
		// itself, for instance through CurrentScale().
		MutexLocker guard(sDesktopLock);
		desktop = sDesktop;
	}
	// A forked child has none of the screen's threads.
	if (desktop == NULL || sDesktopTeam != getpid()
		|| !desktop->fThread.joinable()
		|| desktop->fThread.get_id() == std::this_thread::get_id())
		return;
	{
		MutexLocker guard(desktop->fQueueLock);
		desktop->fQuitting = true;
		desktop->fQueueChanged.NotifyAll();
	}
	// The loop empties its queue before it ends, so work queued earlier still reaches the backend,
	// and Stop() runs when the screen thread can no longer call it.
	desktop->fThread.join();
	desktop->fBackend->Stop();
}

// Does not return NULL: without a screen it prints the reason and ends the process with status 1.
// The backend name is asked for again, since Get() reports only that it failed.
Desktop*
Desktop::GetOrExit()
{
	Desktop* desktop = Get();
	if (desktop != NULL)
		return desktop;
	std::string name = chosen_display_backend();
	const char* display = getenv("DISPLAY");
	bool noDisplay = display == NULL || display[0] == '\0';
	if (name.empty()) {
		fprintf(stderr,
			"%s: no display: set DISPLAY to run on X11, WAYLAND_DISPLAY to "
			"run on Wayland, or TUCKBOX_DISPLAY=headless\n",
			program_invocation_short_name);
	} else if (name == "x11" && noDisplay) {
		fprintf(stderr,
			"%s: TUCKBOX_DISPLAY=x11 asks for the X display, but DISPLAY is "
			"not set\n",
			program_invocation_short_name);
	} else if (name == "x11") {
		fprintf(stderr, "%s: cannot open the X display \"%s\" (DISPLAY)\n",
			program_invocation_short_name, display);
	} else if (name == "wayland") {
		const char* wayland = getenv("WAYLAND_DISPLAY");
		std::string error;
		{
			// Get() has released the lock by now, so it can be taken again; the text is copied out
			// to be printed without it.
			MutexLocker guard(sDesktopLock);
			error = sInitError;
		}
		if (!fallback_display_backend(name).empty()) {
			fprintf(stderr,
				"%s: cannot use the Wayland display \"%s\"%s%s (WAYLAND_DISPLAY),"
				" nor open the X display \"%s\" (DISPLAY)\n",
				program_invocation_short_name,
				wayland != NULL ? wayland : "wayland-0",
				error.empty() ? "" : ": ", error.c_str(), display);
		} else {
			fprintf(stderr,
				"%s: cannot use the Wayland display \"%s\"%s%s; set DISPLAY to "
				"run on X11 (Xwayland) or WAYLAND_DISPLAY to another "
				"compositor\n",
				program_invocation_short_name,
				wayland != NULL ? wayland : "wayland-0",
				error.empty() ? "" : ": ", error.c_str());
		}
	} else {
		fprintf(stderr, "%s: cannot open the display \"%s\"\n",
			program_invocation_short_name, name.c_str());
	}
	exit(1);
}

Desktop::Desktop(std::unique_ptr<DisplayBackend> backend) :
	fBackend(std::move(backend)),
	fRouting(fWindows)
{
	// Started in the body, when every member is initialised, since _Loop uses the queue, its lock
	// and the flags at once.
	fThread = std::thread([this]() { _Loop(); });
}

Desktop::~Desktop()
{
}

BRect
Desktop::Frame() const
{
	return fBackend ? fBackend->ScreenFrame() : BRect(0, 0, 1023, 767);
}

int32
Desktop::Scale() const
{
	return fBackend ? fBackend->Scale() : 1;
}

bool
Desktop::PacesFrames() const
{
	return fBackend && fBackend->PacesFrames();
}

// The larger of the backend's scale and the largest any window has reported: a backend at 1 with
// one window moved to a scale of 2 gives 2. It reads sDesktop directly, so asking does not start a
// display; without one the scale is 1.
int32
Desktop::CurrentScale()
{
	MutexLocker guard(sDesktopLock);
	if (sDesktop == NULL)
		return 1;
	return std::max(sDesktop->Scale(), sDesktop->fLargestScale.load());
}

// #pragma mark - windows

int32
Desktop::AddWindow(const BMessenger& window,
	const DisplayWindowSettings& settings)
{
	// The window enters the table before the backend hears of it, so an event the backend raises
	// for the new id finds its entry.
	int32 id;
	{
		MutexLocker guard(fLock);
		id = fWindows.Add(window, settings);
	}
	fBackend->WindowCreated(id, settings);
	return id;
}

void
Desktop::RemoveWindow(int32 id)
{
	{
		MutexLocker guard(fLock);
		fWindows.Remove(id);
		fRouting.FocusLeaves(id, true);
	}
	// The table entry goes at once, but the press and hover state belongs to the screen thread, so
	// it is cleared from the queue, behind input already waiting there. Without this, fGrabWindow
	// would keep pointing at a dead id and later presses would go to it.
	Enqueue([this, id]() {
		MutexLocker guard(fLock);
		if (fGrabWindow == id)
			fGrabWindow = -1;
		if (fLastUnder == id)
			fLastUnder = -1;
		fRouting.WindowGone(id);
	});
	fBackend->WindowDestroyed(id);
}

void
Desktop::ShowWindow(int32 id, bool show)
{
	{
		MutexLocker guard(fLock);
		DesktopWindow* window = _Find(id);
		// A window already in the wanted state is left alone: showing it twice neither raises it
		// nor moves the focus again.
		if (window == NULL || window->shown == show)
			return;
		window->shown = show;
		window->offScreen = false;
		if (show) {
			// A window comes up in front and takes the focus, as the kits'
			// windows do unless they avoid it.
			bool takesFocus = !window->settings.avoidsFocus;
			fWindows.BringToFront(id);
			if (takesFocus)
				fRouting.SetFocus(id);
		} else
			fRouting.FocusLeaves(id, false);
	}
	if (show)
		fBackend->WindowShown(id);
	else
		fBackend->WindowHidden(id);
}

void
Desktop::MoveWindow(int32 id, BPoint leftTop)
{
	{
		MutexLocker guard(fLock);
		DesktopWindow* window = _Find(id);
		if (window == NULL)
			return;
		window->settings.frame.OffsetTo(leftTop);
	}
	fBackend->WindowMoved(id, leftTop);
}

void
Desktop::ResizeWindow(int32 id, float width, float height)
{
	{
		MutexLocker guard(fLock);
		DesktopWindow* window = _Find(id);
		if (window == NULL)
			return;
		BRect& frame = window->settings.frame;
		// BRect's width is the distance between edges: left 10 and width 99 give right 109, which
		// is 100 pixels.
		frame.right = frame.left + width;
		frame.bottom = frame.top + height;
	}
	fBackend->WindowResized(id, width, height);
}

void
Desktop::SetWindowTitle(int32 id, const char* title)
{
	{
		MutexLocker guard(fLock);
		DesktopWindow* window = _Find(id);
		if (window == NULL)
			return;
		window->settings.title = title != NULL ? title : "";
	}
	fBackend->WindowRetitled(id, title != NULL ? title : "");
}

void
Desktop::ActivateWindow(int32 id)
{
	{
		MutexLocker guard(fLock);
		fRouting.SetFocus(id);
	}
	fBackend->WindowActivated(id);
}

bool
Desktop::ActivateMainWindow()
{
	// Only the id is read under fLock; ActivateWindow takes the lock itself, so it must be free by
	// then.
	int32 main;
	{
		MutexLocker guard(fLock);
		main = fWindows.OldestMain();
	}
	if (main < 0)
		return false;
	ActivateWindow(main);
	return true;
}

// Runs on the caller's thread without fLock or a table lookup, so drawing does not hold up input
// routing.
void
Desktop::Present(int32 id, const BRect* rects, int32 count,
	const PixelBuffer& pixels)
{
	fBackend->Present(id, rects, count, pixels);
}

std::vector<DesktopWindow>
Desktop::Windows() const
{
	MutexLocker guard(fLock);
	return fWindows.FrontToBack();
}

// Call with fLock held, and keep the pointer no longer than the lock: RemoveWindow on another
// thread may take the entry away as soon as it is released.
DesktopWindow*
Desktop::_Find(int32 id)
{
	return fWindows.Find(id);
}

int32
Desktop::_WindowUnder(const DisplayInputEvent& event) const
{
	return fWindows.WindowUnder(event);
}

bool
Desktop::_Send(int32 id, BMessage* message, uint32 mergeKey)
{
	return fWindows.Send(id, message, mergeKey);
}

// A device without screen positions (Wayland) counts the point from the
// frame kept here for its window; over none of ours, the pointer stays
// where it was last seen.
void
Desktop::_PlaceOnScreen(DisplayInputEvent& event)
{
	switch (event.kind) {
		case DisplayInputEvent::POINTER_MOVED:
		case DisplayInputEvent::BUTTON_DOWN:
		case DisplayInputEvent::BUTTON_UP:
		case DisplayInputEvent::EXTERNAL_DRAG_MOVED:
		case DisplayInputEvent::EXTERNAL_DROP:
			break;
		default:
			// Other kinds carry no position to place; going on would overwrite fPointerWhere with
			// a meaningless point.
			return;
	}
	MutexLocker guard(fLock);
	if (!event.hasScreenWhere) {
		DesktopWindow* window = _Find(event.windowId);
		// A frame at (100, 50) and a point of (5, 7) in the window give (105, 57) on the screen.
		event.screenWhere = window != NULL
			? window->settings.frame.LeftTop() + event.where
			: fPointerWhere;
		event.hasScreenWhere = true;
	}
	fPointerWhere = event.screenWhere;
}

// #pragma mark - the queue

void
Desktop::Post(const DisplayInputEvent& event)
{
	DisplayInputEvent copy = event;
	// Stamped here and not when handled, so time spent in the queue does not stretch the gap
	// between two clicks.
	if (copy.when == 0)
		copy.when = system_time();
	Enqueue([this, copy]() mutable { _Handle(copy); });
}

void
Desktop::Enqueue(std::function<void()> work)
{
	MutexLocker guard(fQueueLock);
	fQueue.push_back(std::move(work));
	// The loop and WaitUntilIdle sleep on the same condition; waking just one thread might pick
	// the idle waiter and leave the work lying.
	fQueueChanged.NotifyAll();
}

// An empty queue is not enough, as the loop takes an item out before running it; fBusy covers that
// gap. Called from queued work, this cannot succeed, because fBusy stays set until that work
// returns.
bool
Desktop::WaitUntilIdle(bigtime_t timeout)
{
	MutexLocker guard(fQueueLock);
	return fQueueChanged.WaitFor(guard, std::chrono::microseconds(timeout),
		[this]() REQUIRES(fQueueLock) { return fQueue.empty() && !fBusy; });
}

void
Desktop::_Loop()
{
	pthread_setname_np(pthread_self(), "screen");
	MutexLocker guard(fQueueLock);
	while (!fQuitting) {
		fQueueChanged.Wait(guard, [this]() REQUIRES(fQueueLock) {
			return !fQueue.empty() || fQuitting;
		});
		while (!fQueue.empty()) {
			std::function<void()> work = std::move(fQueue.front());
			fQueue.pop_front();
			fBusy = true;
			// Work runs without fQueueLock, so it may queue more work itself and other threads can
			// post meanwhile.
			guard.Unlock();
			work();
			guard.Lock();
			fBusy = false;
		}
		// Reached with the queue empty and fBusy false, which is what WaitUntilIdle waits for.
		fQueueChanged.NotifyAll();
	}
}

// #pragma mark - input

void
Desktop::_Handle(DisplayInputEvent& event)
{
	_PlaceOnScreen(event);
	switch (event.kind) {
		case DisplayInputEvent::POINTER_MOVED:
			_PointerMoved(event);
			break;
		case DisplayInputEvent::BUTTON_DOWN:
			_ButtonDown(event);
			break;
		case DisplayInputEvent::BUTTON_UP:
			_ButtonUp(event);
			break;
		case DisplayInputEvent::KEY_DOWN:
		case DisplayInputEvent::KEY_UP:
			_Key(event);
			break;
		case DisplayInputEvent::CLOSE_REQUESTED:
			_SendPlain(event.windowId, B_QUIT_REQUESTED);
			break;
		case DisplayInputEvent::WINDOW_MOVED:
		case DisplayInputEvent::WINDOW_RESIZED:
			_FrameChanged(event);
			break;
		case DisplayInputEvent::WINDOW_ACTIVATED:
			_Activated(event);
			break;
		case DisplayInputEvent::EXPOSED:
			_SendPlain(event.windowId, kMsgExposed);
			break;
		case DisplayInputEvent::FRAME_READY:
			_SendPlain(event.windowId, kMsgFrameReady);
			break;
		case DisplayInputEvent::EXTERNAL_DRAG_MOVED:
		case DisplayInputEvent::EXTERNAL_DRAG_EXITED:
			_ExternalDrag(event);
			break;
		case DisplayInputEvent::EXTERNAL_DROP:
			_ExternalDrop(event);
			break;
		case DisplayInputEvent::WINDOW_STACKED:
			_Restacked(event);
			break;
		case DisplayInputEvent::SCALE_CHANGED:
			_ScaleChanged(event);
			break;
	}
}

void
Desktop::_SendPlain(int32 windowId, uint32 what)
{
	MutexLocker guard(fLock);
	BMessage message(what);
	_Send(windowId, &message);
}

void
Desktop::_FrameChanged(const DisplayInputEvent& event)
{
	MutexLocker guard(fLock);
	DesktopWindow* window = _Find(event.windowId);
	if (window == NULL)
		return;
	// The device already shows this frame, so it is only recorded and passed to the window;
	// MoveWindow and ResizeWindow go the other way and tell the backend.
	window->settings.frame = event.frame;
	BMessage changed(kMsgFrameChanged);
	changed.AddRect("frame", event.frame);
	_Send(event.windowId, &changed);
}

void
Desktop::_Activated(const DisplayInputEvent& event)
{
	MutexLocker guard(fLock);
	fRouting.SetFocus(event.windowId);
}

void
Desktop::_ScaleChanged(const DisplayInputEvent& event)
{
	// A scale outside 1 to kMaxDisplayScale is dropped whole: neither the window nor
	// CurrentScale() sees it.
	if (event.scale < 1 || event.scale > kMaxDisplayScale)
		return;
	if (event.scale > fLargestScale)
		fLargestScale = event.scale;
	MutexLocker guard(fLock);
	BMessage changed(kMsgScaleChanged);
	changed.AddInt32("scale", event.scale);
	_Send(event.windowId, &changed);
}

void
Desktop::_Restacked(const DisplayInputEvent& event)
{
	MutexLocker guard(fLock);
	fWindows.Restack(event.stacking);
}

// Call with fLock held and after fButtons and fModifiers have taken the event's values, since the
// message is built from those fields.
void
Desktop::_SendPointer(uint32 what, int32 windowId,
	const DisplayInputEvent& event, int32 clicks, const BMessage* drag)
{
	fRouting.SendPointer(what, windowId, event, fButtons, fModifiers, clicks,
		drag);
}

void
Desktop::_PointerMoved(const DisplayInputEvent& event)
{
	std::shared_ptr<BMessage> leaving;
	BPoint offset;
	{
		MutexLocker guard(fLock);
		fButtons = event.buttons;
		fModifiers = event.modifiers;
		const BMessage* drag = fDrag.get();

		int32 under = _WindowUnder(event);
		// The window under the pointer, the window that holds the press,
		// and the window the pointer just left (so that its views see the
		// exit).
		if (under >= 0)
			_SendPointer(B_MOUSE_MOVED, under, event, 0, drag);
		if (fGrabWindow >= 0 && fGrabWindow != under)
			_SendPointer(B_MOUSE_MOVED, fGrabWindow, event, 0, drag);
		if (fLastUnder >= 0 && fLastUnder != under && fLastUnder != fGrabWindow)
			_SendPointer(B_MOUSE_MOVED, fLastUnder, event, 0, drag);
		// Each window gets one message at most. With the press held by window 3 and the pointer
		// going from 5 to 7, windows 7, 3 and 5 are told; the next move within 7 reaches only 7
		// and 3.
		fLastUnder = under;

		if (fDrag && under < 0 && !fExternalDrag) {
			// The shared pointer keeps the message alive once fLock is released. If the backend
			// declines the drag, fExternalDrag stays false and the next move outside asks again.
			leaving = fDrag;
			offset = fDragOffset;
		}
	}
	// The backend asks its device where the drag is: window threads must
	// not wait on that for the screen's lock. Only this thread changes the
	// drag, so it is still the one left.
	if (leaving && fBackend
		&& fBackend->DragLeftWindows(*leaving, event.screenWhere, offset)) {
		MutexLocker guard(fLock);
		fExternalDrag = true;
	}
}

void
Desktop::_ButtonDown(const DisplayInputEvent& event)
{
	MutexLocker guard(fLock);
	// Must come before fButtons is overwritten: with button 1 held and an event reporting 3, the
	// newly pressed part is 2.
	uint32 pressed = event.buttons & ~fButtons;
	fButtons = event.buttons;
	fModifiers = event.modifiers;

	// The first press picks the window and holds it; a second button pressed meanwhile goes to the
	// same window, wherever the pointer is.
	int32 target = fGrabWindow;
	if (target < 0) {
		target = _WindowUnder(event);
		fGrabWindow = target;
	}
	if (target < 0)
		return;

	int32 clicks = fRouting.CountClicks(event.when, event.screenWhere, pressed);
	// A device that stacks windows itself reports its new order.
	fRouting.Pressed(target, event.byFrames);
	_SendPointer(B_MOUSE_DOWN, target, event, clicks, NULL);
}

// Queued, so that the press state changes on the screen thread, in order with the input around it.
// The message is copied because the caller's may be gone by then.
void
Desktop::PassOn(int32 fromId, const BMessage& pointer)
{
	std::shared_ptr<BMessage> copy = std::make_shared<BMessage>(pointer);
	Enqueue([this, fromId, copy]() { _PassOn(fromId, *copy); });
}

void
Desktop::_PassOn(int32 fromId, BMessage& pointer)
{
	MutexLocker guard(fLock);
	// The routing gets the address of fGrabWindow, so it can move the held press to another
	// window.
	fRouting.PassOn(fromId, pointer, &fGrabWindow);
}

void
Desktop::_ButtonUp(const DisplayInputEvent& event)
{
	std::shared_ptr<BMessage> drop;
	BMessenger replyTo;
	BPoint offset;
	int32 under = -1;
	bool routed = false;
	{
		MutexLocker guard(fLock);
		fButtons = event.buttons;
		fModifiers = event.modifiers;
		if (fGrabWindow >= 0)
			_SendPointer(B_MOUSE_UP, fGrabWindow, event, 0, NULL);
		// Each release is sent, but the press and the drag end with the last button: going from 3
		// to 1 stops here, from 1 to 0 goes on.
		if (fButtons != 0)
			return;
		fGrabWindow = -1;
		// A drag the device carries is not dropped here; its drop arrives as an EXTERNAL_DROP
		// event, and delivering both would drop it twice.
		if (fDrag && !fExternalDrag) {
			drop = fDrag;
			replyTo = fDragReplyTo;
			offset = fDragOffset;
			under = _WindowUnder(event);
			routed = !event.byFrames && under == event.windowId;
		}
		fDrag.reset();
		fExternalDrag = false;
	}
	// Outside the block above, because _Drop takes fLock itself.
	if (drop)
		_Drop(drop, replyTo, under, event.screenWhere, offset,
			routed ? &event.where : NULL);
}

void
Desktop::_Drop(std::shared_ptr<BMessage> message, const BMessenger& replyTo,
	int32 windowId, BPoint where, BPoint offset, const BPoint* local)
{
	MutexLocker guard(fLock);
	DesktopWindow* window = _Find(windowId);
	// Looked up afresh, since the window may have closed or been hidden after the caller released
	// fLock; the message is then discarded.
	if (window == NULL || !window->shown || window->offScreen)
		return;
	BMessage carrier(kMsgDrop);
	carrier.AddMessage("be:drop", message.get());
	// The window's own point is used when the event was meant for it; otherwise it is worked out
	// from the frame: (150, 90) on the screen over a frame at (100, 50) gives (50, 40).
	carrier.AddMessenger("be:reply_to", replyTo);
	carrier.AddPoint("where",
		local != NULL ? *local : where - window->settings.frame.LeftTop());
	carrier.AddPoint("screen_where", where);
	carrier.AddPoint("be:offset", offset);
	_Send(windowId, &carrier);
}

void
Desktop::_Key(const DisplayInputEvent& event)
{
	MutexLocker guard(fLock);
	// A device that names the window decides; without one the key goes to the window with the
	// focus, or nowhere if there is none.
	int32 target = event.windowId >= 0 ? event.windowId : fRouting.Focus();
	if (target < 0)
		return;
	fModifiers = event.modifiers;
	BMessage message(
		event.kind == DisplayInputEvent::KEY_DOWN ? B_KEY_DOWN : B_KEY_UP);
	message.AddInt64("when", event.when);
	message.AddString("bytes", event.bytes.c_str());
	for (char byte : event.bytes)
		message.AddInt8("byte", (int8)byte);
	message.AddInt32("key", event.key);
	message.AddInt32("modifiers", (int32)event.modifiers);
	// Through uint8, so a first byte of 0xC3 gives 195 and not a negative number.
	message.AddInt32("raw_char",
		event.bytes.empty() ? 0 : (uint8)event.bytes[0]);
	_Send(target, &message);
}

void
Desktop::_ExternalDrag(const DisplayInputEvent& event)
{
	MutexLocker guard(fLock);
	int32 under = event.kind == DisplayInputEvent::EXTERNAL_DRAG_MOVED
		? _WindowUnder(event)
		: -1;
	// The exit carries the message of the hover it ends.
	if (event.kind == DisplayInputEvent::EXTERNAL_DRAG_MOVED && event.message)
		fHover = event.message;
	// A second reference, because the exit clears fHover just below while its message is still to
	// be sent.
	std::shared_ptr<BMessage> hover = fHover;
	if (event.kind == DisplayInputEvent::EXTERNAL_DRAG_EXITED)
		fHover.reset();
	const BMessage* drag = hover.get();
	DisplayInputEvent pointer = event;
	if (under >= 0)
		_SendPointer(B_MOUSE_MOVED, under, pointer, 0, drag);
	if (fLastUnder >= 0 && fLastUnder != under) {
		// Leaving: a position outside every window makes its views exit.
		if (event.kind == DisplayInputEvent::EXTERNAL_DRAG_EXITED) {
			DesktopWindow* last = _Find(fLastUnder);
			pointer.windowId = -1;
			pointer.screenWhere = last != NULL
				? last->settings.frame.LeftTop() - BPoint(100000, 100000)
				: fPointerWhere;
		}
		_SendPointer(B_MOUSE_MOVED, fLastUnder, pointer, 0, drag);
	}
	fLastUnder = under;
}

void
Desktop::_ExternalDrop(const DisplayInputEvent& event)
{
	int32 under;
	{
		// The hover ends even when the drop brings no message. The block closes before _Drop,
		// which locks fLock again.
		MutexLocker guard(fLock);
		fHover.reset();
		if (!event.message)
			return;
		under = _WindowUnder(event);
	}
	_Drop(event.message, event.replyTo, under, event.screenWhere, event.offset,
		!event.byFrames && under == event.windowId ? &event.where : NULL);
}

// #pragma mark - drag and drop

void
Desktop::StartDrag(const BMessage& message, BRect dragRect, BPoint offset,
	const BMessenger& replyTo, std::vector<uint32> picture, std::string file)
{
	std::shared_ptr<BMessage> copy = std::make_shared<BMessage>(message);
	Enqueue([this, copy, dragRect, offset, replyTo, picture, file]() {
		{
			MutexLocker guard(fLock);
			// A drag needs a held button; one asked for after the release
			// has nothing left to follow.
			if (fButtons == 0)
				return;
			// Set before the backend is asked, so that a device which declines leaves a drag of
			// our own, which _ButtonUp then drops.
			fDrag = copy;
			fDragReplyTo = replyTo;
			fDragOffset = offset;
			fExternalDrag = false;
		}
		if (!fBackend)
			return;
		if (!fBackend->OwnsDrags()) {
			fBackend->DragStarted(dragRect, offset, picture);
			return;
		}
		// The device carries it from here, over our windows too: the drop
		// comes back as input, and so does the release.
		DisplayDrag drag{copy, replyTo, dragRect, offset, picture, file};
		if (fBackend->DragBegan(drag)) {
			MutexLocker guard(fLock);
			// From now on _PointerMoved no longer offers the drag to the backend and _ButtonUp
			// does not drop it.
			fExternalDrag = true;
		}
	});
}

void
Desktop::DropMessage(const BMessage& message, BPoint where,
	const BMessenger& replyTo)
{
	// Takes the same route as a drop from outside, so the window under the point is found when the
	// event is handled, after input queued earlier; the call returns before delivery.
	DisplayInputEvent drop
		= DisplayInputEvent::OnScreen(DisplayInputEvent::EXTERNAL_DROP, where);
	drop.message = std::make_shared<BMessage>(message);
	drop.replyTo = replyTo;
	Post(drop);
}

} // namespace BPrivate
