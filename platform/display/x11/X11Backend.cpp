#include "display/x11/X11Backend.h"

#include "display/x11/X11Connection.h"
#include "display/x11/X11Errors.h"
#include "display/x11/X11Identity.h"
#include "display/x11/X11Window.h"
#include "display/x11/XSettings.h"

#include "display/DisplayScale.h"
#include "support/MutexLocker.h"

#include <Application.h>
#include <Errors.h>
#include <OS.h>
#include <Window.h>

#include <math.h>
#include <pthread.h>
#include <stdlib.h>
#include <unistd.h>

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


} // namespace


X11Backend::X11Backend() :
	fInput(NULL),
	fUtilityWindow(XCB_WINDOW_NONE),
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
	fDrags.reset();
	fActivation.reset();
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
	// Its wait was started by the event thread, which has ended.
	fLoss.Stop();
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

	fUtilityWindow = xcb_generate_id(connection);
	uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, fUtilityWindow,
		fConnection->Root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
		XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
	fConnection->Flush();
	fStacking.reset(new X11Stacking(*fConnection));
	fDrags.reset(new X11DragAndDrop(*fConnection, fUtilityWindow, *fStacking,
		fScale, this));
	fPointerInput.reset(new X11Input(fKeymap, *fStacking, this));
	fActivation.reset(new X11Activation(*fConnection, fUtilityWindow, this));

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
		if (std::shared_ptr<X11Window> active = WindowFor(
				fActivation->ActiveId()))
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
	}
	fActivation->Forget(id);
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
	fActivation->Show(id, *window, avoidsFocus);
}


void
X11Backend::StartupComplete(const char* startupId)
{
	fActivation->StartupComplete(startupId);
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
	if (std::shared_ptr<X11Window> window = WindowFor(id))
		fActivation->Activate(id, *window);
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


xcb_window_t
X11Backend::ServerWindowFor(int32 id)
{
	if (std::shared_ptr<X11Window> window = WindowFor(id))
		return window->ID();
	return XCB_WINDOW_NONE;
}


void
X11Backend::FocusWhenMapped(int32 id)
{
	MutexLocker locker(fLock);
	if (X11WindowMirror::Entry* entry = fWindows.EntryFor(id))
		entry->focusWhenMapped = true;
}


bool
X11Backend::TakeFocusWhenMapped(xcb_window_t window)
{
	MutexLocker locker(fLock);
	return fWindows.TakeFocusWhenMapped(window);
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
		SetTimer(fDrags->CheckTimeouts(system_time()));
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
	fActivation->SetActive(id);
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
	fActivation->Mapped(window);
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
	fDrags->HandleDestroyNotify(window);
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
	}
	fActivation->ServerWindowGone(window);
	PostWindowEvent(DisplayInputEvent::CLOSE_REQUESTED, id);
}


void
X11Backend::OnSelectionRequest(const xcb_generic_event_t* event)
{
	fDrags->HandleSelectionRequest((const xcb_selection_request_event_t*)event);
}


void
X11Backend::OnSelectionNotify(const xcb_generic_event_t* event)
{
	fDrags->HandleSelectionNotify((const xcb_selection_notify_event_t*)event);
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
		fActivation->TimeTold(property->time);
	else if (property->window == fConnection->Root()
		&& (property->atom == atoms.netWorkarea
			|| property->atom == atoms.netCurrentDesktop))
		FollowWorkArea();
	else
		fDrags->HandlePropertyNotify(property);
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


void
X11Backend::UserPressed(int32 id, xcb_window_t window, xcb_timestamp_t time)
{
	fActivation->Pressed(id, window, time);
}


void
X11Backend::UserTyped(xcb_window_t window, xcb_timestamp_t time)
{
	fActivation->UserActed(time, window);
}


void
X11Backend::PointerAt(BPoint where, uint32 buttons, xcb_timestamp_t time)
{
	fDrags->PointerAt(where, buttons, time);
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
		fActivation->UserActed(event->data.data32[2], event->window);
	if (fDrags->HandleClientMessage(event))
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
	if (fLoss.Lost(fDisplayName))
		return;
	// Windows of no application (a test's): each is asked to close.
	std::vector<int32> ids;
	{
		MutexLocker locker(fLock);
		ids = fWindows.Ids();
	}
	for (int32 id : ids)
		PostWindowEvent(DisplayInputEvent::CLOSE_REQUESTED, id);
}


// #pragma mark - drags


void
X11Backend::DragStarted(BRect frame, BPoint offset,
	const std::vector<uint32>& picture)
{
	fDrags->DragStarted(frame, offset, picture);
}


bool
X11Backend::DragLeftWindows(const BMessage& message, BPoint where,
	BPoint offset)
{
	return fDrags && fDrags->DragLeftWindows(message, where, offset);
}


bool
X11Backend::PlaceOf(xcb_window_t window, int32* id, BRect* frame)
{
	MutexLocker locker(fLock);
	int32 found = fWindows.IdFor(window);
	std::shared_ptr<X11Window> shown = fWindows.WindowFor(found);
	if (!shown)
		return false;
	*id = found;
	*frame = shown->Frame();
	return true;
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
