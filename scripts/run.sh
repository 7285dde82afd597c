#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
build=${BUILD_DIR:-$top/build}
if [[ ! -x "$build/bin/tuckbox" ]]; then
  echo "The tuckbox program is not built yet." >&2
  exit 1
fi
exec "$build/bin/tuckbox" "$@"
