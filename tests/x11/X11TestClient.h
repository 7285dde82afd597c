#ifndef _X11_TEST_CLIENT_H
#define _X11_TEST_CLIENT_H

#include <stdint.h>

#include <string>
#include <vector>

#include <xcb/xcb.h>

// A test's own connection to the X server, for looking at and poking the
// windows of the code under test as a user (or another program) would.
class X11TestClient {
public:
	X11TestClient();
	~X11TestClient();

	bool Connect(const char* display = NULL);
	xcb_connection_t* Connection() const { return fConnection; }
	xcb_window_t Root() const { return fRoot; }

	// A viewable top-level window titled title (_NET_WM_NAME or WM_NAME);
	// waits up to timeoutMs for it to appear.
	xcb_window_t WaitForWindow(const std::string& title, int timeoutMs);
	// Whether window still exists and is mapped.
	bool IsViewable(xcb_window_t window);
	std::string Title(xcb_window_t window);
	// The window's position on the screen and its size.
	bool Geometry(xcb_window_t window, int* x, int* y, int* width,
		int* height);
	std::vector<uint32_t> Property32(xcb_window_t window, const char* name,
		xcb_atom_t* type = NULL);

	// The pixels (0x00RRGGBB) of an area of the window.
	std::vector<uint32_t> ReadPixels(xcb_window_t window, int x, int y,
		int width, int height);
	uint32_t ReadPixel(xcb_window_t window, int x, int y);
	// Waits until the pixel has the colour.
	bool WaitForPixel(xcb_window_t window, int x, int y, uint32_t color,
		int timeoutMs);

	// Pointer input through XTEST, at screen coordinates.
	void MovePointer(int x, int y);
	void PressButton(int button = 1);
	void ReleaseButton(int button = 1);
	void Click(int x, int y);
	// A key press and release through XTEST, by keysym.
	bool TypeKey(uint32_t keysym);

	// What the window manager sends when the user closes the window.
	void SendDeleteWindow(xcb_window_t window);

	xcb_atom_t Atom(const char* name);
	void Sync();

private:
	xcb_connection_t* fConnection;
	xcb_window_t fRoot;
};

#include <functional>

// Waits until check() is true, looking again every few milliseconds.
bool wait_until(const std::function<bool()>& check, int timeoutMs = 10000);

// Sleeps briefly between two looks at a condition that only the X server can
// tell (pixels, windows): the waits above poll with a deadline.
void short_pause();

#endif
