/*
 * Creates one X window and describes it to the window manager through properties drawn from its
 * frame and look. Create makes the server's window first, since the properties and the presenter
 * need its id, and leaves it unmapped until Show. Later calls record the new title, frame or shown
 * state even when the window is gone, but then send nothing. Menus bypass the window manager, so
 * showing and hiding them takes a path of its own.
 */
#include "display/x11/X11Window.h"

#include "display/x11/X11Connection.h"
#include "display/x11/X11Identity.h"

#include <Errors.h>

#include <xcb/xcb_icccm.h>

#include <algorithm>
#include <string>

#include <errno.h>
#include <stdlib.h>
#include <math.h>
#include <string.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// The highest XDND version spoken, written as the value of the XdndAware property.
const uint32 kXdndVersion = 5;

// _MOTIF_WM_HINTS, as window managers read it.
struct MotifHints {
	// The struct is sent as it lies in memory, as five 32-bit items, so the fields' order and
	// sizes must stay. The flags say which of the others count.
	uint32 flags;
	uint32 functions;
	uint32 decorations;
	int32 inputMode;
	uint32 status;
};

// Two sets of bits that share values: the first two belong in flags, the rest in functions.
enum {
	kMotifHintsFunctions = 1 << 0,
	kMotifHintsDecorations = 1 << 1,
	kMotifFunctionResize = 1 << 1,
	kMotifFunctionMove = 1 << 2,
	kMotifFunctionMinimize = 1 << 3,
	kMotifFunctionMaximize = 1 << 4,
	kMotifFunctionClose = 1 << 5,
};


// A BRect's width is one less than its pixels: 0 to 99 has Width() 99 and gives 100. At least 1,
// as X refuses a window of size zero.
int32
frame_width(BRect frame)
{
	return std::max<int32>(1, (int32)roundf(frame.Width()) + 1);
}


int32
frame_height(BRect frame)
{
	return std::max<int32>(1, (int32)roundf(frame.Height()) + 1);
}


bool
is_ascii(const char* text)
{
	for (; *text != '\0'; text++) {
		// Where char is signed, a byte from 0x80 up is negative and would pass the test without
		// the cast.
		if ((unsigned char)*text >= 0x80)
			return false;
	}
	return true;
}

} // namespace


// Asks nothing of the server: the window and its presenter come with Create.
X11Window::X11Window(X11Connection& connection) :
	fConnection(connection),
	fWindow(XCB_WINDOW_NONE),
	fGone(false),
	fShown(false)
{
}


X11Window::~X11Window()
{
	// The presenter goes before the window it draws into, while the connection can still free its
	// graphics context and memory.
	fPresenter.reset();
	if (ID() != XCB_WINDOW_NONE) {
		xcb_destroy_window(fConnection.Connection(), fWindow);
		fConnection.Flush();
	}
}


status_t
X11Window::Create(BRect frame, const char* title, const X11WindowLook& look)
{
	// Kept first, as the steps below read the frame and the look from the fields.
	fFrame = frame;
	fLook = look;
	if (CreateServerWindow() != B_OK)
		return B_ERROR;

	// All of these are set before the window is mapped, when a window manager reads them to decide
	// on its frame and place.
	SetTitle(title);
	SetSizeHints();
	SetMotifHints();
	SetWindowType();
	SetProtocols();
	SetIdentity();
	SetClient();

	// Every window takes drops from file managers.
	xcb_change_property(fConnection.Connection(), XCB_PROP_MODE_REPLACE,
		fWindow, fConnection.Atoms().xdndAware, XCB_ATOM_ATOM, 32, 1,
		&kXdndVersion);

	// Needs the window to exist: its graphics context is made for it.
	fPresenter.reset(new X11Presenter(fConnection, fWindow));
	fConnection.Flush();
	return B_OK;
}


