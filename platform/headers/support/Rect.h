#ifndef _RECT_H
#define _RECT_H

#include <Point.h>

#include <cmath>

// A rectangle in float coordinates, edges inclusive: BRect(0, 0, 15, 15)
// covers 16 x 16 pixels, and its Width() is 15. A rectangle whose right is
// less than its left (or bottom less than top) is invalid and holds no point;
// the default-built one is (0, 0, -1, -1).
class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	constexpr BRect() :
		left(0),
		top(0),
		right(-1),
		bottom(-1)
	{
	}
	constexpr BRect(float l, float t, float r, float b) :
		left(l),
		top(t),
		right(r),
		bottom(b)
	{
	}
	constexpr BRect(BPoint leftTop, BPoint rightBottom) :
		left(leftTop.x),
		top(leftTop.y),
		right(rightBottom.x),
		bottom(rightBottom.y)
	{
	}
	constexpr BRect(float side) :
		left(0),
		top(0),
		right(side),
		bottom(side)
	{
	}

	void Set(float l, float t, float r, float b)
	{
		left = l;
		top = t;
		right = r;
		bottom = b;
	}
	void PrintToStream() const;

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }
	void SetLeftTop(BPoint p)
	{
		left = p.x;
		top = p.y;
	}
	void SetRightBottom(BPoint p)
	{
		right = p.x;
		bottom = p.y;
	}

	void InsetBy(BPoint delta);
	void InsetBy(float dx, float dy);
	void OffsetBy(BPoint delta);
	void OffsetBy(float dx, float dy);
	void OffsetTo(BPoint where);
	void OffsetTo(float x, float y);
	BRect& InsetBySelf(float dx, float dy)
	{
		InsetBy(dx, dy);
		return *this;
	}
	BRect InsetByCopy(float dx, float dy) const
	{
		BRect r(*this);
		r.InsetBy(dx, dy);
		return r;
	}
	BRect& OffsetBySelf(float dx, float dy)
	{
		OffsetBy(dx, dy);
		return *this;
	}
	BRect OffsetByCopy(float dx, float dy) const
	{
		BRect r(*this);
		r.OffsetBy(dx, dy);
		return r;
	}
	BRect OffsetToCopy(float x, float y) const
	{
		BRect r(*this);
		r.OffsetTo(x, y);
		return r;
	}

	bool operator==(BRect other) const;
	bool operator!=(BRect other) const { return !(*this == other); }

	// Intersection and union. The intersection of rectangles that do not meet
	// is invalid.
	BRect operator&(BRect other) const;
	BRect operator|(BRect other) const;

	bool IsValid() const { return left <= right && top <= bottom; }
	float Width() const { return right - left; }
	int32 IntegerWidth() const { return (int32)std::ceil(right - left); }
	float Height() const { return bottom - top; }
	int32 IntegerHeight() const { return (int32)std::ceil(bottom - top); }

	bool Intersects(BRect other) const;
	// True when the point lies inside or on an edge.
	bool Contains(BPoint point) const;
	bool Contains(BRect other) const;
};

#endif
