#include "display/wayland/WaylandWindow.h"

#include "display/DisplayScale.h"
#include "display/WindowIdentity.h"
#include "display/wayland/WaylandBuffer.h"
#include "display/wayland/WaylandConnection.h"
#include "display/wayland/WaylandTitleBar.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <Window.h>

#include <wayland-client.h>

#include <string.h>

#include <algorithm>
#include <cmath>

namespace BPrivate {

namespace {

// One buffer on the screen, one on its way, one to write.
const size_t kMaxBuffers = 3;
// Beyond this many rectangles a frame damages its bounds.
const size_t kMaxDamage = 32;

} // namespace


WaylandWindow::WaylandWindow(WaylandConnection& connection, Listener* listener,
	int32 id, const DisplayWindowSettings& settings, int32 scale,
	bool scaleFixed) :
	fConnection(connection),
	fListener(listener),
	fId(id),
	fFrame(settings.frame),
	fTitle(settings.title),
	fFlags(settings.flags),
	fMenu(settings.feel == kMenuWindowFeel),
	fDesktop(settings.feel == kDesktopWindowFeel),
	fBordered(settings.look != B_NO_BORDER_WINDOW_LOOK),
	fScale(scale),
	fScaleFixed(scaleFixed),
	fPreferredScale(0),
	fFractional(NULL),
	fViewport(NULL),
	fFractionalScale(0),
	fSurface(wl_compositor_create_surface(connection.Compositor())),
	fXdgSurface(NULL),
	fToplevel(NULL),
	fPopup(NULL),
	fLayer(NULL),
	fDecoration(NULL),
	fParentId(-1),
	fParentTop(0),
	fFrameCallback(NULL),
	fConfigured(false),
	fMapped(false),
	fFrameOwed(false),
	fRole(kNoRole),
	fWidth(0),
	fHeight(0),
	fPixelScale(scale),
	fBufferScale(scale),
	fTop(0),
	fTitleBarHeld(false)
{
	wl_surface_set_buffer_scale(fSurface, fScale);
	static const wl_surface_listener surfaceListener = {
		&WaylandWindow::SurfaceEntered,
		&WaylandWindow::SurfaceLeft,
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
		&WaylandWindow::PreferredScale,
		&WaylandWindow::PreferredTransform,
#endif
	};
	wl_surface_add_listener(fSurface, &surfaceListener, this);
	if (!fScaleFixed && fConnection.FractionalScaleManager() != NULL) {
		fFractional = wp_fractional_scale_manager_v1_get_fractional_scale(
			fConnection.FractionalScaleManager(), fSurface);
		static const wp_fractional_scale_v1_listener fractionalListener = {
			&WaylandWindow::FractionalScaleChanged};
		wp_fractional_scale_v1_add_listener(fFractional, &fractionalListener,
			this);
		fViewport = wp_viewporter_get_viewport(fConnection.Viewporter(),
			fSurface);
	}
}


WaylandWindow::~WaylandWindow()
{
	Hide();
	fBuffers.clear();
	if (fViewport != NULL)
		wp_viewport_destroy(fViewport);
	if (fFractional != NULL)
		wp_fractional_scale_v1_destroy(fFractional);
	wl_surface_destroy(fSurface);
}


bool
WaylandWindow::Resizable() const
{
	return (fFlags & B_NOT_RESIZABLE) == 0
		&& (fFlags & (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE))
		!= (B_NOT_H_RESIZABLE | B_NOT_V_RESIZABLE);
}


void
WaylandWindow::CreateSurfaceRole()
{
	fXdgSurface = xdg_wm_base_get_xdg_surface(fConnection.WmBase(), fSurface);
	static const xdg_surface_listener surfaceListener = {
		&WaylandWindow::SurfaceConfigured};
	xdg_surface_add_listener(fXdgSurface, &surfaceListener, this);
}


// The first commit has no buffer: the compositor answers with the configure
// after which pixels may come.
void
WaylandWindow::CommitRole()
{
	fConfigured = false;
	wl_surface_commit(fSurface);
	if (!fPixels.empty())
		Damage(SurfaceBounds());
}


void
WaylandWindow::Show()
{
	if (Shown())
		return;
	fRole = kToplevelRole;
	CreateSurfaceRole();
	fToplevel = xdg_surface_get_toplevel(fXdgSurface);
	static const xdg_toplevel_listener toplevelListener = {
		&WaylandWindow::ToplevelConfigured,
		&WaylandWindow::ToplevelClosed,
		// Bounds and capabilities come only with later versions.
		nullptr,
		nullptr,
	};
	xdg_toplevel_add_listener(fToplevel, &toplevelListener, this);
	xdg_toplevel_set_title(fToplevel, fTitle.c_str());
	xdg_toplevel_set_app_id(fToplevel, window_app_id().c_str());
	SetSizeLimits();
	AskForDecoration();
	CommitRole();
}


// Title bar and borders by the compositor where it draws them (sway, KDE),
// none for a borderless look. Asked before the first commit: the protocol
// refuses a decoration for a surface with a buffer.
void
WaylandWindow::AskForDecoration()
{
	zxdg_decoration_manager_v1* manager = fConnection.DecorationManager();
	if (manager == NULL) {
		SetOwnTitleBar(fBordered);
		return;
	}
	fDecoration = zxdg_decoration_manager_v1_get_toplevel_decoration(manager,
		fToplevel);
	static const zxdg_toplevel_decoration_v1_listener listener = {
		&WaylandWindow::DecorationConfigured};
	zxdg_toplevel_decoration_v1_add_listener(fDecoration, &listener, this);
	zxdg_toplevel_decoration_v1_set_mode(fDecoration,
		fBordered ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
				  : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
}


// A menu comes where the kits placed it, counted from its parent: the
// compositor knows no screen coordinates, and may flip or slide it to keep
// it on the output (the configure then says where, and the screen takes
// that frame for the menu's window).
void
WaylandWindow::ShowAsPopup(WaylandWindow* parent, wl_seat* seat, uint32 serial)
{
	if (Shown())
		return;
	BRect parentFrame = parent->Frame();
	int32 width = (int32)roundf(fFrame.Width()) + 1;
	int32 height = (int32)roundf(fFrame.Height()) + 1;
	int32 parentWidth = (int32)roundf(parentFrame.Width()) + 1;
	int32 parentHeight = (int32)roundf(parentFrame.Height()) + 1;
	// Counted from the parent's geometry, which starts at its title bar.
	int32 top = parent->GeometryTop();
	parentHeight += top;
	int32 x = (int32)roundf(fFrame.left - parentFrame.left);
	int32 y = (int32)roundf(fFrame.top - parentFrame.top) + top;
	// The anchor may not leave the parent; an offset takes the rest.
	int32 anchorX = std::clamp<int32>(x, 0, parentWidth - 1);
	int32 anchorY = std::clamp<int32>(y, 0, parentHeight - 1);

	xdg_positioner* positioner = xdg_wm_base_create_positioner(
		fConnection.WmBase());
	xdg_positioner_set_size(positioner, width, height);
	xdg_positioner_set_anchor_rect(positioner, anchorX, anchorY, 1, 1);
	xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
	xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
	xdg_positioner_set_offset(positioner, x - anchorX, y - anchorY);
	// Where it does not fit below and right of the point, it opens above or
	// left of it; where neither fits, it slides along the output's edge.
	xdg_positioner_set_constraint_adjustment(positioner,
		XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X
			| XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y
			| XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X
			| XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);

	fRole = kPopupRole;
	CreateSurfaceRole();
	// A layer surface's pop-up is made without a parent, then given it.
	fPopup = xdg_surface_get_popup(fXdgSurface, parent->fXdgSurface,
		positioner);
	xdg_positioner_destroy(positioner);
	if (parent->fLayer != NULL)
		zwlr_layer_surface_v1_get_popup(parent->fLayer, fPopup);
	static const xdg_popup_listener popupListener = {
		&WaylandWindow::PopupConfigured,
		&WaylandWindow::PopupDone,
		// Repositioning comes only with version 3.
		nullptr,
	};
	xdg_popup_add_listener(fPopup, &popupListener, this);
	if (seat != NULL)
		xdg_popup_grab(fPopup, seat, serial);
	fParentId = parent->Id();
	fParentFrame = parentFrame;
	fParentTop = top;
	CommitRole();
}


void
WaylandWindow::ShowAsLayer()
{
	if (Shown())
		return;
	fRole = kLayerRole;
	fLayer = zwlr_layer_shell_v1_get_layer_surface(fConnection.LayerShell(),
		fSurface, NULL, ZWLR_LAYER_SHELL_V1_LAYER_BOTTOM,
		window_app_id().c_str());
	static const zwlr_layer_surface_v1_listener layerListener = {
		&WaylandWindow::LayerConfigured,
		&WaylandWindow::LayerClosed,
	};
	zwlr_layer_surface_v1_add_listener(fLayer, &layerListener, this);
	zwlr_layer_surface_v1_set_anchor(fLayer,
		ZWLR_LAYER_SURFACE_V1_ANCHOR_TOP | ZWLR_LAYER_SURFACE_V1_ANCHOR_BOTTOM
			| ZWLR_LAYER_SURFACE_V1_ANCHOR_LEFT
			| ZWLR_LAYER_SURFACE_V1_ANCHOR_RIGHT);
	zwlr_layer_surface_v1_set_size(fLayer, 0, 0);
	zwlr_layer_surface_v1_set_exclusive_zone(fLayer, 0);
	CommitRole();
}


void
WaylandWindow::Hide()
{
	if (fFrameCallback != NULL) {
		wl_callback_destroy(fFrameCallback);
		fFrameCallback = NULL;
	}
	// A hidden surface gets no frame callbacks: the window is not to wait
	// for one.
	if (fFrameOwed) {
		fFrameOwed = false;
		fListener->FrameReady(fId);
	}
	if (!Shown())
		return;
	// The decoration goes before its toplevel, or it would be orphaned.
	if (fDecoration != NULL)
		zxdg_toplevel_decoration_v1_destroy(fDecoration);
	if (fToplevel != NULL)
		xdg_toplevel_destroy(fToplevel);
	if (fPopup != NULL)
		xdg_popup_destroy(fPopup);
	if (fLayer != NULL)
		zwlr_layer_surface_v1_destroy(fLayer);
	if (fXdgSurface != NULL)
		xdg_surface_destroy(fXdgSurface);
	fDecoration = NULL;
	fToplevel = NULL;
	fPopup = NULL;
	fLayer = NULL;
	fParentId = -1;
	fXdgSurface = NULL;
	fConfigured = false;
	fMapped = false;
	// Shown again, it learns anew whether it draws a title bar.
	fTitleBar.reset();
	LayOut();
	// Without its buffer the surface may take a role again.
	wl_surface_attach(fSurface, NULL, 0, 0);
	wl_surface_commit(fSurface);
}


void
WaylandWindow::SetTitle(const std::string& title)
{
	fTitle = title;
	if (fToplevel != NULL)
		xdg_toplevel_set_title(fToplevel, fTitle.c_str());
	if (fTitleBar && fTitleBar->SetTitle(fTitle)) {
		DrawTitleBar();
		CommitIfReady();
	}
}


void
WaylandWindow::SetFrame(BRect frame)
{
	bool resized = frame.Width() != fFrame.Width()
		|| frame.Height() != fFrame.Height();
	fFrame = frame;
	if (!resized)
		return;
	SetSizeLimits();
}


// A window the user may not resize is as small and as large as its frame,
// which also tells a tiling compositor to let it float.
void
WaylandWindow::SetSizeLimits()
{
	if (fToplevel == NULL || Resizable())
		return;
	// The limits count the title bar, as the compositor sees it.
	int32 width = (int32)roundf(fFrame.Width()) + 1;
	int32 height = (int32)roundf(fFrame.Height()) + 1 + GeometryTop();
	xdg_toplevel_set_min_size(fToplevel, width, height);
	xdg_toplevel_set_max_size(fToplevel, width, height);
}


void
WaylandWindow::Present(const BRect* rects, int32 count,
	const PixelBuffer& pixels)
{
	fFrameOwed = true;
	if (pixels.bits == NULL || pixels.width <= 0 || pixels.height <= 0) {
		OfferFrame();
		return;
	}
	if (pixels.width != fWidth || pixels.height != fHeight
		|| pixels.scale != fPixelScale) {
		// A new size: the copy starts over, all of it to be shown.
		fWidth = pixels.width;
		fHeight = pixels.height;
		fPixelScale = std::max<int32>(1, pixels.scale);
		fTop = fTitleBar ? WaylandTitleBar::kHeight * fPixelScale : 0;
		fPixels.assign((size_t)fWidth * SurfaceHeight() * 4, 0);
		fDamage.clear();
		CopyPixels(BRect(0, 0, fWidth - 1, fHeight - 1), pixels);
		DrawTitleBar();
		Damage(SurfaceBounds());
	} else {
		for (int32 i = 0; i < count; i++) {
			CopyPixels(rects[i], pixels);
			Damage(rects[i].OffsetByCopy(0, fTop));
		}
	}
	CommitIfReady();
	OfferFrame();
}


// The frame presented last is with the compositor, or nothing was to go:
// the next one may come when the compositor asks for it.
void
WaylandWindow::OfferFrame()
{
	if (!fFrameOwed || fFrameCallback != NULL || !fDamage.empty())
		return;
	fFrameOwed = false;
	fListener->FrameReady(fId);
}


void
WaylandWindow::CopyPixels(const BRect& rect, const PixelBuffer& pixels)
{
	int32 left = std::max<int32>(0, (int32)floorf(rect.left));
	int32 top = std::max<int32>(0, (int32)floorf(rect.top));
	int32 right = std::min<int32>(fWidth - 1, (int32)ceilf(rect.right));
	int32 bottom = std::min<int32>(fHeight - 1, (int32)ceilf(rect.bottom));
	if (left > right || top > bottom)
		return;
	size_t bytes = (size_t)(right - left + 1) * 4;
	for (int32 y = top; y <= bottom; y++) {
		memcpy(&fPixels[((size_t)(fTop + y) * fWidth + left) * 4],
			pixels.bits + (size_t)y * pixels.bytesPerRow + (size_t)left * 4,
			bytes);
	}
}


void
WaylandWindow::Damage(const BRect& rect)
{
	BRect bounds = SurfaceBounds();
	BRect clipped = rect & bounds;
	if (!clipped.IsValid())
		return;
	if (fDamage.size() >= kMaxDamage) {
		fDamage.assign(1, bounds);
		return;
	}
	fDamage.push_back(clipped);
}


WaylandBuffer*
WaylandWindow::FreeBuffer()
{
	// Free buffers of another size are of no more use.
	fBuffers.erase(std::remove_if(fBuffers.begin(), fBuffers.end(),
					   [this](const std::unique_ptr<WaylandBuffer>& buffer) {
						   return !buffer->Busy()
							   && (buffer->Width() != fWidth
								   || buffer->Height() != SurfaceHeight());
					   }),
		fBuffers.end());
	for (const std::unique_ptr<WaylandBuffer>& buffer : fBuffers) {
		if (!buffer->Busy())
			return buffer.get();
	}
	if (fBuffers.size() >= kMaxBuffers)
		return NULL;
	std::unique_ptr<WaylandBuffer> buffer
		= WaylandBuffer::Create(fConnection.Shm(), fWidth, SurfaceHeight(),
			[this]() { CommitIfReady(); });
	if (!buffer)
		return NULL;
	fBuffers.push_back(std::move(buffer));
	return fBuffers.back().get();
}


// Frame pacing: one commit per frame callback, the damage of every
// Present in between shown together.
bool
WaylandWindow::CommitIfReady()
{
	if (!fConfigured || fFrameCallback != NULL || fDamage.empty()
		|| fPixels.empty())
		return false;
	WaylandBuffer* buffer = FreeBuffer();
	if (buffer == NULL)
		return false;
	memcpy(buffer->Bits(), fPixels.data(), fPixels.size());
	if (fViewport != NULL) {
		// The compositor scales the whole-scale buffer to the surface.
		if (fBufferScale != 1) {
			fBufferScale = 1;
			wl_surface_set_buffer_scale(fSurface, 1);
		}
		wp_viewport_set_destination(fViewport, fWidth / fPixelScale,
			SurfaceHeight() / fPixelScale);
	} else if (fBufferScale != fPixelScale) {
		fBufferScale = fPixelScale;
		wl_surface_set_buffer_scale(fSurface, fBufferScale);
	}
	wl_surface_attach(fSurface, buffer->Buffer(), 0, 0);
	for (const BRect& rect : fDamage) {
		wl_surface_damage_buffer(fSurface, (int32)rect.left, (int32)rect.top,
			(int32)(rect.right - rect.left) + 1,
			(int32)(rect.bottom - rect.top) + 1);
	}
	fDamage.clear();
	SetGeometry();
	fFrameCallback = wl_surface_frame(fSurface);
	static const wl_callback_listener frameListener = {
		&WaylandWindow::FrameDone};
	wl_callback_add_listener(fFrameCallback, &frameListener, this);
	wl_surface_commit(fSurface);
	buffer->SetBusy();
	if (!fMapped) {
		fMapped = true;
		if (fRole == kToplevelRole)
			fListener->WindowMapped(fId);
	}
	return true;
}


void
WaylandWindow::SurfaceConfigured(void* data, xdg_surface* surface,
	uint32 serial)
{
	WaylandWindow* self = (WaylandWindow*)data;
	xdg_surface_ack_configure(surface, serial);
	if (!self->fConfigured) {
		self->fConfigured = true;
		// Whatever came before the role was ready is shown now, whole.
		if (!self->fPixels.empty())
			self->Damage(self->SurfaceBounds());
	}
	// The acknowledgement takes effect with a commit: a compositor waits
	// for it before it moves the window (sway, up to a timeout).
	if (!self->CommitIfReady() && !self->fPixels.empty())
		wl_surface_commit(self->fSurface);
}


void
WaylandWindow::ToplevelConfigured(void* data, xdg_toplevel* toplevel,
	int32 width, int32 height, struct wl_array* states)
{
	WaylandWindow* self = (WaylandWindow*)data;
	if (self->fTitleBar) {
		bool active = false;
		const uint32* state = (const uint32*)states->data;
		for (size_t i = 0; i < states->size / sizeof(uint32); i++)
			active = active || state[i] == XDG_TOPLEVEL_STATE_ACTIVATED;
		if (self->fTitleBar->SetActive(active)) {
			self->DrawTitleBar();
			self->CommitIfReady();
		}
	}
	// The size asked for is what the user sees, the title bar included.
	height -= self->GeometryTop();
	// 0 leaves the size to us; a window of a fixed size keeps it.
	if (width <= 0 || height <= 0 || !self->Resizable())
		return;
	if (width == (int32)roundf(self->fFrame.Width()) + 1
		&& height == (int32)roundf(self->fFrame.Height()) + 1)
		return;
	self->fListener->WindowSizeAsked(self->fId, width, height);
}


void
WaylandWindow::ToplevelClosed(void* data, xdg_toplevel* toplevel)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->fListener->WindowCloseRequested(self->fId);
}


void
WaylandWindow::PopupConfigured(void* data, xdg_popup* popup, int32 x, int32 y,
	int32 width, int32 height)
{
	WaylandWindow* self = (WaylandWindow*)data;
	BRect frame = self->fFrame;
	frame.OffsetTo(
		self->fParentFrame.LeftTop() + BPoint(x, y - self->fParentTop));
	if (frame == self->fFrame)
		return;
	self->fFrame = frame;
	self->fListener->WindowPlaced(self->fId, frame);
}


void
WaylandWindow::PopupDone(void* data, xdg_popup* popup)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->fListener->PopupDismissed(self->fId, self->fParentId);
}


