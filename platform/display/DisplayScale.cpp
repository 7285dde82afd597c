/*
 * Finds the whole-number factor between the kits' units and device pixels, and converts rectangles
 * and points by it. The factor comes from the environment or from a dpi figure, which can itself
 * be read out of X resource text; the setting and the resource parser both answer 0 for "nothing
 * usable". The conversions round coordinates to whole numbers first, then multiply towards the
 * device and divide, rounding down, on the way back.
 */
#include "display/DisplayScale.h"

#include "display/SettingWarning.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace BPrivate {

namespace {

// Rounds towards minus infinity, unlike integer division.
int32
floor_div(int32 value, int32 factor)
{
	int32 quotient = value / factor;
	// -3 / 2 is -1 with a remainder, so the result is -2; -4 / 2 stays -2. Testing value's sign
	// alone is enough because the factor is at least 1.
	return (value % factor != 0 && value < 0) ? quotient - 1 : quotient;
}

int32
whole(float value)
{
	return (int32)std::floor(value + 0.5f);
}

} // namespace

int32
display_scale_setting()
{
	const char* value = getenv("TUCKBOX_SCALE");
	if (value == NULL || value[0] == '\0')
		return 0;
	// Exactly one digit passes: "02", "1.5" and "2x" are all warned about.
	if (value[0] < '1' || value[0] > '0' + kMaxDisplayScale
		|| value[1] != '\0') {
		warn_bad_setting("TUCKBOX_SCALE", value, "1, 2, 3 or 4");
		return 0;
	}
	return value[0] - '0';
}

int32
display_scale_for_dpi(double dpi)
{
	// Negated so that NaN gives 1 too.
	if (!(dpi > 0))
		return 1;
	// 144 / 96 + 0.5 is exactly 2, while 143 gives 1.99 and stays at 1.
	int32 scale = (int32)std::floor(dpi / 96 + 0.5);
	if (scale < 1)
		return 1;
	return scale > kMaxDisplayScale ? kMaxDisplayScale : scale;
}

double
xft_dpi_from_resources(const char* resources, size_t length)
{
	if (resources == NULL)
		return 0;
	static const char kName[] = "Xft.dpi";
	const char* end = resources + length;
	for (const char* line = resources; line < end;) {
		const char* next = (const char*)memchr(line, '\n', end - line);
		const char* lineEnd = next != NULL ? next : end;
		const char* c = line;
		while (c < lineEnd && (*c == ' ' || *c == '\t'))
			c++;
		size_t nameLength = sizeof(kName) - 1;
		if ((size_t)(lineEnd - c) > nameLength
			&& strncmp(c, kName, nameLength) == 0) {
			c += nameLength;
			while (c < lineEnd && (*c == ' ' || *c == '\t'))
				c++;
			if (c < lineEnd && *c == ':') {
				// strtod needs a terminated string, and the line ends at a newline or at the
				// buffer's end.
				std::string value(c + 1, lineEnd);
				char* parsed = NULL;
				double dpi = strtod(value.c_str(), &parsed);
				if (parsed != value.c_str() && dpi > 0 && dpi < 10000)
					return dpi;
			}
		}
		line = lineEnd + 1;
	}
	return 0;
}

BRect
DisplayScale::FrameToDevice(BRect frame) const
{
	int32 left = whole(frame.left) * fFactor;
	int32 top = whole(frame.top) * fFactor;
	// Edges are inclusive, so the last unit's whole block is covered: at factor 2, 0 to 9 becomes
	// 0 to 19.
	int32 right = (whole(frame.right) + 1) * fFactor - 1;
	int32 bottom = (whole(frame.bottom) + 1) * fFactor - 1;
	return BRect(left, top, right, bottom);
}

BRect
DisplayScale::FrameFromDevice(BRect frame) const
{
	int32 left = floor_div(whole(frame.left), fFactor);
	int32 top = floor_div(whole(frame.top), fFactor);
	// Whole units only: a last part-unit of device pixels stays unused.
	int32 width = std::max<int32>(1,
		(whole(frame.right) - whole(frame.left) + 1) / fFactor);
	int32 height = std::max<int32>(1,
		(whole(frame.bottom) - whole(frame.top) + 1) / fFactor);
	return BRect(left, top, left + width - 1, top + height - 1);
}

BPoint
DisplayScale::PointToDevice(BPoint point) const
{
	return BPoint(whole(point.x) * fFactor, whole(point.y) * fFactor);
}

BPoint
DisplayScale::PointFromDevice(BPoint point, BRect deviceFrame) const
{
	// At factor 2 with the window at device x 3, the frame starts at unit 1 and device x 4 is
	// still unit 1; dividing 4 directly would give 2.
	BRect frame = FrameFromDevice(deviceFrame);
	int32 left = whole(deviceFrame.left);
	int32 top = whole(deviceFrame.top);
	return BPoint(frame.left + floor_div(whole(point.x) - left, fFactor),
		frame.top + floor_div(whole(point.y) - top, fFactor));
}

BPoint
DisplayScale::PointFromDevice(BPoint point) const
{
	return BPoint(floor_div(whole(point.x), fFactor),
		floor_div(whole(point.y), fFactor));
}

} // namespace BPrivate