status_t
X11Window::CreateServerWindow()
{
	xcb_connection_t* connection = fConnection.Connection();
	fWindow = xcb_generate_id(connection);

	// Until the window's first pixels come, it shows a neutral grey rather
	// than whatever the screen held.
	uint32 mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT
		| XCB_CW_EVENT_MASK;
	// The values must follow the order of the mask's bits, lowest first: back pixel, override
	// redirect, event mask. Override redirect keeps the window manager away from a menu.
	uint32 values[] = {fConnection.PixelFor(216, 216, 216),
		fLook.menu ? 1u : 0u,
		XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS
			| XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
			| XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW
			| XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE
			| XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_FOCUS_CHANGE
			| XCB_EVENT_MASK_PROPERTY_CHANGE};
	// The checked request waits for the server, so a failure is known here and not later as an
	// error among the events.
	xcb_generic_error_t* error = xcb_request_check(connection,
		xcb_create_window_checked(connection, XCB_COPY_FROM_PARENT, fWindow,
			fConnection.Root(), (int16)roundf(fFrame.left),
			(int16)roundf(fFrame.top), frame_width(fFrame),
			frame_height(fFrame), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
			fConnection.Screen()->root_visual, mask, values));
	if (error != NULL) {
		free(error);
		// No window has this id, so nothing may be sent to it or destroyed by it.
		fWindow = XCB_WINDOW_NONE;
		return B_ERROR;
	}
	return B_OK;
}


// The window manager closes it by asking, and gives it the keyboard.
void
X11Window::SetProtocols()
{
	xcb_connection_t* connection = fConnection.Connection();
	const X11Atoms& atoms = fConnection.Atoms();
	// With this protocol set, the window manager sends a message on close instead of cutting the
	// client off.
	xcb_atom_t protocols[] = {atoms.wmDeleteWindow};
	xcb_icccm_set_wm_protocols(connection, fWindow, atoms.wmProtocols, 1,
		protocols);

	xcb_icccm_wm_hints_t hints;
	memset(&hints, 0, sizeof(hints));
	// A menu says it wants no keyboard input, so the focus stays with the window it is for. The
	// setters add their bits to the flags, hence the cleared struct.
	xcb_icccm_wm_hints_set_input(&hints, fLook.menu ? 0 : 1);
	xcb_icccm_wm_hints_set_normal(&hints);
	xcb_icccm_set_wm_hints(connection, fWindow, &hints);
}


// The process and machine the window belongs to.
void
X11Window::SetClient()
{
	xcb_connection_t* connection = fConnection.Connection();
	uint32 pid = getpid();
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
		fConnection.Atoms().netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
	// The process id means something only together with the machine it runs on, so both are set.
	const char* host = fConnection.HostName();
	xcb_icccm_set_wm_client_machine(connection, fWindow, XCB_ATOM_STRING, 8,
		strlen(host), host);
}


// Class, icon and launch: what the desktop groups, shows and completes the
// window by.
void
X11Window::SetIdentity()
{
	xcb_connection_t* connection = fConnection.Connection();
	const X11Atoms& atoms = fConnection.Atoms();
	std::string windowClass = x11_window_class();
	// The size counts both NULs, which the property needs.
	xcb_icccm_set_wm_class(connection, fWindow, windowClass.size(),
		windowClass.data());
	const std::vector<uint32>& icon = window_icon();
	// Without an icon or a startup id the property is left out rather than set empty.
	if (!icon.empty()) {
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
			atoms.netWmIcon, XCB_ATOM_CARDINAL, 32, icon.size(), icon.data());
	}
	const std::string& startupId = launch_startup_id();
	if (!startupId.empty()) {
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
			atoms.netStartupId, atoms.utf8String, 8, startupId.size(),
			startupId.data());
	}
}


