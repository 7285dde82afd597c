#ifndef _X11_WINDOW_MIRROR_H
#define _X11_WINDOW_MIRROR_H

#include <Rect.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace BPrivate {

class X11Window;

// The server's windows that show ours: which X window is which of ours,
// the frames asked of the server and not yet confirmed, the geometry the
// server last reported, and how each takes the keyboard. Used under the
// backend's lock (X11Backend::fLock).
class X11WindowMirror {
public:
	struct Entry {
		std::shared_ptr<X11Window> window;
		// Frames asked of the server and not yet confirmed by it, so that
		// their ConfigureNotify is not taken for a move by the user.
		std::deque<BRect> pendingFrames;
		// The geometry the server last reported.
		BRect serverFrame;
		// B_AVOID_FOCUS: showing it leaves the keyboard where it is.
		bool avoidsFocus = false;
		// Shown without a window manager for the user's act: it takes the
		// keyboard once the server has mapped it.
		bool focusWhenMapped = false;
	};

	// Frames the same to the server's pixel.
	static bool SameFrame(BRect a, BRect b);

	void Add(int32 id, const std::shared_ptr<X11Window>& window,
		BRect serverFrame, bool avoidsFocus);
	// The window of id, which leaves the mirror; NULL for none.
	std::shared_ptr<X11Window> Remove(int32 id);
	// Window id takes window in place of lost (gone on the server); false
	// if it has gone or taken another meanwhile.
	bool Replace(int32 id, const std::shared_ptr<X11Window>& lost,
		const std::shared_ptr<X11Window>& window, BRect serverFrame);
	// The server window of ours another client destroyed: forgotten, its
	// window told; the id it showed, -1 for none of ours.
	int32 ForgetServerWindow(xcb_window_t window);
	void Clear();

	// NULL for an id without a window.
	Entry* EntryFor(int32 id);
	std::shared_ptr<X11Window> WindowFor(int32 id);
	// -1 for a server window that shows none of ours.
	int32 IdFor(xcb_window_t window) const;
	std::vector<int32> Ids() const;
	// Ours with a server window, by id.
	std::map<int32, xcb_window_t> ServerWindows() const;
	std::vector<int32> DesktopLayers() const;
	bool MenuShown() const;

	// Asks the server for window id's new frame, unless it has it.
	void SetFrame(int32 id, BRect frame);
	// Takes the frame the server reports for window id; true when someone
	// else placed it there (the user, or a window manager adjusting what
	// we asked), with the frame it had before in previous.
	bool TakeServerFrame(int32 id, BRect frame, BRect* previous);
	// The server mapped window: true, once, if it was to take the keyboard
	// then.
	bool TakeFocusWhenMapped(xcb_window_t window);

private:
	std::map<int32, Entry> fWindows;
	std::map<xcb_window_t, int32> fIds;
};

} // namespace BPrivate

#endif
