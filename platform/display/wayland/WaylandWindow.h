#ifndef _WAYLAND_WINDOW_H
#define _WAYLAND_WINDOW_H

#include "display/DisplayBackend.h"

#include <Rect.h>

#include <memory>
#include <string>
#include <vector>

struct wl_array;
struct wl_callback;
struct wl_surface;
struct wl_seat;
struct xdg_popup;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;
struct zxdg_toplevel_decoration_v1;

namespace BPrivate {

class WaylandBuffer;
class WaylandConnection;

// One BWindow as an xdg-shell toplevel, or a pop-up menu as an xdg_popup
// of the window it is shown for: its surface, its role while shown, and a
// copy of its pixels from which each frame the compositor asks for is
// committed. Every call, and every event it follows, runs under the
// backend's lock.
class WaylandWindow {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		virtual void WindowCloseRequested(int32 id) = 0;
		// The compositor asks for a size (logical pixels, the kits' units).
		virtual void WindowSizeAsked(int32 id, int32 width, int32 height) = 0;
		// A pop-up was placed at frame (the screen's coordinates).
		virtual void WindowPlaced(int32 id, BRect frame) = 0;
		// The compositor took a pop-up away (a press elsewhere): the
		// window it was shown for has the focus again.
		virtual void PopupDismissed(int32 id, int32 parentId) = 0;
		// A toplevel's first pixels went to the compositor: it is mapped.
		virtual void WindowMapped(int32 id) = 0;
		// The window may present its next frame: the compositor asked for
		// it (frame callback), or the one presented was never to be shown.
		virtual void FrameReady(int32 id) = 0;
	};

	// What the surface is shown as. A surface keeps the first role it is
	// given: another one is an error of the protocol.
	enum Role {
		kNoRole,
		kToplevelRole,
		kPopupRole,
		kLayerRole
	};

	WaylandWindow(WaylandConnection& connection, Listener* listener, int32 id,
		const DisplayWindowSettings& settings, int32 scale);
	~WaylandWindow();
	WaylandWindow(const WaylandWindow&) = delete;
	WaylandWindow& operator=(const WaylandWindow&) = delete;

	int32 Id() const { return fId; }
	wl_surface* Surface() const { return fSurface; }
	// Where the screen keeps the window: the compositor says nothing of
	// positions, so points on the screen are counted from this frame.
	BRect Frame() const { return fFrame; }
	bool Shown() const { return fXdgSurface != NULL || fLayer != NULL; }
	// A pop-up menu's window (kMenuWindowFeel).
	bool IsMenu() const { return fMenu; }
	// A desktop layer's window (kDesktopWindowFeel).
	bool IsDesktop() const { return fDesktop; }
	Role SurfaceRole() const { return fRole; }
	// The window a shown pop-up belongs to, else -1.
	int32 ParentId() const { return fParentId; }

	void Show();
	// As a pop-up of parent (a shown window that is no pop-up without a
	// grab), grabbing the seat with the serial of the user's act.
	void ShowAsPopup(WaylandWindow* parent, wl_seat* seat, uint32 serial);
	// On the layer shell's bottom layer, over the output that the others'
	// exclusive zones (panels) leave; the compositor sets its size.
	void ShowAsLayer();
	void Hide();
	void SetTitle(const std::string& title);
	void SetFrame(BRect frame);
	// Damaged rectangles (device pixels, inclusive) of the window's pixels.
	void Present(const BRect* rects, int32 count, const PixelBuffer& pixels);

private:
	bool Resizable() const;
	void CreateSurfaceRole();
	void CommitRole();
	void SetSizeLimits();
	void AskForDecoration();
	void CopyPixels(const BRect& rect, const PixelBuffer& pixels);
	void Damage(const BRect& rect);
	// Commits the copy's damage when the compositor is ready for a frame;
	// false when nothing was committed.
	bool CommitIfReady();
	// Tells the window of its next frame once nothing is left to show.
	void OfferFrame();
	WaylandBuffer* FreeBuffer();

	static void SurfaceConfigured(void* data, xdg_surface* surface,
		uint32 serial);
	static void ToplevelConfigured(void* data, xdg_toplevel* toplevel,
		int32 width, int32 height, struct wl_array* states);
	static void ToplevelClosed(void* data, xdg_toplevel* toplevel);
	static void PopupConfigured(void* data, xdg_popup* popup, int32 x, int32 y,
		int32 width, int32 height);
	static void PopupDone(void* data, xdg_popup* popup);
	static void LayerConfigured(void* data, zwlr_layer_surface_v1* layer,
		uint32 serial, uint32 width, uint32 height);
	static void LayerClosed(void* data, zwlr_layer_surface_v1* layer);
	static void FrameDone(void* data, wl_callback* callback, uint32 time);
	static void DecorationConfigured(void* data,
		zxdg_toplevel_decoration_v1* decoration, uint32 mode);

	WaylandConnection& fConnection;
	Listener* fListener;
	int32 fId;
	BRect fFrame;
	std::string fTitle;
	uint32 fFlags;
	bool fMenu;
	bool fDesktop;
	// Whether its look has a border and title bar (not B_NO_BORDER_...).
	bool fBordered;
	int32 fScale;

	wl_surface* fSurface;
	xdg_surface* fXdgSurface;
	xdg_toplevel* fToplevel;
	xdg_popup* fPopup;
	zwlr_layer_surface_v1* fLayer;
	// Where the compositor draws title bars (xdg-decoration).
	zxdg_toplevel_decoration_v1* fDecoration;
	int32 fParentId;
	// The parent's frame when the pop-up was placed.
	BRect fParentFrame;
	wl_callback* fFrameCallback;
	// The role's first configure came: buffers may be attached.
	bool fConfigured;
	// A buffer was committed since the role was given.
	bool fMapped;
	// Presented; FrameReady is still to tell the window of its next frame.
	bool fFrameOwed;
	Role fRole;

	// The window's pixels as last presented, B_RGB32, tightly packed.
	std::vector<uint8> fPixels;
	int32 fWidth;
	int32 fHeight;
	// Not yet committed (device pixels, inclusive).
	std::vector<BRect> fDamage;
	std::vector<std::unique_ptr<WaylandBuffer>> fBuffers;
};

} // namespace BPrivate

#endif
