#ifndef _ENVIRONMENT_WATCH_H
#define _ENVIRONMENT_WATCH_H

#include <SupportDefs.h>

namespace BPrivate {

// A number that moves whenever the process's environment may have changed,
// so that what is worked out from it is worked out again only then. setenv,
// unsetenv and putenv put other strings into environ (or a new environ), and
// the check compares those pointers with the ones seen last: a handful of
// words, no variable is looked up. (A string given to putenv and written to
// in place afterwards goes unseen.) Thread-safe.
uint64 environment_generation();

} // namespace BPrivate

#endif