void
X11Window::SetTitle(const char* title)
{
	if (title == NULL)
		title = "";
	// Kept even when the server's window is gone.
	fTitle = title;
	if (fGone)
		return;
	xcb_connection_t* connection = fConnection.Connection();
	const X11Atoms& atoms = fConnection.Atoms();
	// STRING means Latin-1, which agrees with UTF-8 only for ASCII. "Café" holds bytes above 0x7f
	// and so goes as UTF8_STRING; _NET_WM_NAME is UTF-8 in either case.
	xcb_atom_t type = is_ascii(title) ? (xcb_atom_t)XCB_ATOM_STRING
									  : atoms.utf8String;
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
		XCB_ATOM_WM_NAME, type, 8, strlen(title), title);
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
		atoms.netWmName, atoms.utf8String, 8, strlen(title), title);
	fConnection.Flush();
}


// Window managers compare this time with other windows' to decide who may take the focus. It is
// not flushed here: the request leaves with the next flush.
void
X11Window::SetUserTime(xcb_timestamp_t time)
{
	if (fGone)
		return;
	xcb_change_property(fConnection.Connection(), XCB_PROP_MODE_REPLACE,
		fWindow, fConnection.Atoms().netWmUserTime, XCB_ATOM_CARDINAL, 32, 1,
		&time);
}


void
X11Window::SetFrame(BRect frame)
{
	// Stored before SetSizeHints below, which reads it.
	fFrame = frame;
	if (fGone)
		return;
	// The step through int32 keeps negative positions: -20 travels as 0xffffffec and the server
	// reads -20 again. A negative float turned straight into an unsigned value is undefined.
	uint32 values[] = {(uint32)(int32)roundf(frame.left),
		(uint32)(int32)roundf(frame.top), (uint32)frame_width(frame),
		(uint32)frame_height(frame)};
	xcb_configure_window(fConnection.Connection(), fWindow,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
			| XCB_CONFIG_WINDOW_HEIGHT,
		values);
	// The hints of a fixed-size window name its size as minimum and maximum, and would otherwise
	// still hold the old one.
	SetSizeHints();
	fConnection.Flush();
}


void
X11Window::Show()
{
	if (fShown)
		return;
	// Set before the test for a gone window, so the state follows the calls. A second Show does
	// nothing.
	fShown = true;
	if (fGone)
		return;
	xcb_connection_t* connection = fConnection.Connection();
	if (fLook.menu) {
		// No manager stacks it: it goes over everything on the screen.
		uint32 stacking = XCB_STACK_MODE_ABOVE;
		xcb_configure_window(connection, fWindow, XCB_CONFIG_WINDOW_STACK_MODE,
			&stacking);
	} else {
		// The hints again, so that the window manager places it at its
		// frame.
		SetSizeHints();
	}
	xcb_map_window(connection, fWindow);
	fConnection.Flush();
}


void
X11Window::Hide()
{
	if (!fShown)
		return;
	fShown = false;
	if (fGone)
		return;
	xcb_connection_t* connection = fConnection.Connection();
	xcb_unmap_window(connection, fWindow);
	if (fLook.menu) {
		// Never managed: nothing to withdraw.
		fConnection.Flush();
		return;
	}
	// ICCCM: a synthetic UnmapNotify tells the window manager to withdraw it.
	xcb_unmap_notify_event_t event;
	memset(&event, 0, sizeof(event));
	event.response_type = XCB_UNMAP_NOTIFY;
	event.event = fConnection.Root();
	event.window = fWindow;
	xcb_send_event(connection, 0, fConnection.Root(),
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
			| XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		(const char*)&event);
	fConnection.Flush();
}


