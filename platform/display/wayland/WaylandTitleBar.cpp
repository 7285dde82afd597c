/*
 * Draws a title bar into the caller's pixels and decides what a primary button press or release on
 * it means. The setters only record state and report whether it changed, so the caller knows when
 * to call Draw again. Draw and InCloseButton work out the close button from the same constants and
 * the width passed in, so both need the same width.
 */
#include "display/wayland/WaylandTitleBar.h"

#include "render/FontEngine.h"
#include "render/FrameBuffer.h"
#include "render/Painter.h"

#include <GraphicsDefs.h>

#include <math.h>

namespace BPrivate {

namespace {

// The close button: a square this far from the bar's right and top edges.
const int32 kCloseSize = 14;
const int32 kCloseMargin = 5;
const int32 kTitleLeft = 8;
const float kTitleSize = 12;
// The kits' yellow tab; grey while another window has the focus.
const rgb_color kActiveColor = {255, 203, 0, 255};
const rgb_color kInactiveColor = {216, 216, 216, 255};
const rgb_color kEdgeColor = {152, 152, 152, 255};
const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kWhite = {255, 255, 255, 255};

} // namespace


WaylandTitleBar::WaylandTitleBar() :
	fActive(true),
	fClosePressed(false)
{
}


bool
WaylandTitleBar::SetTitle(const std::string& title)
{
	if (title == fTitle)
		return false;
	fTitle = title;
	return true;
}


bool
WaylandTitleBar::SetActive(bool active)
{
	if (active == fActive)
		return false;
	fActive = active;
	return true;
}


bool
WaylandTitleBar::InCloseButton(BPoint where, int32 width)
{
	// Half-open ranges that match the square Draw fills: in a bar 200 wide, x from 181 up to but
	// not including 195, and y from 5 up to 19.
	float left = width - kCloseMargin - kCloseSize;
	return where.x >= left && where.x < left + kCloseSize
		&& where.y >= kCloseMargin && where.y < kCloseMargin + kCloseSize;
}


// Like a button: the window closes when the press and the release are both
// on the close button.
WaylandTitleBar::Action
WaylandTitleBar::Pressed(BPoint where, bool down, int32 width)
{
	// A press beside the button asks for the move at once, without waiting for the release.
	if (down) {
		fClosePressed = InCloseButton(where, width);
		return fClosePressed ? kNoAction : kMoveAction;
	}
	bool close = fClosePressed && InCloseButton(where, width);
	// Cleared by a release anywhere, so the next close needs a new press on the button.
	fClosePressed = false;
	return close ? kCloseAction : kNoAction;
}


void
WaylandTitleBar::Draw(uint8* bits, int32 bytesPerRow, int32 width,
	int32 scale) const
{
	if (width <= 0 || scale < 1)
		return;
	// The buffer is measured in device pixels, while the painter's scale lets the rest be drawn in
	// units.
	FrameBuffer pixels((uint32*)bits, width * scale, kHeight * scale,
		bytesPerRow);
	Painter painter(&pixels);
	painter.SetScale(scale);
	painter.ClipToFrameBuffer();
	// A BRect includes its right and bottom edges, hence the - 1.
	BRect bounds(0, 0, width - 1, kHeight - 1);
	painter.SetHighColor(fActive ? kActiveColor : kInactiveColor);
	painter.FillRect(bounds);
	painter.SetHighColor(kEdgeColor);
	painter.StrokeLine(bounds.LeftBottom(), bounds.RightBottom());

	FontEngine::Height metrics;
	FontEngine::Default().GetHeight(FontEngine::kBoldFace, kTitleSize,
		&metrics);
	// Centres the text's height in the bar: an ascent of 11 and a descent of 3 give a baseline at
	// 16.
	float baseline = roundf((kHeight + metrics.ascent - metrics.descent) / 2);
	painter.SetFont(FontEngine::kBoldFace, kTitleSize);
	painter.SetHighColor(kBlack);
	painter.SetDrawingMode(B_OP_OVER);
	// The title stops short of the close button.
	int32 titleRight = width - 2 * kCloseMargin - kCloseSize - 1;
	// At width 200 the title may reach x 175, five units short of the button at 181. Up to width
	// 33 there is no room and no title is drawn.
	if (titleRight > kTitleLeft) {
		painter.SetClipping(ClipRegion(IntRect{0, 0, titleRight, kHeight - 1}));
		painter.DrawString(fTitle.c_str(), -1, BPoint(kTitleLeft, baseline));
		// The title's clipping would cut off the close button drawn next.
		painter.ClipToFrameBuffer();
	}

	BRect close(width - kCloseMargin - kCloseSize, kCloseMargin,
		width - kCloseMargin - 1, kCloseMargin + kCloseSize - 1);
	painter.SetDrawingMode(B_OP_COPY);
	painter.SetHighColor(kWhite);
	painter.FillRect(close);
	painter.SetHighColor(kBlack);
	painter.StrokeRect(close);
	close.InsetBy(3, 3);
	painter.StrokeLine(close.LeftTop(), close.RightBottom());
	painter.StrokeLine(close.LeftBottom(), close.RightTop());
}

} // namespace BPrivate
