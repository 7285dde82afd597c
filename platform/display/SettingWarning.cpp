/*
 * Prints a complaint about an unusable environment setting, at most once per name across all
 * threads.
 */
#include "display/SettingWarning.h"

#include <cerrno>
#include <cstdio>
#include <set>
#include <string>

#include "support/MutexLocker.h"

namespace BPrivate {

void
warn_bad_setting(const char* name, const char* value, const char* accepted)
{
	static Mutex sLock;
	static std::set<std::string> sWarned GUARDED_BY(sLock);
	{
		MutexLocker guard(sLock);
		// Only the name counts, so a different bad value later stays silent too.
		if (!sWarned.insert(name).second)
			return;
	}
	fprintf(stderr, "%s: %s=\"%s\" is ignored: it takes %s\n",
		program_invocation_short_name, name, value, accepted);
}

} // namespace BPrivate
