/*
 * Does set arithmetic on pixels held as lists of inclusive rectangles. Include and Exclude cut
 * rectangles apart with subtract_into, while IntersectWith keeps the overlaps. The rectangles stay
 * valid and disjoint throughout, which lets CountPixels simply add areas and IsEmpty just look at
 * the list.
 */
#include "render/ClipRegion.h"

#include <algorithm>
#include <cmath>
#include <limits>


// Rectangles that do not meet give an invalid result, which callers must test: columns 0..4 and
// 6..9 give left 6, right 4.
IntRect
intersect_rects(const IntRect& a, const IntRect& b)
{
	return IntRect{std::max(a.left, b.left), std::max(a.top, b.top),
		std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}


namespace {

int32
pixel_of(float v)
{
	// Saturate, so that huge or infinite coordinates stay in range.
	double p = std::floor((double)v + 0.5);
	// Tested before the comparisons, which are false for NaN and would let it reach the cast.
	if (std::isnan(p))
		return 0;
	// At this limit a width is at most 2000000001, which still fits an int32.
	if (p < -1e9)
		return -1000000000;
	if (p > 1e9)
		return 1000000000;
	return (int32)p;
}

} // namespace


IntRect
pixel_rect(BRect rect)
{
	// Rounding could make an invalid rectangle valid: left 0 and right -0.2 both go to pixel 0.
	if (!rect.IsValid())
		return IntRect{0, 0, -1, -1};
	return IntRect{pixel_of(rect.left), pixel_of(rect.top),
		pixel_of(rect.right), pixel_of(rect.bottom)};
}


namespace {

// Appends to out the parts of a that lie outside b.
void
subtract_into(const IntRect& a, const IntRect& b, std::vector<IntRect>& out)
{
	// Top and bottom strips take a's full width, side strips only the common rows, so no pieces
	// overlap. Taking (3, 3, 5, 5) from (0, 0, 9, 9) leaves 30 + 40 + 9 + 12 = 91 pixels.
	IntRect common = intersect_rects(a, b);
	if (!common.IsValid()) {
		out.push_back(a);
		return;
	}
	if (a.top < common.top)
		out.push_back(IntRect{a.left, a.top, a.right, common.top - 1});
	if (common.bottom < a.bottom)
		out.push_back(IntRect{a.left, common.bottom + 1, a.right, a.bottom});
	if (a.left < common.left)
		out.push_back(
			IntRect{a.left, common.top, common.left - 1, common.bottom});
	if (common.right < a.right)
		out.push_back(
			IntRect{common.right + 1, common.top, a.right, common.bottom});
}

} // namespace


ClipRegion::ClipRegion(const IntRect& rect)
{
	Set(rect);
}


void
ClipRegion::Set(const IntRect& rect)
{
	fRects.clear();
	if (rect.IsValid())
		fRects.push_back(rect);
}


IntRect
ClipRegion::Frame() const
{
	if (fRects.empty())
		return IntRect{0, 0, -1, -1};
	IntRect frame = fRects[0];
	for (const IntRect& r : fRects) {
		frame.left = std::min(frame.left, r.left);
		frame.top = std::min(frame.top, r.top);
		frame.right = std::max(frame.right, r.right);
		frame.bottom = std::max(frame.bottom, r.bottom);
	}
	return frame;
}


bool
ClipRegion::Contains(int32 x, int32 y) const
{
	for (const IntRect& r : fRects) {
		if (r.Contains(x, y))
			return true;
	}
	return false;
}


int64
ClipRegion::CountPixels() const
{
	int64 count = 0;
	for (const IntRect& r : fRects)
		count += (int64)r.Width() * r.Height();
	return count;
}


void
ClipRegion::Include(const IntRect& rect)
{
	if (!rect.IsValid())
		return;
	// Keep the list disjoint: add only what is not there yet.
	std::vector<IntRect> pieces{rect};
	for (const IntRect& existing : fRects) {
		std::vector<IntRect> rest;
		for (const IntRect& piece : pieces)
			subtract_into(piece, existing, rest);
		pieces.swap(rest);
		if (pieces.empty())
			return;
	}
	// Added only after the loop, which is still walking fRects until then.
	fRects.insert(fRects.end(), pieces.begin(), pieces.end());
}


void
ClipRegion::Include(const ClipRegion& region)
{
	if (&region == this)
		return;
	for (const IntRect& r : region.fRects)
		Include(r);
}


void
ClipRegion::Exclude(const IntRect& rect)
{
	if (!rect.IsValid())
		return;
	std::vector<IntRect> rest;
	for (const IntRect& r : fRects)
		subtract_into(r, rect, rest);
	fRects.swap(rest);
}


void
ClipRegion::Exclude(const ClipRegion& region)
{
	// The loop below would replace the very list it walks.
	if (&region == this) {
		fRects.clear();
		return;
	}
	for (const IntRect& r : region.fRects)
		Exclude(r);
}


// An invalid rect empties the region, whereas Include and Exclude ignore one.
void
ClipRegion::IntersectWith(const IntRect& rect)
{
	std::vector<IntRect> kept;
	for (const IntRect& r : fRects) {
		IntRect common = intersect_rects(r, rect);
		if (common.IsValid())
			kept.push_back(common);
	}
	fRects.swap(kept);
}


void
ClipRegion::IntersectWith(const ClipRegion& region)
{
	if (&region == this)
		return;
	// Overlaps of two disjoint lists are disjoint too, so they need no further cutting.
	std::vector<IntRect> kept;
	for (const IntRect& r : fRects) {
		for (const IntRect& o : region.fRects) {
			IntRect common = intersect_rects(r, o);
			if (common.IsValid())
				kept.push_back(common);
		}
	}
	fRects.swap(kept);
}


void
ClipRegion::OffsetBy(int32 dx, int32 dy)
{
	for (IntRect& r : fRects) {
		r.left += dx;
		r.right += dx;
		r.top += dy;
		r.bottom += dy;
	}
}
