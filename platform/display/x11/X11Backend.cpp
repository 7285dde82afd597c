#include "display/x11/X11Backend.h"

#include "display/x11/X11Connection.h"
#include "display/x11/X11Errors.h"
#include "display/x11/X11Identity.h"
#include "display/x11/X11Window.h"
#include "display/x11/XSettings.h"

#include "display/DisplayScale.h"
#include "display/UriList.h"
#include "app/Delivery.h"
#include "app/MessagePrivate.h"
#include "support/MutexLocker.h"

#include <AppDefs.h>
#include <Application.h>
#include <Entry.h>
#include <Errors.h>
#include <Message.h>
#include <OS.h>
#include <Window.h>

#include <math.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>
#include <chrono>

namespace BPrivate {

namespace {

X11WindowLook
look_for(const DisplayWindowSettings& settings)
{
	X11WindowLook look;
	uint32 flags = settings.flags;
	look.resizable = (flags & B_NOT_RESIZABLE) == 0
		&& (flags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
			!= (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
	look.zoomable = (flags & B_NOT_ZOOMABLE) == 0;
	look.closable = (flags & B_NOT_CLOSABLE) == 0;
	look.minimizable = (flags & B_NOT_MINIMIZABLE) == 0;
	look.movable = (flags & B_NOT_MOVABLE) == 0;
	look.decorated = settings.look != B_NO_BORDER_WINDOW_LOOK;
	look.modal = settings.type == B_MODAL_WINDOW
		|| settings.look == B_MODAL_WINDOW_LOOK
		|| settings.feel == B_MODAL_APP_WINDOW_FEEL
		|| settings.feel == B_MODAL_SUBSET_WINDOW_FEEL
		|| settings.feel == B_MODAL_ALL_WINDOW_FEEL;
	look.desktop = settings.feel == kDesktopWindowFeel;
	look.menu = settings.feel == kMenuWindowFeel;
	if (look.desktop || look.menu)
		look.decorated = false;
	return look;
}


// The desktop's "Xft.dpi" from the root's resource database (what xrdb
// loads, and what HiDPI desktops set); 0 when it says nothing.
double
xft_dpi(xcb_connection_t* connection, xcb_window_t root)
{
	xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
		xcb_get_property(connection, 0, root, XCB_ATOM_RESOURCE_MANAGER,
			XCB_ATOM_STRING, 0, 64 * 1024 / 4),
		NULL);
	if (reply == NULL)
		return 0;
	double dpi = 0;
	if (reply->format == 8) {
		dpi = xft_dpi_from_resources((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
	}
	free(reply);
	return dpi;
}


// How long the application has to quit once the display is gone.
const bigtime_t kQuitGrace = 10000000;


// The end of a program that lost its display: what it printed is kept, the
// status says it failed.
void
exit_failing()
{
	fflush(NULL);
	_exit(1);
}


std::atomic<bool> sDisplayLost(false);


// The last of the exit hooks: registered as the library loads, before any
// the program adds (the screen's, the team port's), it runs once they have
// ended and joined their threads, and only then gives the failure status.
void
exit_failing_if_lost()
{
	if (sDisplayLost)
		exit_failing();
}


[[maybe_unused]] const int sExitStatusHook = atexit(&exit_failing_if_lost);


} // namespace


X11Backend::X11Backend() :
	fInput(NULL),
	fUtilityWindow(XCB_WINDOW_NONE),
	fActiveId(-1),
	fUserTime(XCB_CURRENT_TIME),
	fActivationPending(XCB_WINDOW_NONE),
	fStartupCompleted(false),
	fQuitting(false),
	fTimerDeadline(B_INFINITE_TIMEOUT)
{
}


X11Backend::~X11Backend()
{
	Stop();
	{
		MutexLocker locker(fLock);
		fWindows.Clear();
	}
	fSettings.reset();
	fXdndSource.reset();
	fXdnd.reset();
	fDragImage.reset();
	if (fConnection && fUtilityWindow != XCB_WINDOW_NONE)
		xcb_destroy_window(fConnection->Connection(), fUtilityWindow);
	fConnection.reset();
}


void
X11Backend::Stop()
{
	{
		MutexLocker locker(fTimerLock);
		fQuitting = true;
		fTimerChanged.NotifyAll();
	}
	if (fTimerThread.joinable())
		fTimerThread.join();
	Wake();
	if (fThread.joinable())
		fThread.join();
	// Started by the event thread, which has ended.
	if (fLostThread.joinable())
		fLostThread.join();
}


status_t
X11Backend::Init(DisplayInput* input)
{
	fInput = input;
	const char* display = getenv("DISPLAY");
	fDisplayName = display != NULL ? display : "";
	status_t status = X11Connection::Open(NULL, &fConnection);
	if (status != B_OK)
		return status;
	xcb_connection_t* connection = fConnection->Connection();
	fKeymap.Load(connection);
	int32 scale = display_scale_setting();
	fScale = DisplayScale(scale > 0
			? scale
			: display_scale_for_dpi(xft_dpi(connection, fConnection->Root())));

	// A window of our own that never shows: it receives the data of drops,
	// whichever of our windows they were made on.
	fUtilityWindow = xcb_generate_id(connection);
	uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, fUtilityWindow,
		fConnection->Root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
		XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
	fConnection->Flush();
	fXdnd.reset(new XdndTarget(*fConnection, fUtilityWindow, this));
	fXdndSource.reset(new XdndSource(*fConnection, this));
	fStacking.reset(new X11Stacking(*fConnection));
	fPointerInput.reset(new X11Input(fKeymap, *fStacking, this));
	fDragImage.reset(new X11DragImage(*fConnection));
	fXdndSource->SetTransparent(fDragImage->Window());
	fStacking->SetTransparent(fDragImage->Window());

	// The root tells of frames mapped, unmapped and restacked by a window
	// manager, and of its list of windows in stacking order.
	// Its own StructureNotify brings a new settings manager's MANAGER
	// message.
	uint32 rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY
		| XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_change_window_attributes(connection, fConnection->Root(),
		XCB_CW_EVENT_MASK, &rootMask);
	fConnection->Flush();
	fSettings.reset(new XSettings(*fConnection));

	fThread = std::thread(&X11Backend::EventLoop, this);
	fTimerThread = std::thread(&X11Backend::TimerLoop, this);
	return B_OK;
}


BRect
X11Backend::ScreenFrame() const
{
	if (!fConnection)
		return BRect(0, 0, -1, -1);
	return fScale.FrameFromDevice(DeviceScreenFrame());
}


BRect
X11Backend::DeviceScreenFrame() const
{
	xcb_screen_t* screen = fConnection->Screen();
	return BRect(0, 0, screen->width_in_pixels - 1,
		screen->height_in_pixels - 1);
}


BRect
X11Backend::DeviceWorkArea() const
{
	BRect screen = DeviceScreenFrame();
	xcb_connection_t* c = fConnection->Connection();
	const X11Atoms& atoms = fConnection->Atoms();
	xcb_window_t root = fConnection->Root();
	xcb_get_property_cookie_t desktopCookie = xcb_get_property(c, 0, root,
		atoms.netCurrentDesktop, XCB_ATOM_CARDINAL, 0, 1);
	xcb_get_property_cookie_t areaCookie = xcb_get_property(c, 0, root,
		atoms.netWorkarea, XCB_ATOM_CARDINAL, 0, 4 * 64);
	uint32 desktop = 0;
	if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
			desktopCookie, NULL)) {
		if (xcb_get_property_value_length(reply) >= 4)
			desktop = *(const uint32*)xcb_get_property_value(reply);
		free(reply);
	}
	BRect area = screen;
	if (xcb_get_property_reply_t* reply = xcb_get_property_reply(c, areaCookie,
			NULL)) {
		// x, y, width, height per desktop.
		const uint32* values = (const uint32*)xcb_get_property_value(reply);
		uint32 count = xcb_get_property_value_length(reply) / 16;
		if (desktop < count && values[desktop * 4 + 2] > 0
			&& values[desktop * 4 + 3] > 0) {
			const uint32* rect = values + desktop * 4;
			area = BRect(rect[0], rect[1], rect[0] + rect[2] - 1.0f,
					   rect[1] + rect[3] - 1.0f)
				& screen;
		}
		free(reply);
	}
	return area.IsValid() ? area : screen;
}


void
X11Backend::WindowCreated(int32 id, const DisplayWindowSettings& settings)
{
	X11WindowLook look = look_for(settings);
	look.sizeStep = fScale.Factor();
	BRect asked = fScale.FrameToDevice(settings.frame);
	BRect frame = asked;
	if (look.desktop)
		frame = DeviceWorkArea();
	if (look.modal) {
		// Alerts stand in the middle of the screen, above our other windows.
		BRect screen = DeviceScreenFrame();
		float width = frame.Width();
		float height = frame.Height();
		frame.left = floorf((screen.Width() - width) / 2);
		frame.top = floorf((screen.Height() - height) / 2);
		frame.right = frame.left + width;
		frame.bottom = frame.top + height;
		int32 activeId;
		{
			MutexLocker locker(fLock);
			activeId = fActiveId;
		}
		if (std::shared_ptr<X11Window> active = WindowFor(activeId))
			look.transientFor = active->ID();
	}

	std::shared_ptr<X11Window> window(new X11Window(*fConnection));
	if (window->Create(frame, settings.title.c_str(), look) != B_OK)
		return;
	{
		MutexLocker locker(fLock);
		fWindows.Add(id, window, frame, (settings.flags & B_AVOID_FOCUS) != 0);
	}
	MarkOwn(window->ID());
	if (!X11WindowMirror::SameFrame(frame, asked))
		PostFrameEvent(DisplayInputEvent::WINDOW_MOVED, id, frame);
}


// Other platform processes know our windows by this mark, and hand them
// their drags as messages.
void
X11Backend::MarkOwn(xcb_window_t window)
{
	uint32 pid = (uint32)getpid();
	xcb_change_property(fConnection->Connection(), XCB_PROP_MODE_REPLACE,
		window, fConnection->Atoms().platformWindow, XCB_ATOM_CARDINAL, 32, 1,
		&pid);
	fConnection->Flush();
}


// A window whose server window another client destroyed, and that did not
// quit when asked to close, gets a new one as it is shown again (on its
// own thread, which alone retitles it); NULL if it cannot be made.
std::shared_ptr<X11Window>
X11Backend::Succeed(int32 id, const std::shared_ptr<X11Window>& lost)
{
	BRect frame;
	{
		MutexLocker locker(fLock);
		frame = lost->Frame();
	}
	std::shared_ptr<X11Window> window(new X11Window(*fConnection));
	if (window->Create(frame, lost->Title().c_str(), lost->Look()) != B_OK)
		return std::shared_ptr<X11Window>();
	{
		MutexLocker locker(fLock);
		if (!fWindows.Replace(id, lost, window, frame))
			return std::shared_ptr<X11Window>();
	}
	MarkOwn(window->ID());
	return window;
}


void
X11Backend::WindowDestroyed(int32 id)
{
	std::shared_ptr<X11Window> window;
	{
		MutexLocker locker(fLock);
		window = fWindows.Remove(id);
		if (!window)
			return;
		if (fActiveId == id)
			fActiveId = -1;
	}
	// The X window goes with the last reference, possibly after a present
	// that is still running on the window's thread.
	window.reset();
}


void
X11Backend::WindowMoved(int32 id, BPoint leftTop)
{
	std::shared_ptr<X11Window> window = WindowFor(id);
	if (!window)
		return;
	BRect frame = window->Frame();
	frame.OffsetTo(fScale.PointToDevice(leftTop));
	SetFrame(id, frame);
}


void
X11Backend::WindowResized(int32 id, float width, float height)
{
	std::shared_ptr<X11Window> window = WindowFor(id);
	if (!window)
		return;
	BRect frame = window->Frame();
	BRect size = fScale.FrameToDevice(BRect(0, 0, width, height));
	frame.right = frame.left + size.Width();
	frame.bottom = frame.top + size.Height();
	SetFrame(id, frame);
}


void
X11Backend::SetFrame(int32 id, BRect frame)
{
	MutexLocker locker(fLock);
	fWindows.SetFrame(id, frame);
}


void
X11Backend::FollowWorkArea()
{
	std::vector<int32> ids;
	{
		MutexLocker locker(fLock);
		ids = fWindows.DesktopLayers();
	}
	if (ids.empty())
		return;
	BRect area = DeviceWorkArea();
	for (int32 id : ids) {
		std::shared_ptr<X11Window> window = WindowFor(id);
		if (!window || X11WindowMirror::SameFrame(window->Frame(), area))
			continue;
		// A panel came or went: the desktop layer covers what is left.
		SetFrame(id, area);
		PostFrameEvent(DisplayInputEvent::WINDOW_RESIZED, id, area);
	}
}


void
X11Backend::WindowRetitled(int32 id, const char* title)
{
	if (std::shared_ptr<X11Window> window = WindowFor(id))
		window->SetTitle(title);
}


void
X11Backend::WindowShown(int32 id)
{
	std::shared_ptr<X11Window> window;
	bool avoidsFocus;
	{
		MutexLocker locker(fLock);
		X11WindowMirror::Entry* entry = fWindows.EntryFor(id);
		if (entry == NULL)
			return;
		window = entry->window;
		avoidsFocus = entry->avoidsFocus;
	}
	if (window->IsGone())
		window = Succeed(id, window);
	if (!window)
		return;
	if (window->IsMenu()) {
		// The keyboard stays with the window the menu is for; the screen
		// hands the menu the keys (OnKey).
		window->Show();
		return;
	}
	// Shown for what the user just did (the time of it known): it takes
	// the keyboard from the program the user worked in, which a window
	// manager grants to a request naming that time. Without a manager the
	// window is focused once it is mapped.
	xcb_timestamp_t time = fUserTime;
	bool activate = !avoidsFocus && time != XCB_CURRENT_TIME;
	if (time != XCB_CURRENT_TIME)
		window->SetUserTime(time);
	bool managed = HasWindowManager();
	if (activate && !managed) {
		MutexLocker locker(fLock);
		if (X11WindowMirror::Entry* entry = fWindows.EntryFor(id))
			entry->focusWhenMapped = true;
	}
	window->Show();
	if (activate && managed)
		RequestActivation(window->ID(), time);
}


void
X11Backend::ActivatePending(xcb_timestamp_t now)
{
	xcb_window_t window;
	{
		MutexLocker locker(fLock);
		window = fActivationPending;
		fActivationPending = XCB_WINDOW_NONE;
	}
	if (window != XCB_WINDOW_NONE)
		RequestActivation(window, now);
}


void
X11Backend::StartupComplete(const char* startupId)
{
	x11_complete_startup(*fConnection, fUtilityWindow, startupId);
}


bool
X11Backend::HasWindowManager()
{
	xcb_connection_t* connection = fConnection->Connection();
	xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
		xcb_get_property(connection, 0, fConnection->Root(),
			fConnection->Atoms().netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1),
		NULL);
	bool managed = reply != NULL && reply->type == XCB_ATOM_WINDOW
		&& xcb_get_property_value_length(reply) >= 4;
	free(reply);
	return managed;
}


// On the event thread, when window has been mapped.
void
X11Backend::FocusIfAsked(xcb_window_t window)
{
	{
		MutexLocker locker(fLock);
		if (!fWindows.TakeFocusWhenMapped(window))
			return;
	}
	xcb_set_input_focus(fConnection->Connection(), XCB_INPUT_FOCUS_PARENT,
		window, fUserTime);
}


// On the event thread, when window has been mapped: a menu takes the keys
// for as long as it is shown, wherever the X focus is (the server ends the
// grab as it is unmapped). Without the grab (another client holds one) the
// keys come to the focus window, and the screen hands them to the menu.
void
X11Backend::GrabKeysForMenu(xcb_window_t window)
{
	int32 id = IdFor(window);
	if (id < 0 || !IsMenu(id))
		return;
	xcb_connection_t* connection = fConnection->Connection();
	free(xcb_grab_keyboard_reply(connection,
		xcb_grab_keyboard(connection, 0, window, XCB_CURRENT_TIME,
			XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
		NULL));
}


// Asks the window manager to raise and focus window, as an application
// does (_NET_ACTIVE_WINDOW, source 1) for the user's act at time.
void
X11Backend::RequestActivation(xcb_window_t window, xcb_timestamp_t time)
{
	const uint32 kSourceApplication = 1;
	xcb_window_t current = XCB_WINDOW_NONE;
	if (std::shared_ptr<X11Window> active = WindowFor(ActiveId()))
		current = active->ID();
	xcb_client_message_event_t message = {};
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = fConnection->Atoms().netActiveWindow;
	message.data.data32[0] = kSourceApplication;
	message.data.data32[1] = time;
	message.data.data32[2] = current;
	xcb_send_event(fConnection->Connection(), 0, fConnection->Root(),
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
			| XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		(const char*)&message);
	fConnection->Flush();
}


void
X11Backend::WindowHidden(int32 id)
{
	if (std::shared_ptr<X11Window> window = WindowFor(id))
		window->Hide();
}


void
X11Backend::WindowActivated(int32 id)
{
	std::shared_ptr<X11Window> window = WindowFor(id);
	if (!window || !window->IsShown() || window->IsMenu())
		return;
	SetActive(id);
	if (HasWindowManager()) {
		// The manager raises and focuses, for a request of now: the server
		// tells the time with the property change's notification.
		{
			MutexLocker locker(fLock);
			fActivationPending = window->ID();
		}
		xcb_change_property(fConnection->Connection(), XCB_PROP_MODE_APPEND,
			fUtilityWindow, fConnection->Atoms().tuckboxTime, XCB_ATOM_CARDINAL,
			32, 0, NULL);
		fConnection->Flush();
		return;
	}
	xcb_connection_t* connection = fConnection->Connection();
	uint32 stacking = XCB_STACK_MODE_ABOVE;
	xcb_configure_window(connection, window->ID(), XCB_CONFIG_WINDOW_STACK_MODE,
		&stacking);
	// Fails harmlessly (BadMatch) while the window is not yet viewable.
	xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, window->ID(),
		XCB_CURRENT_TIME);
	fConnection->Flush();
}


void
X11Backend::Present(int32 id, const BRect* rects, int32 count,
	const PixelBuffer& pixels)
{
	std::shared_ptr<X11Window> window = WindowFor(id);
	if (!window || window->Presenter() == NULL)
		return;
	window->Presenter()->Present(pixels.bits, pixels.bytesPerRow, pixels.width,
		pixels.height, rects, count);
}


std::shared_ptr<X11Window>
X11Backend::WindowFor(int32 id)
{
	MutexLocker locker(fLock);
	return fWindows.WindowFor(id);
}


int32
X11Backend::IdFor(xcb_window_t window)
{
	MutexLocker locker(fLock);
	return fWindows.IdFor(window);
}


void
X11Backend::SetActive(int32 id)
{
	MutexLocker locker(fLock);
	fActiveId = id;
}


bool
X11Backend::IsMenu(int32 id)
{
	MutexLocker locker(fLock);
	std::shared_ptr<X11Window> window = fWindows.WindowFor(id);
	return window && window->IsMenu();
}


bool
X11Backend::MenuShown()
{
	MutexLocker locker(fLock);
	return fWindows.MenuShown();
}


int32
X11Backend::ActiveId()
{
	MutexLocker locker(fLock);
	return fActiveId;
}


void
X11Backend::PostWindowEvent(DisplayInputEvent::Kind kind, int32 id)
{
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = id;
	PostInput(input);
}


void
X11Backend::PostFrameEvent(DisplayInputEvent::Kind kind, int32 id, BRect frame)
{
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = id;
	input.frame = frame;
	PostInput(input);
}


// Everything the server reports is in device pixels; the screen counts the
// kits' units.
void
X11Backend::PostInput(DisplayInputEvent input)
{
	if (fScale.Factor() != 1) {
		if (input.hasScreenWhere)
			input.screenWhere = ToUnits(input.screenWhere, input.windowId);
		input.where = fScale.PointFromDevice(input.where);
		if (input.frame.IsValid())
			input.frame = fScale.FrameFromDevice(input.frame);
	}
	fInput->Post(input);
}


// A point on the screen in units, on the grid of the window it concerns:
// a window manager may place a window at any device pixel.
BPoint
X11Backend::ToUnits(BPoint where, int32 id)
{
	if (std::shared_ptr<X11Window> window = WindowFor(id))
		return fScale.PointFromDevice(where, window->Frame());
	return fScale.PointFromDevice(where);
}


// #pragma mark - the event thread


// Sends the event thread an event of its own, so that it looks at its
// timeouts (or notices that it is to end).
void
X11Backend::Wake()
{
	if (!fConnection || fUtilityWindow == XCB_WINDOW_NONE)
		return;
	fConnection->SendClientMessage(fUtilityWindow, fUtilityWindow,
		fConnection->Atoms().wake);
	fConnection->Flush();
}


// Window threads read replies from the same connection and so queue events
// inside xcb: only xcb_wait_for_event sees those at once, a poll on the
// socket would not. Timeouts therefore come from a timer thread that wakes
// this one with an event.
void
X11Backend::EventLoop()
{
	pthread_setname_np(pthread_self(), "x11 events");
	xcb_connection_t* connection = fConnection->Connection();
	while (true) {
		xcb_generic_event_t* event = xcb_wait_for_event(connection);
		if (event == NULL) {
			if (!fQuitting)
				ConnectionLost();
			return;
		}
		HandleEvent(event);
		free(event);
		if (fQuitting)
			return;
		// What a file manager answered shows in the drag's cursor.
		fDragImage->SetTakesDrop(fXdndSource->TargetTakesDrop());
		fXdnd->CheckTimeout(system_time());
		fXdndSource->CheckTimeout(system_time());
		SetTimer(std::min(fXdnd->Deadline(), fXdndSource->Deadline()));
		fConnection->Flush();
	}
}


void
X11Backend::SetTimer(bigtime_t deadline)
{
	MutexLocker locker(fTimerLock);
	if (deadline == fTimerDeadline)
		return;
	fTimerDeadline = deadline;
	fTimerChanged.NotifyAll();
}


void
X11Backend::TimerLoop()
{
	pthread_setname_np(pthread_self(), "x11 timer");
	MutexLocker locker(fTimerLock);
	while (!fQuitting) {
		if (fTimerDeadline == B_INFINITE_TIMEOUT) {
			fTimerChanged.Wait(locker);
			continue;
		}
		bigtime_t now = system_time();
		if (now < fTimerDeadline) {
			fTimerChanged.WaitFor(locker,
				std::chrono::microseconds(fTimerDeadline - now));
			continue;
		}
		fTimerDeadline = B_INFINITE_TIMEOUT;
		locker.Unlock();
		Wake();
		locker.Lock();
	}
}


void
X11Backend::HandleEvent(xcb_generic_event_t* event)
{
	if (fKeymap.HandleEvent(fConnection->Connection(), event))
		return;
	uint8 type = event->response_type & 0x7f;
	if (type >= kEventTypeCount)
		return;
	EventHandler handler = EventHandlers()[type];
	if (handler != NULL)
		(this->*handler)(event);
}


const X11Backend::EventHandler*
X11Backend::EventHandlers()
{
	typedef std::array<EventHandler, kEventTypeCount> Table;
	static const Table table = []() {
		Table handlers = {};
		handlers[0] = &X11Backend::OnError;
		handlers[XCB_BUTTON_PRESS] = &X11Backend::OnButton;
		handlers[XCB_BUTTON_RELEASE] = &X11Backend::OnButton;
		handlers[XCB_MOTION_NOTIFY] = &X11Backend::OnMotion;
		handlers[XCB_ENTER_NOTIFY] = &X11Backend::OnCrossing;
		handlers[XCB_LEAVE_NOTIFY] = &X11Backend::OnCrossing;
		handlers[XCB_KEY_PRESS] = &X11Backend::OnKey;
		handlers[XCB_KEY_RELEASE] = &X11Backend::OnKey;
		handlers[XCB_FOCUS_IN] = &X11Backend::OnFocusIn;
		handlers[XCB_EXPOSE] = &X11Backend::OnExpose;
		handlers[XCB_CONFIGURE_NOTIFY] = &X11Backend::OnConfigureNotify;
		handlers[XCB_MAP_NOTIFY] = &X11Backend::OnMapNotify;
		handlers[XCB_UNMAP_NOTIFY] = &X11Backend::OnUnmapNotify;
		handlers[XCB_REPARENT_NOTIFY] = &X11Backend::OnReparentNotify;
		handlers[XCB_DESTROY_NOTIFY] = &X11Backend::OnDestroyNotify;
		handlers[XCB_CLIENT_MESSAGE] = &X11Backend::OnClientMessage;
		handlers[XCB_SELECTION_REQUEST] = &X11Backend::OnSelectionRequest;
		handlers[XCB_SELECTION_NOTIFY] = &X11Backend::OnSelectionNotify;
		handlers[XCB_PROPERTY_NOTIFY] = &X11Backend::OnPropertyNotify;
		handlers[XCB_MAPPING_NOTIFY] = &X11Backend::OnMappingNotify;
		return handlers;
	}();
	return table.data();
}


void
X11Backend::OnError(const xcb_generic_event_t* event)
{
	x11_report_error((const xcb_generic_error_t*)event, x11_debug_enabled());
}


void
X11Backend::OnFocusIn(const xcb_generic_event_t* event)
{
	const xcb_focus_in_event_t* focus = (const xcb_focus_in_event_t*)event;
	int32 id = IdFor(focus->event);
	if (id < 0 || focus->mode == XCB_NOTIFY_MODE_GRAB
		|| focus->mode == XCB_NOTIFY_MODE_UNGRAB)
		return;
	SetActive(id);
	PostWindowEvent(DisplayInputEvent::WINDOW_ACTIVATED, id);
}


void
X11Backend::OnConfigureNotify(const xcb_generic_event_t* event)
{
	const xcb_configure_notify_event_t* configure
		= (const xcb_configure_notify_event_t*)event;
	// The root's copy tells of a restack; the window's own of its geometry.
	if (configure->event == fConnection->Root())
		HandleStackingEvent(configure->window);
	else
		HandleConfigure(configure);
}


void
X11Backend::OnMapNotify(const xcb_generic_event_t* event)
{
	xcb_window_t window = ((const xcb_map_notify_event_t*)event)->window;
	if (!fStartupCompleted && IdFor(window) >= 0) {
		// The launcher's busy feedback ends with the first window.
		fStartupCompleted = true;
		x11_complete_startup(*fConnection, window, launch_startup_id());
	}
	FocusIfAsked(window);
	GrabKeysForMenu(window);
	HandleStackingEvent(window);
}


void
X11Backend::OnUnmapNotify(const xcb_generic_event_t* event)
{
	HandleStackingEvent(((const xcb_unmap_notify_event_t*)event)->window);
}


void
X11Backend::OnReparentNotify(const xcb_generic_event_t* event)
{
	HandleStackingEvent(((const xcb_reparent_notify_event_t*)event)->window);
}


void
X11Backend::OnDestroyNotify(const xcb_generic_event_t* event)
{
	xcb_window_t window = ((const xcb_destroy_notify_event_t*)event)->window;
	fSettings->HandleDestroyNotify(window);
	fXdnd->HandleDestroyNotify(window);
	ServerWindowDestroyed(window);
	HandleStackingEvent(window);
}


// Another client (a session tool, a faulty window manager, xdotool) destroyed
// one of our windows; ours leave the mirror before they go, so never one of
// those. For the user it was closed: the window is asked to quit as by its
// close button, and nothing more is asked of the dead server window.
void
X11Backend::ServerWindowDestroyed(xcb_window_t window)
{
	int32 id;
	{
		MutexLocker locker(fLock);
		id = fWindows.ForgetServerWindow(window);
		if (id < 0)
			return;
		if (fActivationPending == window)
			fActivationPending = XCB_WINDOW_NONE;
	}
	PostWindowEvent(DisplayInputEvent::CLOSE_REQUESTED, id);
}


void
X11Backend::OnSelectionRequest(const xcb_generic_event_t* event)
{
	fXdndSource->HandleSelectionRequest(
		(const xcb_selection_request_event_t*)event);
}


void
X11Backend::OnSelectionNotify(const xcb_generic_event_t* event)
{
	fXdnd->HandleSelectionNotify((const xcb_selection_notify_event_t*)event);
}


void
X11Backend::OnPropertyNotify(const xcb_generic_event_t* event)
{
	const xcb_property_notify_event_t* property
		= (const xcb_property_notify_event_t*)event;
	const X11Atoms& atoms = fConnection->Atoms();
	if (fSettings->HandlePropertyNotify(property))
		return;
	if (property->atom == atoms.netClientListStacking
		|| property->atom == atoms.netWmState)
		HandleStackingEvent(property->window);
	else if (property->atom == atoms.tuckboxTime)
		ActivatePending(property->time);
	else if (property->window == fConnection->Root()
		&& (property->atom == atoms.netWorkarea
			|| property->atom == atoms.netCurrentDesktop))
		FollowWorkArea();
	else
		fXdnd->HandlePropertyNotify(property);
}


void
X11Backend::OnMappingNotify(const xcb_generic_event_t* event)
{
	const xcb_mapping_notify_event_t* mapping
		= (const xcb_mapping_notify_event_t*)event;
	if (mapping->request != XCB_MAPPING_POINTER)
		fKeymap.Load(fConnection->Connection());
}


void
X11Backend::OnButton(const xcb_generic_event_t* event)
{
	fPointerInput->HandleButton((const xcb_button_press_event_t*)event);
}


void
X11Backend::OnMotion(const xcb_generic_event_t* event)
{
	fPointerInput->HandleMotion((const xcb_motion_notify_event_t*)event);
}


void
X11Backend::OnCrossing(const xcb_generic_event_t* event)
{
	fPointerInput->HandleCrossing((const xcb_enter_notify_event_t*)event);
}


void
X11Backend::OnKey(const xcb_generic_event_t* event)
{
	fPointerInput->HandleKey((const xcb_key_press_event_t*)event);
}


// Without a window manager no focus event tells which window the user
// works in: the last one clicked is it (alerts stand over it).
void
X11Backend::UserPressed(int32 id, xcb_window_t window, xcb_timestamp_t time)
{
	if (id >= 0 && !IsMenu(id))
		SetActive(id);
	NoteUserTime(time, window);
}


void
X11Backend::UserTyped(xcb_window_t window, xcb_timestamp_t time)
{
	NoteUserTime(time, window);
}


void
X11Backend::PointerAt(BPoint where, uint32 buttons, xcb_timestamp_t time)
{
	fXdndSource->PointerEvent(where, buttons, time);
	// The drag's picture follows the pointer until the release.
	if (buttons == 0)
		fDragImage->End();
	else
		fDragImage->Move(where);
}


void
X11Backend::OnClientMessage(const xcb_generic_event_t* generic)
{
	const xcb_client_message_event_t* event
		= (const xcb_client_message_event_t*)generic;
	if (fSettings->HandleClientMessage(event))
		return;
	const X11Atoms& atoms = fConnection->Atoms();
	// A drop is the user's act too (its time is the release's).
	if (event->type == atoms.xdndDrop && event->format == 32)
		NoteUserTime(event->data.data32[2], event->window);
	if (fXdndSource->HandleClientMessage(event))
		return;
	if (fXdnd->HandleClientMessage(event))
		return;

	if (event->type != atoms.wmProtocols || event->format != 32
		|| event->data.data32[0] != atoms.wmDeleteWindow)
		return;
	int32 id = IdFor(event->window);
	if (id >= 0)
		PostWindowEvent(DisplayInputEvent::CLOSE_REQUESTED, id);
}


void
X11Backend::HandleConfigure(const xcb_configure_notify_event_t* event)
{
	int32 id = IdFor(event->window);
	BRect frame;
	BRect previous;
	if (id < 0 || !ScreenFrameOf(event, &frame)
		|| !TakeServerFrame(id, frame, &previous))
		return;

	if (roundf(previous.Width()) != roundf(frame.Width())
		|| roundf(previous.Height()) != roundf(frame.Height()))
		PostFrameEvent(DisplayInputEvent::WINDOW_RESIZED, id, frame);
	if (roundf(previous.left) != roundf(frame.left)
		|| roundf(previous.top) != roundf(frame.top))
		PostFrameEvent(DisplayInputEvent::WINDOW_MOVED, id, frame);
}


// Where the configured window is on the screen. Under a window manager it
// sits in a frame of its own: only the server knows where that puts it.
bool
X11Backend::ScreenFrameOf(const xcb_configure_notify_event_t* event,
	BRect* frame)
{
	int32 left = event->x;
	int32 top = event->y;
	if (!(event->response_type & 0x80)) {
		xcb_connection_t* connection = fConnection->Connection();
		xcb_translate_coordinates_reply_t* reply
			= xcb_translate_coordinates_reply(connection,
				xcb_translate_coordinates(connection, event->window,
					fConnection->Root(), 0, 0),
				NULL);
		if (reply == NULL)
			return false;
		left = reply->dst_x;
		top = reply->dst_y;
		free(reply);
	}
	frame->Set(left, top, left + event->width - 1, top + event->height - 1);
	return true;
}


// Takes the frame the server reports for window id; true when someone else
// placed it there (the user, or a window manager adjusting what we asked),
// with the frame it had before in previous.
bool
X11Backend::TakeServerFrame(int32 id, BRect frame, BRect* previous)
{
	MutexLocker locker(fLock);
	return fWindows.TakeServerFrame(id, frame, previous);
}


void
X11Backend::NoteUserTime(xcb_timestamp_t time, xcb_window_t window)
{
	if (time == XCB_CURRENT_TIME)
		return;
	fUserTime = time;
	if (IdFor(window) < 0)
		return;
	xcb_change_property(fConnection->Connection(), XCB_PROP_MODE_REPLACE,
		window, fConnection->Atoms().netWmUserTime, XCB_ATOM_CARDINAL, 32, 1,
		&time);
}


void
X11Backend::HandleStackingEvent(xcb_window_t window)
{
	if (window == fConnection->Root() || fStacking->Concerns(window)
		|| IdFor(window) >= 0)
		Restack();
}


// The server's order of our windows, for the screen to route by.
void
X11Backend::Restack()
{
	std::map<int32, xcb_window_t> windows;
	{
		MutexLocker locker(fLock);
		windows = fWindows.ServerWindows();
	}
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::WINDOW_STACKED;
	if (fStacking->Update(windows, &input.stacking))
		PostInput(input);
}


void
X11Backend::OnExpose(const xcb_generic_event_t* generic)
{
	const xcb_expose_event_t* event = (const xcb_expose_event_t*)generic;
	int32 id = IdFor(event->window);
	std::shared_ptr<X11Window> window = WindowFor(id);
	if (!window || window->Presenter() == NULL)
		return;
	if (window->Presenter()->HasContent()) {
		window->Presenter()->Repaint(event->x, event->y, event->width,
			event->height);
		return;
	}
	// Nothing shown yet: the window draws itself afresh.
	if (event->count == 0)
		PostWindowEvent(DisplayInputEvent::EXPOSED, id);
}


void
X11Backend::ConnectionLost()
{
	// Without its display nothing can go on: the application quits as on a
	// quit request, so that every window ends its work, and the program
	// ends with a failure, whatever main returns.
	fprintf(stderr, "%s: lost the connection to the X display \"%s\"\n",
		program_invocation_short_name, fDisplayName.c_str());
	fflush(stderr);
	if (be_app == NULL) {
		// Windows of no application (a test's): each is asked to close.
		std::vector<int32> ids;
		{
			MutexLocker locker(fLock);
			ids = fWindows.Ids();
		}
		for (int32 id : ids)
			PostWindowEvent(DisplayInputEvent::CLOSE_REQUESTED, id);
		return;
	}
	sDisplayLost = true;
	// The event thread never waits on the application's queue.
	send_input(BMessage(B_QUIT_REQUESTED), be_app_messenger);
	// A window that will not quit (or hangs) does not keep the program
	// alive without its display; a program that ends in time stops this
	// wait at its exit (Stop).
	fLostThread = std::thread([this]() {
		pthread_setname_np(pthread_self(), "display lost");
		MutexLocker locker(fTimerLock);
		if (!fTimerChanged.WaitFor(locker,
				std::chrono::microseconds(kQuitGrace),
				[this]() { return fQuitting.load(); }))
			exit_failing();
	});
}


// #pragma mark - drops from other programs


void
X11Backend::DragMoved(xcb_window_t window, BPoint where)
{
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::EXTERNAL_DRAG_MOVED;
	input.hasScreenWhere = true;
	input.screenWhere = where;
	// The source found the window under the pointer: it is the target.
	input.windowId = fStacking->PointIn(window, where, &input.where)
		? IdFor(window)
		: -1;
	input.buttons = B_PRIMARY_MOUSE_BUTTON;
	input.message = std::make_shared<BMessage>(B_SIMPLE_DATA);
	PostInput(input);
}


void
X11Backend::DragExited(xcb_window_t window)
{
	PostWindowEvent(DisplayInputEvent::EXTERNAL_DRAG_EXITED, IdFor(window));
}


bool
X11Backend::DragDropped(xcb_window_t window, BPoint where,
	const std::vector<BString>& paths)
{
	int32 id = IdFor(window);
	BPoint local;
	if (id < 0 || !fStacking->PointIn(window, where, &local))
		return false;

	std::shared_ptr<BMessage> message = make_refs_drop(paths);
	if (message->IsEmpty())
		return false;

	DisplayInputEvent input = DropEvent(id, where, &local);
	input.message = message;
	PostInput(input);
	return true;
}


// A drop at where on the screen over window id; local: the point in the
// window as the server places it, NULL to leave the window to the screen's
// frames.
DisplayInputEvent
X11Backend::DropEvent(int32 id, BPoint where, const BPoint* local)
{
	if (local == NULL)
		return DisplayInputEvent::OnScreen(DisplayInputEvent::EXTERNAL_DROP,
			where);
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::EXTERNAL_DROP;
	input.windowId = id;
	input.where = *local;
	input.hasScreenWhere = true;
	input.screenWhere = where;
	return input;
}


bool
X11Backend::IsOwnWindow(xcb_window_t window)
{
	return window == fUtilityWindow
		|| (fXdndSource && window == fXdndSource->Window())
		|| IdFor(window) >= 0;
}


// A drag from a window of another platform process: its message itself,
// which goes to the view under the pointer as a drop whose replies reach
// the source's handler.
bool
X11Backend::MessageDropped(xcb_window_t window, BPoint where, const char* data,
	size_t size)
{
	int32 id = IdFor(window);
	BPoint local;
	if (id < 0 || !fStacking->PointIn(window, where, &local))
		return false;
	std::shared_ptr<BMessage> message = std::make_shared<BMessage>();
	if (message->Unflatten(data, size) != B_OK)
		return false;
	// The source marks its message dropped, with the pointer's offset in
	// the drag's rectangle.
	MessagePrivate carried(message.get());
	DisplayInputEvent input = DropEvent(id, where, &local);
	input.message = message;
	input.replyTo = carried.ReplyTo();
	input.offset = carried.DropOffset();
	PostInput(input);
	return true;
}


// #pragma mark - drags out to other programs


void
X11Backend::DragStarted(BRect frame, BPoint offset,
	const std::vector<uint32>& picture)
{
	// In device pixels; a picture is shown at scale 1 only, its outline
	// otherwise.
	int32 factor = fScale.Factor();
	BRect deviceFrame = fScale.FrameToDevice(frame);
	BPoint deviceOffset(offset.x * factor, offset.y * factor);
	fDragImage->Begin(deviceFrame, deviceOffset,
		factor == 1 ? picture : std::vector<uint32>());
	fDragImage->Move(deviceFrame.LeftTop() + deviceOffset);
}


bool
X11Backend::DragLeftWindows(const BMessage& message, BPoint where,
	BPoint offset)
{
	return fXdndSource
		&& fXdndSource->Begin(message, fScale.PointToDevice(where), offset);
}


void
X11Backend::DropHere(xcb_window_t window, const BMessage& message, BPoint where,
	const BMessenger& replyTo, BPoint offset)
{
	// The window's place as this backend knows it: no round trip, since
	// this may run on the screen's thread.
	int32 id = -1;
	BPoint local;
	{
		MutexLocker locker(fLock);
		int32 found = fWindows.IdFor(window);
		if (std::shared_ptr<X11Window> shown = fWindows.WindowFor(found)) {
			id = found;
			local = where - shown->Frame().LeftTop();
		}
	}
	DisplayInputEvent input = DropEvent(id, where, id >= 0 ? &local : NULL);
	input.message = std::make_shared<BMessage>(message);
	input.replyTo = replyTo;
	input.offset = offset;
	PostInput(input);
}


void
X11Backend::DeadlineChanged()
{
	Wake();
}


// #pragma mark -


namespace {

DisplayBackend*
create_x11_backend()
{
	return new X11Backend();
}


struct Registrar {
	Registrar() { register_display_backend("x11", &create_x11_backend); }
} sRegistrar;

} // namespace

} // namespace BPrivate
