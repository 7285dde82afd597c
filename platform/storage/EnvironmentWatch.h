#ifndef _ENVIRONMENT_WATCH_H
#define _ENVIRONMENT_WATCH_H

#include <SupportDefs.h>

#include <initializer_list>
#include <string>

#include "support/Mutex.h"

namespace BPrivate {

// A number that moves whenever the process's environment may have changed,
// so that what is worked out from it is worked out again only then. setenv,
// unsetenv and putenv put other strings into environ (or a new environ), and
// the check compares those pointers with the ones seen last: a handful of
// words, no variable is looked up. (A string given to putenv and written to
// in place afterwards goes unseen.) Thread-safe.
uint64 environment_generation();

// The values of the variables named, each followed by a newline (an unset
// one as empty): a key that moves when one of them does.
std::string environment_values(std::initializer_list<const char*> names);

// A text worked out from the environment, worked out again only when the
// environment changed. Thread-safe; nothing is taken while its lock is held
// but what compute takes.
class EnvironmentMemo {
public:
	typedef std::string (*Compute)();

	explicit EnvironmentMemo(Compute compute) :
		fCompute(compute)
	{
	}

	std::string Get();

private:
	Compute fCompute;
	Mutex fLock;
	uint64 fGeneration GUARDED_BY(fLock) = 0;
	std::string fValue GUARDED_BY(fLock);
};

} // namespace BPrivate

#endif
