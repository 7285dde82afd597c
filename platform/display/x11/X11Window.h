#ifndef _X11_WINDOW_H
#define _X11_WINDOW_H

#include "display/x11/X11Presenter.h"

#include <Rect.h>
#include <String.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <atomic>
#include <memory>
#include <string>

namespace BPrivate {

class X11Connection;

// What the window manager is told about a window.
struct X11WindowLook {
	bool resizable = true;
	bool zoomable = true;
	bool closable = true;
	bool minimizable = true;
	bool movable = true;
	// Frame and title drawn by the window manager.
	bool decorated = true;
	// A modal window (an alert): a dialog, transient for transientFor.
	bool modal = false;
	xcb_window_t transientFor = XCB_WINDOW_NONE;
	// A desktop layer: below all others, on every workspace, out of task
	// bars and pagers.
	bool desktop = false;
	// A pop-up menu (kMenuWindowFeel): override-redirect, so that no
	// window manager frames, places or focuses it, typed as a menu for
	// compositors, raised as it is shown.
	bool menu = false;
	// Resized by the window manager in steps of this many pixels: the
	// screen's scale, so that the window keeps whole units.
	int32 sizeStep = 1;
};

// One top-level X window standing for one BWindow: its frame is the
// BWindow's frame in screen coordinates (the content area).
class X11Window {
public:
	X11Window(X11Connection& connection);
	~X11Window();

	status_t Create(BRect frame, const char* title, const X11WindowLook& look);
	// XCB_WINDOW_NONE once the server window is gone.
	xcb_window_t ID() const
	{
		return fGone ? (xcb_window_t)XCB_WINDOW_NONE : fWindow;
	}
	// Another client destroyed the server window (the event thread learnt
	// it): from now on nothing is asked of the server for it, the calls
	// below only keep what a successor would need.
	void ServerWindowGone() { fGone = true; }
	bool IsGone() const { return fGone; }
	const std::string& Title() const { return fTitle; }
	const X11WindowLook& Look() const { return fLook; }

	void SetTitle(const char* title);
	// When the user last worked in the window (_NET_WM_USER_TIME): set
	// before mapping, it lets the window manager give a window shown for
	// the user's action the keyboard.
	void SetUserTime(xcb_timestamp_t time);
	void SetFrame(BRect frame);
	void Show();
	void Hide();
	bool IsShown() const { return fShown && !fGone; }
	bool IsDesktopLayer() const { return fLook.desktop; }
	bool IsMenu() const { return fLook.menu; }
	BRect Frame() const { return fFrame; }
	// The frame as the server reports it after a ConfigureNotify.
	void FrameChanged(BRect frame) { fFrame = frame; }

	X11Presenter* Presenter() const { return fGone ? NULL : fPresenter.get(); }

private:
	status_t CreateServerWindow();
	void SetProtocols();
	void SetClient();
	void SetIdentity();
	void SetSizeHints();
	void SetMotifHints();
	void SetWindowType();

	X11Connection& fConnection;
	xcb_window_t fWindow;
	std::atomic<bool> fGone;
	std::string fTitle;
	BRect fFrame;
	X11WindowLook fLook;
	std::atomic<bool> fShown;
	std::unique_ptr<X11Presenter> fPresenter;
};

} // namespace BPrivate

#endif