// Called on creation, on each new frame and before a managed window is shown, so the hints match
// fFrame. The 1 passed to the setters marks position and size as the user's choice, which window
// managers tend to honour over their own placement.
void
X11Window::SetSizeHints()
{
	xcb_size_hints_t hints;
	memset(&hints, 0, sizeof(hints));
	int32 width = frame_width(fFrame);
	int32 height = frame_height(fFrame);
	xcb_icccm_size_hints_set_position(&hints, 1, (int32)roundf(fFrame.left),
		(int32)roundf(fFrame.top));
	xcb_icccm_size_hints_set_size(&hints, 1, width, height);
	if (!fLook.resizable) {
		// Equal minimum and maximum leave no room to resize.
		xcb_icccm_size_hints_set_min_size(&hints, width, height);
		xcb_icccm_size_hints_set_max_size(&hints, width, height);
	} else if (fLook.sizeStep > 1) {
		// Sizes go in steps counted from 0: with a step of 2, to 200, 202 and so on.
		xcb_icccm_size_hints_set_base_size(&hints, 0, 0);
		xcb_icccm_size_hints_set_resize_inc(&hints, fLook.sizeStep,
			fLook.sizeStep);
	}
	// Static gravity makes the position that of the window's own contents, not of the frame a
	// window manager puts around it.
	xcb_icccm_size_hints_set_win_gravity(&hints, XCB_GRAVITY_STATIC);
	xcb_icccm_set_wm_normal_hints(fConnection.Connection(), fWindow, &hints);
}


// The functions always count; the decorations field is flagged only for an undecorated window,
// where its 0 means none. A window that is just movable and closable gets functions 4 + 32 = 36.
void
X11Window::SetMotifHints()
{
	MotifHints hints = {};
	hints.flags = kMotifHintsFunctions;
	if (fLook.movable)
		hints.functions |= kMotifFunctionMove;
	if (fLook.resizable)
		hints.functions |= kMotifFunctionResize;
	// Zooming changes the size, so a fixed-size window is not offered it.
	if (fLook.zoomable && fLook.resizable)
		hints.functions |= kMotifFunctionMaximize;
	if (fLook.minimizable)
		hints.functions |= kMotifFunctionMinimize;
	if (fLook.closable)
		hints.functions |= kMotifFunctionClose;
	if (!fLook.decorated)
		hints.flags |= kMotifHintsDecorations;
	xcb_atom_t atom = fConnection.Atoms().motifWmHints;
	xcb_change_property(fConnection.Connection(), XCB_PROP_MODE_REPLACE,
		fWindow, atom, atom, 32, 5, &hints);
}


void
X11Window::SetWindowType()
{
	xcb_connection_t* connection = fConnection.Connection();
	const X11Atoms& atoms = fConnection.Atoms();
	// Later choices win: desktop over modal, menu over both.
	xcb_atom_t type = fLook.modal ? atoms.netWmWindowTypeDialog
								  : atoms.netWmWindowTypeNormal;
	if (fLook.desktop)
		type = atoms.netWmWindowTypeDesktop;
	if (fLook.menu)
		type = atoms.netWmWindowTypePopupMenu;
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
		atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &type);
	if (fLook.desktop) {
		// The type says it all to most window managers; the states and the
		// desktop number say it to those that ignore the type.
		xcb_atom_t states[] = {atoms.netWmStateBelow, atoms.netWmStateSticky,
			atoms.netWmStateSkipTaskbar, atoms.netWmStateSkipPager};
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
			atoms.netWmState, XCB_ATOM_ATOM, 32, 4, states);
		// The value that stands for all desktops in _NET_WM_DESKTOP.
		uint32 allDesktops = 0xffffffff;
		xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
			atoms.netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
		return;
	}
	if (!fLook.modal)
		return;
	// A client may write the state itself only while the window is unmapped, as it is during
	// Create; afterwards it has to ask the window manager.
	xcb_change_property(connection, XCB_PROP_MODE_REPLACE, fWindow,
		atoms.netWmState, XCB_ATOM_ATOM, 32, 1, &atoms.netWmStateModal);
	// With no window to belong to, the dialog names the root, which window managers commonly take
	// as standing for the whole group.
	xcb_window_t transientFor = fLook.transientFor != XCB_WINDOW_NONE
		? fLook.transientFor
		: fConnection.Root();
	xcb_icccm_set_wm_transient_for(connection, fWindow, transientFor);
}

} // namespace BPrivate
