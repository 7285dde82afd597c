#include "display/Desktop.h"

#include <InterfaceDefs.h>
#include <OS.h>
#include <Window.h>

#include "app/Delivery.h"
#include "app/MessagePrivate.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <pthread.h>
#include <unistd.h>

namespace BPrivate {

namespace {

const bigtime_t kDoubleClickSpeed = 500000;
const float kDoubleClickDistance = 4;

std::mutex sDesktopLock;
Desktop* sDesktop = NULL;
bool sDesktopTried = false;
// What the backend said when it could not start.
std::string sInitError;
pid_t sDesktopTeam = -1;

} // namespace

Desktop*
Desktop::Get()
{
	std::lock_guard<std::mutex> guard(sDesktopLock);
	if (sDesktop != NULL || sDesktopTried)
		return sDesktop;
	sDesktopTried = true;

	std::string name = chosen_display_backend();
	if (name.empty())
		return NULL;
	std::unique_ptr<DisplayBackend> backend(create_display_backend(name));
	if (!backend)
		return NULL;
	// The screen lives as long as the process; its threads end at exit.
	Desktop* desktop = new Desktop(std::move(backend));
	if (desktop->fBackend->Init(desktop) != B_OK) {
		sInitError = desktop->fBackend->InitError();
		desktop->fBackend.reset();
		return NULL;
	}
	sDesktop = desktop;
	sDesktopTeam = getpid();
	atexit(_StopAtExit);
	return sDesktop;
}

void
Desktop::_StopAtExit()
{
	Desktop* desktop;
	{
		std::lock_guard<std::mutex> guard(sDesktopLock);
		desktop = sDesktop;
	}
	// A forked child has none of the screen's threads.
	if (desktop == NULL || sDesktopTeam != getpid()
		|| !desktop->fThread.joinable()
		|| desktop->fThread.get_id() == std::this_thread::get_id())
		return;
	{
		std::lock_guard<std::mutex> guard(desktop->fQueueLock);
		desktop->fQuitting = true;
		desktop->fQueueChanged.notify_all();
	}
	desktop->fThread.join();
	desktop->fBackend->Stop();
}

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
		fprintf(stderr,
			"%s: cannot use the Wayland display \"%s\"%s%s; set DISPLAY to "
			"run on X11 (Xwayland) or WAYLAND_DISPLAY to another compositor\n",
			program_invocation_short_name,
			wayland != NULL ? wayland : "wayland-0",
			sInitError.empty() ? "" : ": ", sInitError.c_str());
	} else {
		fprintf(stderr, "%s: cannot open the display \"%s\"\n",
			program_invocation_short_name, name.c_str());
	}
	exit(1);
}

Desktop::Desktop(std::unique_ptr<DisplayBackend> backend) :
	fBackend(std::move(backend))
{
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

int32
Desktop::CurrentScale()
{
	std::lock_guard<std::mutex> guard(sDesktopLock);
	return sDesktop != NULL ? sDesktop->Scale() : 1;
}

// #pragma mark - windows

int32
Desktop::AddWindow(const BMessenger& window,
	const DisplayWindowSettings& settings)
{
	int32 id;
	{
		std::lock_guard<std::mutex> guard(fLock);
		id = fNextId++;
		DesktopWindow record;
		record.id = id;
		record.messenger = window;
		record.settings = settings;
		fWindows.push_back(record);
	}
	fBackend->WindowCreated(id, settings);
	return id;
}

void
Desktop::RemoveWindow(int32 id)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		for (auto it = fWindows.begin(); it != fWindows.end(); ++it) {
			if (it->id == id) {
				fWindows.erase(it);
				break;
			}
		}
		if (fFocus == id) {
			// The focus passes to the front-most window left.
			fFocus = -1;
			for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
				if (it->shown) {
					_SetFocus(it->id);
					break;
				}
			}
		}
	}
	Enqueue([this, id]() {
		if (fGrabWindow == id)
			fGrabWindow = -1;
		if (fLastUnder == id)
			fLastUnder = -1;
		if (fPassedFrom == id || fPassedTo == id)
			fPassedFrom = fPassedTo = -1;
	});
	fBackend->WindowDestroyed(id);
}

