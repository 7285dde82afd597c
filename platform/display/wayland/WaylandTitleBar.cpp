#include "display/wayland/WaylandTitleBar.h"

#include "display/wayland/WaylandBuffer.h"
#include "display/wayland/WaylandConnection.h"
#include "render/FrameBuffer.h"
#include "render/Painter.h"

#include <Font.h>
#include <GraphicsDefs.h>

#include <wayland-client.h>

#include <algorithm>

namespace BPrivate {

namespace {

// One buffer on the screen, one to write.
const size_t kMaxBuffers = 2;
// The close button: a square this far from the bar's right and top edges.
const int32 kCloseSize = 14;
const int32 kCloseMargin = 5;
const int32 kTitleLeft = 8;
const float kTitleSize = 12;
// The kits' yellow tab; grey while another window has the focus.
const rgb_color kActiveColor = {255, 203, 0, 255};
const rgb_color kInactiveColor = {216, 216, 216, 255};

} // namespace


WaylandTitleBar::WaylandTitleBar(WaylandConnection& connection,
	wl_surface* parent) :
	fConnection(connection),
	fSurface(wl_compositor_create_surface(connection.Compositor())),
	fSubsurface(wl_subcompositor_get_subsurface(connection.Subcompositor(),
		fSurface, parent)),
	fWidth(0),
	fScale(1),
	fActive(true),
	fClosePressed(false),
	fPending(false)
{
	wl_subsurface_set_position(fSubsurface, 0, -kHeight);
	// A new title shows at once, not with the contents' next frame.
	wl_subsurface_set_desync(fSubsurface);
}


WaylandTitleBar::~WaylandTitleBar()
{
	wl_subsurface_destroy(fSubsurface);
	wl_surface_destroy(fSurface);
	fBuffers.clear();
}


void
WaylandTitleBar::SetTitle(const std::string& title)
{
	if (title == fTitle)
		return;
	fTitle = title;
	Redraw();
}


void
WaylandTitleBar::SetWidth(int32 width)
{
	if (width == fWidth)
		return;
	fWidth = width;
	Redraw();
}


void
WaylandTitleBar::SetScale(int32 scale)
{
	if (scale == fScale || scale < 1)
		return;
	fScale = scale;
	Redraw();
}


void
WaylandTitleBar::SetActive(bool active)
{
	if (active == fActive)
		return;
	fActive = active;
	Redraw();
}


bool
WaylandTitleBar::InCloseButton(BPoint where) const
{
	float left = fWidth - kCloseMargin - kCloseSize;
	return where.x >= left && where.x < left + kCloseSize
		&& where.y >= kCloseMargin && where.y < kCloseMargin + kCloseSize;
}


// Like a button: the window closes when the press and the release are both
// on the close button.
WaylandTitleBar::Action
WaylandTitleBar::Pressed(BPoint where, bool down)
{
	if (down) {
		fClosePressed = InCloseButton(where);
		return fClosePressed ? kNoAction : kMoveAction;
	}
	bool close = fClosePressed && InCloseButton(where);
	fClosePressed = false;
	return close ? kCloseAction : kNoAction;
}


WaylandBuffer*
WaylandTitleBar::FreeBuffer(int32 width, int32 height)
{
	fBuffers.erase(std::remove_if(fBuffers.begin(), fBuffers.end(),
					   [&](const std::unique_ptr<WaylandBuffer>& buffer) {
						   return !buffer->Busy()
							   && (buffer->Width() != width
								   || buffer->Height() != height);
					   }),
		fBuffers.end());
	for (const std::unique_ptr<WaylandBuffer>& buffer : fBuffers) {
		if (!buffer->Busy())
			return buffer.get();
	}
	if (fBuffers.size() >= kMaxBuffers)
		return NULL;
	std::unique_ptr<WaylandBuffer> buffer
		= WaylandBuffer::Create(fConnection.Shm(), width, height, [this]() {
			  if (fPending)
				  Redraw();
		  });
	if (!buffer)
		return NULL;
	fBuffers.push_back(std::move(buffer));
	return fBuffers.back().get();
}


void
WaylandTitleBar::Redraw()
{
	if (fWidth <= 0)
		return;
	int32 width = fWidth * fScale;
	int32 height = kHeight * fScale;
	WaylandBuffer* buffer = FreeBuffer(width, height);
	fPending = buffer == NULL;
	if (buffer == NULL)
		return;

	FrameBuffer pixels((uint32*)buffer->Bits(), width, height,
		buffer->BytesPerRow());
	Painter painter(&pixels);
	painter.SetScale(fScale);
	painter.ClipToFrameBuffer();
	BRect bounds(0, 0, fWidth - 1, kHeight - 1);
	painter.SetHighColor(fActive ? kActiveColor : kInactiveColor);
	painter.FillRect(bounds);
	painter.SetHighColor(make_color(152, 152, 152));
	painter.StrokeLine(bounds.LeftBottom(), bounds.RightBottom());

	BFont font(*be_bold_font);
	font.SetSize(kTitleSize);
	font_height metrics;
	font.GetHeight(&metrics);
	float baseline = roundf((kHeight + metrics.ascent - metrics.descent) / 2);
	painter.SetFont(font);
	painter.SetHighColor(make_color(0, 0, 0));
	painter.SetDrawingMode(B_OP_OVER);
	// The title stops short of the close button.
	int32 titleRight = fWidth - 2 * kCloseMargin - kCloseSize - 1;
	if (titleRight > kTitleLeft) {
		painter.SetClipping(ClipRegion(IntRect{0, 0, titleRight, kHeight - 1}));
		painter.DrawString(fTitle.c_str(), -1, BPoint(kTitleLeft, baseline));
		painter.ClipToFrameBuffer();
	}

	BRect close(fWidth - kCloseMargin - kCloseSize, kCloseMargin,
		fWidth - kCloseMargin - 1, kCloseMargin + kCloseSize - 1);
	painter.SetDrawingMode(B_OP_COPY);
	painter.SetHighColor(make_color(255, 255, 255));
	painter.FillRect(close);
	painter.SetHighColor(make_color(0, 0, 0));
	painter.StrokeRect(close);
	close.InsetBy(3, 3);
	painter.StrokeLine(close.LeftTop(), close.RightBottom());
	painter.StrokeLine(close.LeftBottom(), close.RightTop());

	wl_surface_set_buffer_scale(fSurface, fScale);
	wl_surface_attach(fSurface, buffer->Buffer(), 0, 0);
	wl_surface_damage_buffer(fSurface, 0, 0, width, height);
	wl_surface_commit(fSurface);
	buffer->SetBusy();
}

} // namespace BPrivate
