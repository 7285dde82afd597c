#ifndef _CASE_NAME_H
#define _CASE_NAME_H

// Names for parameterised cases: the case's index, then the letters and
// digits of a description of it, so that CTest lists the same readable name
// on every run (never a value's bytes, which hold addresses).

#include <cctype>
#include <string>

inline std::string
case_name(size_t index, const std::string& description)
{
	std::string name = std::to_string(index);
	bool gap = true;
	for (unsigned char c : description) {
		if (isalnum(c)) {
			if (gap)
				name += '_';
			name += (char)c;
			gap = false;
		} else
			gap = true;
	}
	return name;
}

#endif
