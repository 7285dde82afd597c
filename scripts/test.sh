#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
#
# TUCKBOX_TEST_SANITIZE=address builds into build-asan/ with AddressSanitizer
# and UndefinedBehaviorSanitizer and runs the tests there; =thread builds
# into build-tsan/ with ThreadSanitizer. (BUILD_DIR still names another
# build folder.) The benchmarks are left out of those builds.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
sanitize=${TUCKBOX_TEST_SANITIZE:-}
case "$sanitize" in
  "") build=${BUILD_DIR:-$top/build}; options=() ;;
  address) build=${BUILD_DIR:-$top/build-asan}
    options=(-DTUCKBOX_SANITIZE=address -DTUCKBOX_BENCH=OFF) ;;
  thread) build=${BUILD_DIR:-$top/build-tsan}
    options=(-DTUCKBOX_SANITIZE=thread -DTUCKBOX_BENCH=OFF) ;;
  *) echo "TUCKBOX_TEST_SANITIZE is address or thread, not '$sanitize'" >&2
    exit 2 ;;
esac
BUILD_DIR=$build "$top/scripts/build.sh" "${options[@]}"
cd "$build"
ctest --output-on-failure -j "$(nproc)" --timeout 300
