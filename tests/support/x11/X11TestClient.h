#ifndef _X11_TEST_CLIENT_H
#define _X11_TEST_CLIENT_H

#include <stdint.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include <xcb/xcb.h>

// Where a window stands on the screen, and its size; all -1 for a window
// that is gone.
struct X11Geometry {
	int x = -1;
	int y = -1;
	int width = -1;
	int height = -1;

	bool operator==(const X11Geometry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const X11Geometry& geometry);

// A test's own connection to the X server, for looking at and poking the
// windows of the code under test as a user (or another program) would.
class X11TestClient {
public:
	X11TestClient();
	~X11TestClient();

	bool Connect(const char* display = NULL);
	xcb_connection_t* Connection() const { return fConnection; }
	xcb_window_t Root() const { return fRoot; }
	xcb_screen_t* Screen() const { return fScreen; }

	// A viewable top-level window titled title (_NET_WM_NAME or WM_NAME),
	// also inside a window manager's frame; waits up to timeoutMs for it.
	xcb_window_t WaitForWindow(const std::string& title, int timeoutMs);
	// Every viewable top-level window titled title, as it is now.
	std::vector<xcb_window_t> WindowsTitled(const std::string& title);
	// Whether window still exists and is mapped.
	bool IsViewable(xcb_window_t window);
	// Whether window still exists (destroyed, it is gone from the server).
	bool Exists(xcb_window_t window);
	std::string Title(xcb_window_t window);
	// The window's position on the screen and its size.
	bool Geometry(xcb_window_t window, int* x, int* y, int* width, int* height);
	X11Geometry Geometry(xcb_window_t window);
	std::vector<uint32_t> Property32(xcb_window_t window, const char* name,
		xcb_atom_t* type = NULL);
	// An 8-bit property's bytes as they are (WM_CLASS: "instance\0class\0").
	std::string Property8(xcb_window_t window, const char* name);

	// The window manager's view (EWMH), for tests under one (WindowManager).
	// Waits until a manager owns the screen (_NET_SUPPORTING_WM_CHECK names
	// a window that names itself).
	bool WaitForWindowManager(int timeoutMs);
	// _NET_ACTIVE_WINDOW of the root; XCB_WINDOW_NONE when there is none.
	xcb_window_t ActiveWindow();
	// The window that has the keyboard focus.
	xcb_window_t InputFocus();
	// Client windows bottom to top (_NET_CLIENT_LIST_STACKING).
	std::vector<xcb_window_t> Stacking();
	// The window (or the manager's frame around it) that is a child of the
	// root: what the server stacks.
	xcb_window_t TopLevel(xcb_window_t window);
	// The viewable child of the root at a point of the screen (a window
	// manager's frame too), or XCB_WINDOW_NONE.
	xcb_window_t TopLevelAt(int x, int y);
	// Whether window's _NET_WM_STATE holds state ("_NET_WM_STATE_HIDDEN").
	bool HasState(xcb_window_t window, const char* state);
	// The viewable children of the root whose _NET_WM_WINDOW_TYPE is type
	// ("_NET_WM_WINDOW_TYPE_DND": a drag's picture), top-most first.
	std::vector<xcb_window_t> TopLevelsOfType(const char* type);
	// The owner of a selection ("XdndSelection": a drag is under way).
	xcb_window_t SelectionOwner(const char* selection);
	// Asks the manager to raise and focus window, as a pager or task bar
	// does (_NET_ACTIVE_WINDOW, source 2).
	void Activate(xcb_window_t window);
	// Asks the manager to minimise window (WM_CHANGE_STATE, IconicState).
	void Iconify(xcb_window_t window);

	// The pixels (0x00RRGGBB) of an area of the window.
	std::vector<uint32_t> ReadPixels(xcb_window_t window, int x, int y,
		int width, int height);
	uint32_t ReadPixel(xcb_window_t window, int x, int y);
	// Waits until the pixel has the colour.
	bool WaitForPixel(xcb_window_t window, int x, int y, uint32_t color,
		int timeoutMs);

	// A plain mapped window of the test's own, standing for another
	// program's (a file manager's); the window manager frames it.
	xcb_window_t CreateWindow(const char* title, int x, int y, int width,
		int height);

	// Pointer input through XTEST, at screen coordinates.
	void MovePointer(int x, int y);
	void PressButton(int button = 1);
	void ReleaseButton(int button = 1);
	void Click(int x, int y);
	// A key press and release through XTEST, by keysym, with the modifier
	// key modifierKeysym (0xffe3: the left Ctrl) held when given.
	bool TypeKey(uint32_t keysym, uint32_t modifierKeysym = 0);
	// The key of keycode, with modifierKeycode held (0: none), whatever
	// the layout puts on it.
	void TypeKeycode(uint8_t keycode, uint8_t modifierKeycode = 0);

	// What the window manager sends when the user closes the window.
	void SendDeleteWindow(xcb_window_t window);
	// A client message about window to the root, as the manager's clients
	// send them; the server has handled it when this returns.
	void SendToRoot(xcb_window_t window, const char* type, uint32_t data0,
		uint32_t data1 = 0, uint32_t data2 = 0);
	// A client message of type about window, with up to five 32-bit
	// fields, sent to destination for eventMask (XCB_EVENT_MASK_NO_EVENT:
	// for destination's owner); flushed.
	void SendMessage(xcb_window_t destination, uint32_t eventMask,
		xcb_window_t window, const char* type,
		std::initializer_list<uint32_t> data);

	xcb_atom_t Atom(const char* name);
	void Sync();

private:
	// Adds the viewable windows titled title under parent to *found until
	// it holds limit of them.
	void FindTitled(xcb_window_t parent, const std::string& title, int depth,
		size_t limit, std::vector<xcb_window_t>* found);

	xcb_connection_t* fConnection;
	xcb_screen_t* fScreen;
	xcb_window_t fRoot;
};

#include <functional>

// Waits until check() is true, looking again every few milliseconds.
bool wait_until(const std::function<bool()>& check, int timeoutMs = 10000);

// Sleeps briefly between two looks at a condition that only the X server can
// tell (pixels, windows): the waits above poll with a deadline.
void short_pause();

#endif
