#ifndef _WAYLAND_TITLE_BAR_H
#define _WAYLAND_TITLE_BAR_H

#include <Point.h>
#include <SupportDefs.h>

#include <memory>
#include <string>
#include <vector>

struct wl_subsurface;
struct wl_surface;

namespace BPrivate {

class WaylandBuffer;
class WaylandConnection;

// The title bar a window draws itself where the compositor draws none
// (GNOME, or a compositor that leaves decorations to the client): the
// window's title and a close button on a surface of its own just above the
// window's contents, drawn by the painter at the window's scale. The
// window's frame stays its contents; the bar is what the compositor adds
// to the window's geometry. Runs under the backend's lock.
class WaylandTitleBar {
public:
	// What a press on the bar asks for.
	enum Action {
		kNoAction,
		// Move the window with the pointer (xdg_toplevel.move).
		kMoveAction,
		// Close the window: the close button was pressed and released.
		kCloseAction
	};

	// Height in the kits' units.
	static const int32 kHeight = 24;

	WaylandTitleBar(WaylandConnection& connection, wl_surface* parent);
	~WaylandTitleBar();
	WaylandTitleBar(const WaylandTitleBar&) = delete;
	WaylandTitleBar& operator=(const WaylandTitleBar&) = delete;

	wl_surface* Surface() const { return fSurface; }

	void SetTitle(const std::string& title);
	// The contents' width in units.
	void SetWidth(int32 width);
	void SetScale(int32 scale);
	void SetActive(bool active);

	// A press (down) or release of the primary button at where (units, in
	// the bar); other buttons do nothing.
	Action Pressed(BPoint where, bool down);

private:
	bool InCloseButton(BPoint where) const;
	// Draws the bar into a free buffer and commits it.
	void Redraw();
	WaylandBuffer* FreeBuffer(int32 width, int32 height);

	WaylandConnection& fConnection;
	wl_surface* fSurface;
	wl_subsurface* fSubsurface;
	std::string fTitle;
	int32 fWidth;
	int32 fScale;
	bool fActive;
	// The close button was pressed and the button is still held.
	bool fClosePressed;
	// A redraw waits until a buffer is free again.
	bool fPending;
	std::vector<std::unique_ptr<WaylandBuffer>> fBuffers;
};

} // namespace BPrivate

#endif
