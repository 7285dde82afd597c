#ifndef _TEXT_BASELINE_H
#define _TEXT_BASELINE_H

#include <Font.h>

#include <cmath>

namespace BPrivate {

// The baseline that centres a line of text of height in the rows pixels
// from top, on a whole pixel so that the text lands the same wherever it is.
inline float
centred_baseline(float top, float rows, const font_height& height)
{
	return top + std::floor((rows - height.ascent - height.descent) / 2)
		+ height.ascent;
}

} // namespace BPrivate

#endif