void
Desktop::ShowWindow(int32 id, bool show)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
		DesktopWindow* window = _Find(id);
		if (window == NULL || window->shown == show)
			return;
		window->shown = show;
		window->offScreen = false;
		if (show) {
			// A window comes up in front and takes the focus, as the kits'
			// windows do unless they avoid it.
			bool takesFocus = (window->settings.flags & B_AVOID_FOCUS) == 0;
			_BringToFront(id);
			if (takesFocus)
				_SetFocus(id);
		} else if (fFocus == id) {
			_SetFocus(-1);
			for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
				if (it->shown && it->id != id) {
					_SetFocus(it->id);
					break;
				}
			}
		}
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
		std::lock_guard<std::mutex> guard(fLock);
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
		std::lock_guard<std::mutex> guard(fLock);
		DesktopWindow* window = _Find(id);
		if (window == NULL)
			return;
		BRect& frame = window->settings.frame;
		frame.right = frame.left + width;
		frame.bottom = frame.top + height;
	}
	fBackend->WindowResized(id, width, height);
}

void
Desktop::SetWindowTitle(int32 id, const char* title)
{
	{
		std::lock_guard<std::mutex> guard(fLock);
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
		std::lock_guard<std::mutex> guard(fLock);
		_SetFocus(id);
	}
	fBackend->WindowActivated(id);
}

bool
Desktop::ActivateMainWindow()
{
	int32 main = -1;
	{
		std::lock_guard<std::mutex> guard(fLock);
		// Ids grow as windows are added: the smallest is the oldest.
		for (const DesktopWindow& window : fWindows) {
			int32 feel = window.settings.feel;
			if (window.shown && feel != kMenuWindowFeel
				&& feel != kDesktopWindowFeel && (main < 0 || window.id < main))
				main = window.id;
		}
	}
	if (main < 0)
		return false;
	ActivateWindow(main);
	return true;
}

void
Desktop::Present(int32 id, const BRect* rects, int32 count,
	const PixelBuffer& pixels)
{
	fBackend->Present(id, rects, count, pixels);
}

std::vector<DesktopWindow>
Desktop::Windows() const
{
	std::lock_guard<std::mutex> guard(fLock);
	return std::vector<DesktopWindow>(fWindows.rbegin(), fWindows.rend());
}

DesktopWindow*
Desktop::_Find(int32 id)
{
	for (DesktopWindow& window : fWindows) {
		if (window.id == id)
			return &window;
	}
	return NULL;
}

int32
Desktop::_WindowAt(BPoint where, int32 skip) const
{
	for (auto it = fWindows.rbegin(); it != fWindows.rend(); ++it) {
		if (it->id != skip && it->shown && !it->offScreen
			&& it->settings.frame.Contains(where))
			return it->id;
	}
	return -1;
}

int32
Desktop::_WindowUnder(const DisplayInputEvent& event) const
{
	if (!event.routed)
		return _WindowAt(event.where);
	if (event.underId < 0)
		return -1;
	for (const DesktopWindow& window : fWindows) {
		if (window.id == event.underId && window.shown)
			return window.offScreen ? -1 : window.id;
	}
	// The device still names a window just hidden or removed here (a
	// closed menu): the one under it by the frames takes the event.
	return _WindowAt(event.where);
}

void
Desktop::_BringToFront(int32 id)
{
	for (auto it = fWindows.begin(); it != fWindows.end(); ++it) {
		if (it->id == id) {
			DesktopWindow copy = *it;
			fWindows.erase(it);
			fWindows.push_back(copy);
			return;
		}
	}
}

void
Desktop::_Pressed(int32 id, bool raise)
{
	DesktopWindow* window = _Find(id);
	if (window == NULL || (window->settings.flags & B_AVOID_FOCUS) != 0)
		return;
	if (raise)
		_BringToFront(id);
	_SetFocus(id);
}

void
Desktop::_SetFocus(int32 id)
{
	if (fFocus == id)
		return;
	int32 old = fFocus;
	fFocus = id;
	BMessage deactivated(kMsgActivated);
	deactivated.AddBool("active", false);
	BMessage activated(kMsgActivated);
	activated.AddBool("active", true);
	if (old >= 0)
		_Send(old, &deactivated);
	if (id >= 0)
		_Send(id, &activated);
}

