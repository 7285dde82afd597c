#!/usr/bin/env bash
# Runs the test command once more as a user whose settings are odd and whose
# home and XDG folders hold Tuck box files of their own, and fails when the
# suite fails or when it changed those folders or the build folder (what
# CTest and the build system keep for themselves, Testing/ and CMakeFiles/,
# aside). Run it after the test command has built the tree once.
#
# Usage: scripts/check-hermetic.sh [COMMAND...]   (default: scripts/test.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
[[ $# -gt 0 ]] || set -- "$top/scripts/test.sh"
if [[ ! -d "$build" ]]; then
  echo "check-hermetic: no build folder $build: run the test command first" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/tuckbox-hermetic-XXXXXX")
trap 'rm -rf "$work"' EXIT
home=$work/home
mkdir -p "$home/.config/tuckbox" "$home/.local/share/tuckbox/add-ons" \
  "$home/.local/state" "$home/.cache" "$home/.config/gtk-3.0"
# What a user of the program has: an add-on record, a shelf, settings.
echo /usr/lib/tuckbox/libtuckbox_views.so \
  > "$home/.local/share/tuckbox/add-ons/application%2Fx-vnd.quenby.Tuckbox"
printf 'a shelf of the user\n' > "$home/.config/tuckbox/shelf"
echo hidden > "$home/.config/tuckbox/draggers"
printf '[Settings]\ngtk-icon-theme-name=NoSuchTheme\n' \
  > "$home/.config/gtk-3.0/settings.ini"

# Every file's checksum and every folder, by path.
snapshot() {
  local skip=(\( -name Testing -o -name CMakeFiles \) -prune)
  (cd "$1" && find . "${skip[@]}" -o -type d -printf 'folder %p\n' \
    && find . "${skip[@]}" -o -type f -print0 | xargs -0r md5sum) | sort
}
snapshot "$home" > "$work/home.before"
snapshot "$build" > "$work/build.before"

# Compiles, if any, still use the user's compiler cache.
if command -v ccache > /dev/null && [[ -z ${CCACHE_DIR:-} ]]; then
  CCACHE_DIR=$(ccache -k cache_dir) && export CCACHE_DIR
fi
status=0
env HOME="$home" \
  XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
  XDG_STATE_HOME="$home/.local/state" XDG_CACHE_HOME="$home/.cache" \
  TUCKBOX_SCALE=2 TUCKBOX_COMMAND_KEY=alt TUCKBOX_X11_NO_SHM=1 \
  TUCKBOX_DISPLAY=headless TUCKBOX_SCREEN_SIZE=640x480 \
  TUCKBOX_ICON_THEMES=NoSuchTheme TUCKBOX_X11_DEBUG=1 \
  TUCKBOX_X11_MAX_REQUEST=4096 WAYLAND_DISPLAY=wayland-9 \
  "$@" || status=$?
if [[ $status -ne 0 ]]; then
  echo "check-hermetic: the tests failed with odd user settings ($status)" >&2
  exit 1
fi

changed=0
for tree in home build; do
  root=$home
  [[ $tree == build ]] && root=$build
  snapshot "$root" > "$work/$tree.after"
  if ! diff "$work/$tree.before" "$work/$tree.after" > "$work/$tree.diff"; then
    echo "check-hermetic: the tests changed $root:" >&2
    cat "$work/$tree.diff" >&2
    changed=1
  fi
done
[[ $changed -eq 0 ]] && echo "check-hermetic: the user's folders and the build folder are unchanged"
exit $changed
