#ifndef _RUN_PATH_H
#define _RUN_PATH_H

#include <string>
#include <vector>

namespace BPrivate {

// The folders that the running program's own run path names (DT_RUNPATH,
// else DT_RPATH, read from its file), $ORIGIN expanded, as real paths;
// folders that do not exist are left out. An installed program finds its
// private libraries there (prefix/lib/tuckbox), even below a system folder.
std::vector<std::string> program_run_path();

// The run path text with $ORIGIN and ${ORIGIN} replaced by origin, split at
// the colons; empty parts are left out.
std::vector<std::string> expand_run_path(const std::string& runPath,
	const std::string& origin);

} // namespace BPrivate

#endif