bool
Desktop::_Send(int32 id, BMessage* message, uint32 mergeKey)
{
	DesktopWindow* window = _Find(id);
	if (window == NULL)
		return false;
	// Never wait for a window, nor lose input to a full queue: a window
	// busy in a modal loop must not hold the screen up.
	return send_input(*message, window->messenger, mergeKey) == B_OK;
}

// #pragma mark - the queue

void
Desktop::Post(const DisplayInputEvent& event)
{
	DisplayInputEvent copy = event;
	if (copy.when == 0)
		copy.when = system_time();
	Enqueue([this, copy]() { _Handle(copy); });
}

void
Desktop::Enqueue(std::function<void()> work)
{
	std::lock_guard<std::mutex> guard(fQueueLock);
	fQueue.push_back(std::move(work));
	fQueueChanged.notify_all();
}

bool
Desktop::WaitUntilIdle(bigtime_t timeout)
{
	std::unique_lock<std::mutex> guard(fQueueLock);
	return fQueueChanged.wait_for(guard, std::chrono::microseconds(timeout),
		[this]() { return fQueue.empty() && !fBusy; });
}

void
Desktop::_Loop()
{
	pthread_setname_np(pthread_self(), "screen");
	std::unique_lock<std::mutex> guard(fQueueLock);
	while (!fQuitting) {
		fQueueChanged.wait(guard,
			[this]() { return !fQueue.empty() || fQuitting; });
		while (!fQueue.empty()) {
			std::function<void()> work = std::move(fQueue.front());
			fQueue.pop_front();
			fBusy = true;
			guard.unlock();
			work();
			guard.lock();
			fBusy = false;
		}
		fQueueChanged.notify_all();
	}
}

// #pragma mark - input

void
Desktop::_Handle(const DisplayInputEvent& event)
{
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
	}
}

void
Desktop::_SendPlain(int32 windowId, uint32 what)
{
	std::lock_guard<std::mutex> guard(fLock);
	BMessage message(what);
	_Send(windowId, &message);
}

void
Desktop::_FrameChanged(const DisplayInputEvent& event)
{
	std::lock_guard<std::mutex> guard(fLock);
	DesktopWindow* window = _Find(event.windowId);
	if (window == NULL)
		return;
	window->settings.frame = event.frame;
	BMessage changed(kMsgFrameChanged);
	changed.AddRect("frame", event.frame);
	_Send(event.windowId, &changed);
}

void
Desktop::_Activated(const DisplayInputEvent& event)
{
	std::lock_guard<std::mutex> guard(fLock);
	_SetFocus(event.windowId);
}

// The device's order stands: windows it shows move to its order in front of
// those it does not, which are off the screen until it shows them again.
void
Desktop::_Restacked(const DisplayInputEvent& event)
{
	std::lock_guard<std::mutex> guard(fLock);
	std::vector<DesktopWindow> unlisted;
	std::vector<DesktopWindow> listed;
	for (DesktopWindow& window : fWindows) {
		bool found = false;
		for (int32 id : event.stacking)
			found = found || id == window.id;
		window.offScreen = window.shown && !found;
		if (!found)
			unlisted.push_back(window);
	}
	for (auto id = event.stacking.rbegin(); id != event.stacking.rend(); ++id) {
		if (DesktopWindow* window = _Find(*id))
			listed.push_back(*window);
	}
	fWindows = std::move(unlisted);
	fWindows.insert(fWindows.end(), listed.begin(), listed.end());
}

