/*
 * Holds a pair of float coordinates as a plain value, with operators that return a new point or
 * change this one in place. No operation here rounds, clamps or rejects a value.
 */
#ifndef _POINT_H
#define _POINT_H

#include <SupportDefs.h>

class BRect;

// A point in float coordinates; y grows downwards.
class BPoint {
public:
	float x;
	float y;

	constexpr BPoint() :
		x(0),
		y(0)
	{
	}
	constexpr BPoint(float x, float y) :
		x(x),
		y(y)
	{
	}

	void Set(float newX, float newY)
	{
		x = newX;
		y = newY;
	}
	void PrintToStream() const;

	BPoint operator-() const { return BPoint(-x, -y); }
	BPoint operator+(const BPoint& other) const
	{
		return BPoint(x + other.x, y + other.y);
	}
	BPoint operator-(const BPoint& other) const
	{
		return BPoint(x - other.x, y - other.y);
	}
	BPoint& operator+=(const BPoint& other)
	{
		x += other.x;
		y += other.y;
		return *this;
	}
	BPoint& operator-=(const BPoint& other)
	{
		x -= other.x;
		y -= other.y;
		return *this;
	}
	// Exact float comparison, with no tolerance: 0.1f + 0.2f need not equal a stored 0.3f.
	bool operator==(const BPoint& other) const
	{
		return x == other.x && y == other.y;
	}
	bool operator!=(const BPoint& other) const { return !(*this == other); }
};

extern const BPoint B_ORIGIN;

#endif