// The compositor sizes the desktop: the screen takes the frame, counted from
// the output's top left.
void
WaylandWindow::LayerConfigured(void* data, zwlr_layer_surface_v1* layer,
	uint32 serial, uint32 width, uint32 height)
{
	WaylandWindow* self = (WaylandWindow*)data;
	zwlr_layer_surface_v1_ack_configure(layer, serial);
	if (!self->fConfigured) {
		self->fConfigured = true;
		if (!self->fPixels.empty())
			self->Damage(self->SurfaceBounds());
	}
	BRect frame(0, 0, (float)width - 1, (float)height - 1);
	if (width > 0 && height > 0 && frame != self->fFrame) {
		self->fFrame = frame;
		self->fListener->WindowPlaced(self->fId, frame);
	}
	if (!self->CommitIfReady() && !self->fPixels.empty())
		wl_surface_commit(self->fSurface);
}


void
WaylandWindow::LayerClosed(void* data, zwlr_layer_surface_v1* layer)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->fListener->WindowCloseRequested(self->fId);
}


void
WaylandWindow::FrameDone(void* data, wl_callback* callback, uint32 time)
{
	WaylandWindow* self = (WaylandWindow*)data;
	wl_callback_destroy(callback);
	self->fFrameCallback = NULL;
	self->CommitIfReady();
	self->OfferFrame();
}

