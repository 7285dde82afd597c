#ifndef _RENDER_CLIP_REGION_H
#define _RENDER_CLIP_REGION_H

#include <Rect.h>
#include <SupportDefs.h>

#include <vector>

// A rectangle of whole pixels, edges inclusive: (0, 0, 9, 9) is 10 x 10.
struct IntRect {
	int32 left;
	int32 top;
	int32 right;
	int32 bottom;

	bool IsValid() const { return left <= right && top <= bottom; }
	int32 Width() const { return right - left + 1; }
	int32 Height() const { return bottom - top + 1; }
	bool Contains(int32 x, int32 y) const
	{
		return x >= left && x <= right && y >= top && y <= bottom;
	}
	bool operator==(const IntRect& o) const
	{
		return left == o.left && top == o.top && right == o.right
			&& bottom == o.bottom;
	}
};

IntRect intersect_rects(const IntRect& a, const IntRect& b);

// The pixels a float rectangle covers: each edge goes to the pixel whose
// centre is nearest, floor(v + 0.5), so integer rectangles are exact.
// An invalid BRect gives an invalid IntRect.
IntRect pixel_rect(BRect rect);

// A set of pixels as a list of disjoint rectangles. The list is not
// canonical (the same set may be cut differently), so compare regions by
// their pixels, not by their rectangles.
class ClipRegion {
public:
	ClipRegion() {}
	explicit ClipRegion(const IntRect& rect);

	void MakeEmpty() { fRects.clear(); }
	void Set(const IntRect& rect);
	bool IsEmpty() const { return fRects.empty(); }
	int32 CountRects() const { return (int32)fRects.size(); }
	const IntRect& RectAt(int32 index) const { return fRects[index]; }
	const std::vector<IntRect>& Rects() const { return fRects; }
	// The smallest rectangle holding every pixel; invalid when empty.
	IntRect Frame() const;
	bool Contains(int32 x, int32 y) const;
	int64 CountPixels() const;

	void Include(const IntRect& rect);
	void Include(const ClipRegion& region);
	void Exclude(const IntRect& rect);
	void Exclude(const ClipRegion& region);
	void IntersectWith(const IntRect& rect);
	void IntersectWith(const ClipRegion& region);
	void OffsetBy(int32 dx, int32 dy);

private:
	std::vector<IntRect> fRects;
};

#endif
