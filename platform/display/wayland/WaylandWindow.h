#ifndef _WAYLAND_WINDOW_H
#define _WAYLAND_WINDOW_H

#include "display/DisplayBackend.h"

#include <Rect.h>

#include <memory>
#include <string>
#include <vector>

struct wl_array;
struct wl_callback;
struct wl_output;
struct wl_surface;
struct wl_seat;
struct xdg_popup;
struct xdg_surface;
struct xdg_toplevel;
struct zwlr_layer_surface_v1;
struct zxdg_toplevel_decoration_v1;
struct wp_fractional_scale_v1;
struct wp_viewport;

namespace BPrivate {

class WaylandBuffer;
class WaylandConnection;
class WaylandTitleBar;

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
		// The window came on outputs of another scale: it is to be drawn
		// at scale.
		virtual void WindowScaleChanged(int32 id, int32 scale) = 0;
	};

	// What the surface is shown as. A surface keeps the first role it is
	// given: another one is an error of the protocol.
	enum Role {
		kNoRole,
		kToplevelRole,
		kPopupRole,
		kLayerRole
	};

	// scale is the one it starts with; unless fixed, the window follows the
	// scale of the outputs its surface is on.
	WaylandWindow(WaylandConnection& connection, Listener* listener, int32 id,
		const DisplayWindowSettings& settings, int32 scale, bool scaleFixed);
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
	int32 Scale() const { return fScale; }
	// How far below the surface's top the contents start: the height of
	// the title bar it draws itself, 0 while it has none (the compositor
	// draws it, or the look has none).
	int32 GeometryTop() const;
	// A primary press (down) or release at where on the surface (units):
	// true when it was the title bar's, which moves the window through
	// seat with the press's serial, or asks for it to close.
	bool TitleBarPressed(BPoint where, bool down, wl_seat* seat, uint32 serial);
	// An output's scale changed, or one went away.
	void OutputsChanged();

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
	// Gives the window a title bar of its own, or takes it away.
	void SetOwnTitleBar(bool own);
	// Moves the contents' pixels below the title bar (or to the top).
	void LayOut();
	// Draws the bar into the pixels and damages it; the caller commits.
	void DrawTitleBar();
	// What the user sees of the window, as the compositor is to place it.
	void SetGeometry();
	int32 SurfaceHeight() const { return fTop + fHeight; }
	BRect SurfaceBounds() const;
	// Takes the scale of the outputs the surface is on.
	void UpdateScale();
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
	static void SurfaceEntered(void* data, wl_surface* surface,
		wl_output* output);
	static void SurfaceLeft(void* data, wl_surface* surface, wl_output* output);
	static void FractionalScaleChanged(void* data,
		wp_fractional_scale_v1* fractional, uint32 scale);
	// wl_surface version 6, where the library knows it.
	static void PreferredScale(void* data, wl_surface* surface, int32 factor);
	static void PreferredTransform(void* data, wl_surface* surface,
		uint32 transform);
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
	// The scale the window is told to draw at, and whether it stays.
	int32 fScale;
	bool fScaleFixed;
	// The outputs the surface is on, and the scale the compositor prefers
	// for it (0: it said none).
	std::vector<wl_output*> fOutputs;
	int32 fPreferredScale;
	// Where the compositor tells fractional scales: the last one (in
	// 120ths, 0 before it said one), and the viewport that shows buffers
	// drawn at the next whole scale at the surface's size.
	wp_fractional_scale_v1* fFractional;
	wp_viewport* fViewport;
	uint32 fFractionalScale;

	wl_surface* fSurface;
	xdg_surface* fXdgSurface;
	xdg_toplevel* fToplevel;
	xdg_popup* fPopup;
	zwlr_layer_surface_v1* fLayer;
	// Where the compositor draws title bars (xdg-decoration).
	zxdg_toplevel_decoration_v1* fDecoration;
	std::unique_ptr<WaylandTitleBar> fTitleBar;
	int32 fParentId;
	// The parent's frame when the pop-up was placed, and how far above it
	// its geometry started.
	BRect fParentFrame;
	int32 fParentTop;
	wl_callback* fFrameCallback;
	// The role's first configure came: buffers may be attached.
	bool fConfigured;
	// A buffer was committed since the role was given.
	bool fMapped;
	// Presented; FrameReady is still to tell the window of its next frame.
	bool fFrameOwed;
	Role fRole;

	// The surface's pixels, B_RGB32, tightly packed, at fPixelScale device
	// pixels per unit: fTop rows of title bar, then the contents as last
	// presented, fWidth x fHeight; the surface's buffer scale.
	std::vector<uint8> fPixels;
	int32 fWidth;
	int32 fHeight;
	int32 fPixelScale;
	int32 fBufferScale;
	int32 fTop;
	// The title bar had the press: the release is its too.
	bool fTitleBarHeld;
	// Not yet committed (device pixels of the surface, inclusive).
	std::vector<BRect> fDamage;
	std::vector<std::unique_ptr<WaylandBuffer>> fBuffers;
};

} // namespace BPrivate

#endif
