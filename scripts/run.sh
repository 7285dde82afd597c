#!/usr/bin/env bash
# Installs what is missing, builds the program (with its add-on library, the
# shelf host and what `cmake --install` takes besides: the resource lister
# the icons and the compressed documentation; not the tests and benchmarks)
# and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
BUILD_TARGETS="tuckbox shelfhost listres tuckbox_icons tuckbox_docs" "$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
if [[ ! -x "$build/bin/tuckbox" ]]; then
  echo "The tuckbox program is not built yet." >&2
  exit 1
fi
exec "$build/bin/tuckbox" "$@"
