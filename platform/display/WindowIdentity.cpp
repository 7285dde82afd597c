#include "display/WindowIdentity.h"

#include <ctype.h>
#include <errno.h>
#include <string.h>

namespace BPrivate {

std::string
window_app_id()
{
	return program_invocation_short_name;
}


std::string
application_name(const char* signature, const char* program)
{
	std::string name;
	if (signature != NULL) {
		const char* slash = strchr(signature, '/');
		const char* start = slash != NULL ? slash + 1 : signature;
		for (const char* c = start; *c != '\0'; c++) {
			if (*c == '.' || *c == '-')
				start = c + 1;
		}
		name = start;
	}
	if (name.empty() && program != NULL)
		name = program;
	if (!name.empty())
		name[0] = toupper((unsigned char)name[0]);
	return name;
}

} // namespace BPrivate
