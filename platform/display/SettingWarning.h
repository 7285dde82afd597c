#ifndef _SETTING_WARNING_H
#define _SETTING_WARNING_H

namespace BPrivate {

// Says, in one line on standard error, that the environment setting name
// holds value, which it cannot take, and what it takes (accepted, as the
// user would write it); the caller then goes on with the default. Each
// setting is warned about once per process, however often it is read.
void warn_bad_setting(const char* name, const char* value,
	const char* accepted);

} // namespace BPrivate

#endif