// The mode the compositor settled on: where it leaves the title bar to us,
// the window draws its own.
void
WaylandWindow::DecorationConfigured(void* data,
	zxdg_toplevel_decoration_v1* decoration, uint32 mode)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->SetOwnTitleBar(self->fBordered
		&& mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
}


// #pragma mark - title bar


int32
WaylandWindow::GeometryTop() const
{
	return fTitleBar ? WaylandTitleBar::kHeight : 0;
}


BRect
WaylandWindow::SurfaceBounds() const
{
	return BRect(0, 0, fWidth - 1, SurfaceHeight() - 1);
}


void
WaylandWindow::SetOwnTitleBar(bool own)
{
	if (own == (bool)fTitleBar || fToplevel == NULL)
		return;
	if (own) {
		fTitleBar.reset(new WaylandTitleBar);
		fTitleBar->SetTitle(fTitle);
	} else {
		fTitleBar.reset();
	}
	SetSizeLimits();
	LayOut();
}


// The contents move down below the bar, or up where it was.
void
WaylandWindow::LayOut()
{
	int32 top = fTitleBar ? WaylandTitleBar::kHeight * fPixelScale : 0;
	if (top == fTop)
		return;
	if (!fPixels.empty()) {
		std::vector<uint8> contents(fPixels.begin() + (size_t)fTop * fWidth * 4,
			fPixels.end());
		fPixels.assign((size_t)fWidth * (top + fHeight) * 4, 0);
		std::copy(contents.begin(), contents.end(),
			fPixels.begin() + (size_t)top * fWidth * 4);
	}
	fTop = top;
	if (fPixels.empty())
		return;
	DrawTitleBar();
	Damage(SurfaceBounds());
	CommitIfReady();
}