void
Desktop::_SendPointer(uint32 what, int32 windowId,
	const DisplayInputEvent& event, int32 clicks, const BMessage* drag)
{
	DesktopWindow* window = _Find(windowId);
	if (window == NULL)
		return;
	// The device's own point in the window under the pointer: a frame kept
	// here may lag behind a window manager's move.
	BPoint where = event.routed && windowId == event.underId
		? event.underWhere
		: event.where - window->settings.frame.LeftTop();
	BMessage message(what);
	message.AddInt64("when", event.when);
	message.AddPoint("where", where);
	message.AddPoint("screen_where", event.where);
	message.AddInt32("buttons", (int32)fButtons);
	message.AddInt32("modifiers", (int32)fModifiers);
	if (what == B_MOUSE_DOWN)
		message.AddInt32("clicks", clicks);
	if (drag != NULL) {
		// The views it passes over see the drag; only its target may answer
		// it as the drag's.
		BMessage shown(*drag);
		MessagePrivate(&shown).SetDragId(0);
		message.AddMessage("be:drag_message", &shown);
	}
	_Send(windowId, &message,
		what == B_MOUSE_MOVED ? _MotionKey(*window, where, drag != NULL) : 0);
}

// Motions to a window merge while it is busy as long as they carry the
// same buttons, the same drag or none, and stay on the same side of the
// window's edge: the newest position wins, no press, release, entry or exit
// of the window is merged away.
uint32
Desktop::_MotionKey(const DesktopWindow& window, BPoint where, bool drag) const
{
	BRect bounds(0, 0, window.settings.frame.Width(),
		window.settings.frame.Height());
	uint32 key = 1;
	if (bounds.Contains(where))
		key |= 2;
	if (drag)
		key |= 4;
	return key | (fButtons << 8);
}

void
Desktop::_PointerMoved(const DisplayInputEvent& event)
{
	std::shared_ptr<BMessage> leaving;
	BPoint offset;
	{
		std::lock_guard<std::mutex> guard(fLock);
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
		fLastUnder = under;

		if (fDrag && under < 0 && !fExternalDrag) {
			leaving = fDrag;
			offset = fDragOffset;
		}
	}
	// The backend asks its device where the drag is: window threads must
	// not wait on that for the screen's lock. Only this thread changes the
	// drag, so it is still the one left.
	if (leaving && fBackend
		&& fBackend->DragLeftWindows(*leaving, event.where, offset)) {
		std::lock_guard<std::mutex> guard(fLock);
		fExternalDrag = true;
	}
}

void
Desktop::_ButtonDown(const DisplayInputEvent& event)
{
	std::lock_guard<std::mutex> guard(fLock);
	uint32 pressed = event.buttons & ~fButtons;
	fButtons = event.buttons;
	fModifiers = event.modifiers;

	int32 target = fGrabWindow;
	if (target < 0) {
		target = _WindowUnder(event);
		fGrabWindow = target;
	}
	if (target < 0)
		return;

	BPoint delta = event.where - fLastPressPoint;
	if (event.when - fLastPressTime <= kDoubleClickSpeed
		&& pressed == fLastPressButtons && delta.x <= kDoubleClickDistance
		&& delta.x >= -kDoubleClickDistance && delta.y <= kDoubleClickDistance
		&& delta.y >= -kDoubleClickDistance)
		fClicks++;
	else
		fClicks = 1;
	fLastPressTime = event.when;
	fLastPressPoint = event.where;
	fLastPressButtons = pressed;

	// A device that stacks windows itself reports its new order.
	_Pressed(target, !event.routed);
	_SendPointer(B_MOUSE_DOWN, target, event, fClicks, NULL);
}

void
Desktop::PassOn(int32 fromId, const BMessage& pointer)
{
	std::shared_ptr<BMessage> copy = std::make_shared<BMessage>(pointer);
	Enqueue([this, fromId, copy]() { _PassOn(fromId, *copy); });
}

