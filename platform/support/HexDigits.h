#ifndef _HEX_DIGITS_H
#define _HEX_DIGITS_H

#include <stddef.h>

namespace BPrivate {

// The value of one hex digit (either case), or -1 for any other character.
inline int
hex_digit_value(char c)
{
	if (c >= '0' && c <= '9')
		return c - '0';
	if (c >= 'a' && c <= 'f')
		return c - 'a' + 10;
	if (c >= 'A' && c <= 'F')
		return c - 'A' + 10;
	return -1;
}


// The byte that the two hex digits at text spell (text holds available
// characters), or -1 when fewer than two are there or either is no digit.
inline int
hex_pair_value(const char* text, size_t available)
{
	if (available < 2)
		return -1;
	int high = hex_digit_value(text[0]);
	int low = hex_digit_value(text[1]);
	if (high < 0 || low < 0)
		return -1;
	return high * 16 + low;
}

} // namespace BPrivate

#endif // _HEX_DIGITS_H