void
WaylandWindow::DrawTitleBar()
{
	if (!fTitleBar || fPixels.empty())
		return;
	fTitleBar->Draw(fPixels.data(), fWidth * 4, fWidth / fPixelScale,
		fPixelScale);
	Damage(BRect(0, 0, fWidth - 1, fTop - 1));
}


// What the compositor places and sizes: the buffer, the bar included, in
// units. Said with each buffer, so that it always matches the one shown.
void
WaylandWindow::SetGeometry()
{
	if (fXdgSurface == NULL || fRole != kToplevelRole)
		return;
	xdg_surface_set_window_geometry(fXdgSurface, 0, 0, fWidth / fPixelScale,
		SurfaceHeight() / fPixelScale);
}


bool
WaylandWindow::TitleBarPressed(BPoint where, bool down, wl_seat* seat,
	uint32 serial)
{
	bool held = fTitleBarHeld;
	fTitleBarHeld = false;
	if (!fTitleBar || fToplevel == NULL)
		return false;
	if (down && where.y >= WaylandTitleBar::kHeight)
		return false;
	if (!down && !held)
		return false;
	fTitleBarHeld = down;
	int32 width = fWidth / fPixelScale;
	switch (fTitleBar->Pressed(where, down, width)) {
		case WaylandTitleBar::kMoveAction:
			if (seat != NULL)
				xdg_toplevel_move(fToplevel, seat, serial);
			break;
		case WaylandTitleBar::kCloseAction:
			fListener->WindowCloseRequested(fId);
			break;
		case WaylandTitleBar::kNoAction:
			break;
	}
	return true;
}


