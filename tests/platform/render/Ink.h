#ifndef RENDER_TEST_INK_H
#define RENDER_TEST_INK_H

// Where drawing left its marks on a white framebuffer.

#include <algorithm>
#include <climits>

#include "render/FrameBuffer.h"

struct Ink {
	int32 left = INT32_MAX, top = INT32_MAX, right = INT32_MIN,
		  bottom = INT32_MIN;
	int32 count = 0;
	// Pixels of a clear hue, not grey.
	int32 coloured = 0;
};

// The pixels that are not white, in rows fromY up to toY.
inline Ink
find_ink(const FrameBuffer& fb, int32 fromY = 0, int32 toY = INT32_MAX)
{
	Ink ink;
	for (int32 y = std::max(0, fromY); y < std::min(fb.Height(), toY); y++) {
		for (int32 x = 0; x < fb.Width(); x++) {
			rgb_color c = fb.ColorAt(x, y);
			if (c.red == 255 && c.green == 255 && c.blue == 255)
				continue;
			ink.count++;
			int spread = std::max({c.red, c.green, c.blue})
				- std::min({c.red, c.green, c.blue});
			if (spread > 60)
				ink.coloured++;
			ink.left = std::min(ink.left, x);
			ink.right = std::max(ink.right, x);
			ink.top = std::min(ink.top, y);
			ink.bottom = std::max(ink.bottom, y);
		}
	}
	return ink;
}

#endif
