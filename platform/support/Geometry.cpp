// BPoint and BRect share this file: both are small value types.
#include <Point.h>
#include <Rect.h>

#include <algorithm>
#include <cstdio>

const BPoint B_ORIGIN(0, 0);

void
BPoint::PrintToStream() const
{
	printf("BPoint(x:%.0f, y:%.0f)\n", x, y);
}

void
BRect::PrintToStream() const
{
	printf("BRect(l:%.1f, t:%.1f, r:%.1f, b:%.1f)\n", left, top, right, bottom);
}

void
BRect::InsetBy(BPoint delta)
{
	InsetBy(delta.x, delta.y);
}

void
BRect::InsetBy(float dx, float dy)
{
	// A positive delta shrinks the rectangle, a negative one grows it. Nothing stops the edges
	// from crossing: insetting 0..10 by 6 gives left 6 and right 4.
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
}

void
BRect::OffsetBy(BPoint delta)
{
	OffsetBy(delta.x, delta.y);
}

void
BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
}

void
BRect::OffsetTo(BPoint where)
{
	OffsetTo(where.x, where.y);
}

void
BRect::OffsetTo(float x, float y)
{
	// The far edges come first, while left and top still hold the old values: with 10..30 moved to
	// 5, right becomes 5 + 20 = 25.
	right = x + (right - left);
	bottom = y + (bottom - top);
	left = x;
	top = y;
}

bool
BRect::operator==(BRect other) const
{
	return left == other.left && top == other.top && right == other.right
		&& bottom == other.bottom;
}

BRect
BRect::operator&(BRect other) const
{
	// Rectangles that do not meet give crossed edges: 0..10 and 20..30 give left 20 and right 10.
	return BRect(std::max(left, other.left), std::max(top, other.top),
		std::min(right, other.right), std::min(bottom, other.bottom));
}

BRect
BRect::operator|(BRect other) const
{
	return BRect(std::min(left, other.left), std::min(top, other.top),
		std::max(right, other.right), std::max(bottom, other.bottom));
}

bool
BRect::Intersects(BRect other) const
{
	if (!IsValid() || !other.IsValid())
		return false;
	// Edges belong to the rectangle, so 0..10 and 10..20 intersect.
	return !(other.left > right || other.right < left || other.top > bottom
		|| other.bottom < top);
}

bool
BRect::Contains(BPoint point) const
{
	return point.x >= left && point.x <= right && point.y >= top
		&& point.y <= bottom;
}

bool
BRect::Contains(BRect other) const
{
	return other.left >= left && other.right <= right && other.top >= top
		&& other.bottom <= bottom;
}
