#ifndef _WAYLAND_TITLE_BAR_H
#define _WAYLAND_TITLE_BAR_H

#include <Point.h>
#include <SupportDefs.h>

#include <string>

namespace BPrivate {

// The title bar a window draws itself where the compositor draws none
// (GNOME, or a compositor that leaves decorations to the client): the
// window's title and a close button, drawn by the painter at the top of
// the window's surface, above its contents. The window's frame stays its
// contents; the bar is what the window adds to its geometry. Runs under
// the backend's lock.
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

	WaylandTitleBar();

	// Each true when the bar looks different from then on.
	bool SetTitle(const std::string& title);
	bool SetActive(bool active);

	// Draws the bar, width units across, at scale device pixels per unit,
	// into the rows at bits (B_RGB32).
	void Draw(uint8* bits, int32 bytesPerRow, int32 width, int32 scale) const;

	// A press (down) or release of the primary button at where (units, in
	// the bar) of a bar width units across.
	Action Pressed(BPoint where, bool down, int32 width);

private:
	static bool InCloseButton(BPoint where, int32 width);

	std::string fTitle;
	bool fActive;
	// The close button was pressed and the button is still held.
	bool fClosePressed;
};

} // namespace BPrivate

#endif