void
Desktop::_PassOn(int32 fromId, BMessage& pointer)
{
	std::lock_guard<std::mutex> guard(fLock);
	BPoint screenWhere;
	if (pointer.FindPoint("screen_where", &screenWhere) != B_OK)
		return;
	int32 target = -1;
	if (pointer.what == B_MOUSE_DOWN) {
		target = _WindowAt(screenWhere, fromId);
		fPassedFrom = fromId;
		fPassedTo = target;
		// The rest of the press, not routed yet, goes there directly.
		if (fGrabWindow == fromId)
			fGrabWindow = target;
		_Pressed(target, true);
	} else if (pointer.what == B_MOUSE_UP && fPassedFrom == fromId) {
		// Only the release of a press passed on: a lone one means nothing
		// to the window below.
		target = fPassedTo;
		if (pointer.GetInt32("buttons", 0) == 0)
			fPassedFrom = fPassedTo = -1;
	}
	DesktopWindow* window = _Find(target);
	if (window == NULL)
		return;
	pointer.ReplacePoint("where",
		screenWhere - window->settings.frame.LeftTop());
	_Send(target, &pointer);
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
		std::lock_guard<std::mutex> guard(fLock);
		fButtons = event.buttons;
		fModifiers = event.modifiers;
		if (fGrabWindow >= 0)
			_SendPointer(B_MOUSE_UP, fGrabWindow, event, 0, NULL);
		if (fButtons != 0)
			return;
		fGrabWindow = -1;
		if (fDrag && !fExternalDrag) {
			drop = fDrag;
			replyTo = fDragReplyTo;
			offset = fDragOffset;
			under = _WindowUnder(event);
			routed = event.routed && under == event.underId;
		}
		fDrag.reset();
		fExternalDrag = false;
	}
	if (drop)
		_Drop(drop, replyTo, under, event.where, offset,
			routed ? &event.underWhere : NULL);
}

void
Desktop::_Drop(std::shared_ptr<BMessage> message, const BMessenger& replyTo,
	int32 windowId, BPoint where, BPoint offset, const BPoint* local)
{
	std::lock_guard<std::mutex> guard(fLock);
	DesktopWindow* window = _Find(windowId);
	if (window == NULL || !window->shown || window->offScreen)
		return;
	BMessage carrier(kMsgDrop);
	carrier.AddMessage("be:drop", message.get());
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
	std::lock_guard<std::mutex> guard(fLock);
	int32 target = event.windowId >= 0 ? event.windowId : fFocus;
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
	message.AddInt32("raw_char",
		event.bytes.empty() ? 0 : (uint8)event.bytes[0]);
	_Send(target, &message);
}

void
Desktop::_ExternalDrag(const DisplayInputEvent& event)
{
	std::lock_guard<std::mutex> guard(fLock);
	int32 under = event.kind == DisplayInputEvent::EXTERNAL_DRAG_MOVED
		? _WindowUnder(event)
		: -1;
	// The exit carries the message of the hover it ends.
	if (event.kind == DisplayInputEvent::EXTERNAL_DRAG_MOVED && event.message)
		fHover = event.message;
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
			if (last != NULL)
				pointer.where = last->settings.frame.LeftTop()
					- BPoint(100000, 100000);
		}
		_SendPointer(B_MOUSE_MOVED, fLastUnder, pointer, 0, drag);
	}
	fLastUnder = under;
}

void
Desktop::_ExternalDrop(const DisplayInputEvent& event)
{
	fHover.reset();
	if (!event.message)
		return;
	int32 under;
	{
		std::lock_guard<std::mutex> guard(fLock);
		under = _WindowUnder(event);
	}
	_Drop(event.message, event.replyTo, under, event.where, event.offset,
		event.routed && under == event.underId ? &event.underWhere : NULL);
}

// #pragma mark - drag and drop

void
Desktop::StartDrag(const BMessage& message, BRect dragRect, BPoint offset,
	const BMessenger& replyTo, std::vector<uint32> picture, std::string file)
{
	std::shared_ptr<BMessage> copy = std::make_shared<BMessage>(message);
	Enqueue([this, copy, dragRect, offset, replyTo, picture, file]() {
		{
			std::lock_guard<std::mutex> guard(fLock);
			// A drag needs a held button; one asked for after the release
			// has nothing left to follow.
			if (fButtons == 0)
				return;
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
			std::lock_guard<std::mutex> guard(fLock);
			fExternalDrag = true;
		}
	});
}

void
Desktop::DropMessage(const BMessage& message, BPoint where,
	const BMessenger& replyTo)
{
	DisplayInputEvent drop;
	drop.kind = DisplayInputEvent::EXTERNAL_DROP;
	drop.where = where;
	drop.message = std::make_shared<BMessage>(message);
	drop.replyTo = replyTo;
	Post(drop);
}

} // namespace BPrivate
