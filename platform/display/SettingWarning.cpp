#include "display/SettingWarning.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <set>
#include <string>

namespace BPrivate {

void
warn_bad_setting(const char* name, const char* value, const char* accepted)
{
	static std::mutex sLock;
	static std::set<std::string> sWarned;
	{
		std::lock_guard<std::mutex> guard(sLock);
		if (!sWarned.insert(name).second)
			return;
	}
	fprintf(stderr, "%s: %s=\"%s\" is ignored: it takes %s\n",
		program_invocation_short_name, name, value, accepted);
}

} // namespace BPrivate