// #pragma mark - scale


void
WaylandWindow::OutputsChanged()
{
	UpdateScale();
}


// The fractional scale the compositor prefers, drawn at the next whole
// scale, else its preferred whole scale, else the largest of the outputs the
// surface is on; before it is on any, the one it has.
void
WaylandWindow::UpdateScale()
{
	if (fScaleFixed)
		return;
	int32 scale = fFractionalScale > 0 ? (int32)((fFractionalScale + 119) / 120)
									   : fPreferredScale;
	if (scale <= 0) {
		for (wl_output* output : fOutputs)
			scale = std::max(scale, fConnection.ScaleOf(output));
	}
	if (scale <= 0)
		return;
	scale = std::min<int32>(scale, kMaxDisplayScale);
	if (scale == fScale)
		return;
	fScale = scale;
	fListener->WindowScaleChanged(fId, fScale);
}


void
WaylandWindow::SurfaceEntered(void* data, wl_surface* surface,
	wl_output* output)
{
	WaylandWindow* self = (WaylandWindow*)data;
	if (std::find(self->fOutputs.begin(), self->fOutputs.end(), output)
		== self->fOutputs.end())
		self->fOutputs.push_back(output);
	self->UpdateScale();
}


void
WaylandWindow::SurfaceLeft(void* data, wl_surface* surface, wl_output* output)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->fOutputs.erase(std::remove(self->fOutputs.begin(),
							 self->fOutputs.end(), output),
		self->fOutputs.end());
	self->UpdateScale();
}


void
WaylandWindow::FractionalScaleChanged(void* data,
	wp_fractional_scale_v1* fractional, uint32 scale)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->fFractionalScale = scale;
	self->UpdateScale();
}


void
WaylandWindow::PreferredScale(void* data, wl_surface* surface, int32 factor)
{
	WaylandWindow* self = (WaylandWindow*)data;
	self->fPreferredScale = std::max<int32>(0, factor);
	self->UpdateScale();
}


void
WaylandWindow::PreferredTransform(void* data, wl_surface* surface,
	uint32 transform)
{
}

} // namespace BPrivate
