#ifndef _X11_STACKING_H
#define _X11_STACKING_H

#include <Point.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <map>
#include <vector>

namespace BPrivate {

class X11Connection;

// The top-most mapped child of the root that holds the screen point,
// passing over skip; XCB_WINDOW_NONE over the bare root.
xcb_window_t x11_top_level_at(X11Connection& connection, BPoint where,
	xcb_window_t skip);

// Which of our windows the X server shows, in its order, and which one is
// under a point of the screen: the server's word, also when a window
// manager has put each window in a frame of its own, raised one or
// minimised another. Used on the event thread only.
class X11Stacking {
public:
	explicit X11Stacking(X11Connection& connection);

	// Asks the server again about windows (id → X window). true when the
	// order changed; *order is then the shown windows, front to back.
	bool Update(const std::map<int32, xcb_window_t>& windows,
		std::vector<int32>* order);

	// Our window under the screen point, and the point in its coordinates;
	// -1 over none of ours (another program's window in front, a frame's
	// title bar, the desktop).
	int32 WindowAt(BPoint where, BPoint* local);

	// Whether the screen point is inside window, and where in it.
	bool PointIn(xcb_window_t window, BPoint where, BPoint* local);

	// The window is one whose changes may change the order: one of ours,
	// or a frame around one of ours.
	bool Concerns(xcb_window_t window) const;

	// A window of ours that is never a target (the drag image): points
	// over it count as over what it covers.
	void SetTransparent(xcb_window_t window) { fTransparent = window; }

private:
	xcb_window_t TopLevel(xcb_window_t window);
	bool IsShown(xcb_window_t window);

	X11Connection& fConnection;
	std::map<int32, xcb_window_t> fWindows;
	std::map<xcb_window_t, int32> fTopLevels;
	std::vector<int32> fOrder;
	xcb_window_t fTransparent;
};

} // namespace BPrivate

#endif
