#ifndef _DISPLAY_SCALE_H
#define _DISPLAY_SCALE_H

// The screen's scale: how many device pixels stand for one unit of the
// kits' coordinates, across and down. Views, frames, points and drops keep
// the kits' coordinates whatever the scale; windows' framebuffers hold
// frame x scale device pixels, and a backend converts its device's
// coordinates at its own boundary.

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

namespace BPrivate {

enum {
	kMaxDisplayScale = 4
};

// TUCKBOX_SCALE, a whole number from 1 to kMaxDisplayScale, overrides what
// the display says; 0 when it is unset or not such a number (which is said
// on standard error).
int32 display_scale_setting();

// The scale for a screen of dpi dots per inch, as desktops round it: 1 below
// 144, 2 from 144, 3 from 240, 4 from 336.
int32 display_scale_for_dpi(double dpi);

// "Xft.dpi" in the text of an X resource database (the RESOURCE_MANAGER
// property); 0 when it has none.
double xft_dpi_from_resources(const char* resources, size_t length);

// Between device pixels and the kits' whole-pixel coordinates. A device
// rectangle that starts between two units keeps the unit it starts in, so
// that converting a point inside a window uses the window's own grid.
class DisplayScale {
public:
	explicit DisplayScale(int32 factor = 1) :
		fFactor(factor >= 1 ? factor : 1)
	{
	}

	int32 Factor() const { return fFactor; }

	// A frame in the kits' units (edges inclusive) as the device pixels it
	// covers, and back.
	BRect FrameToDevice(BRect frame) const;
	BRect FrameFromDevice(BRect frame) const;
	// A point of the kits as the device pixel at the top left of its unit.
	BPoint PointToDevice(BPoint point) const;
	// A device pixel as the unit it falls in, counted from the left top of
	// deviceFrame, a window's device frame (converted as FrameFromDevice).
	BPoint PointFromDevice(BPoint point, BRect deviceFrame) const;
	BPoint PointFromDevice(BPoint point) const;

private:
	int32 fFactor;
};

} // namespace BPrivate

#endif
