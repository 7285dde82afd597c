#!/usr/bin/env bash
# Builds the platform and its tools with clang into build-locks/ (or
# $BUILD_DIR) with its thread safety analysis as errors: every lock, what it
# guards and what a function expects held, as annotated, must hold. First it
# makes sure the analysis is on at all: a field written without its lock must
# fail to compile.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build=${BUILD_DIR:-$top/build-locks}
flags=(-Wthread-safety -Wthread-safety-beta -Werror=thread-safety)

probe=$(mktemp -d "${TMPDIR:-/tmp}/tuckbox-locks-XXXXXX")
trap 'rm -rf "$probe"' EXIT
cat > "$probe/unguarded.cpp" <<'CPP'
#include "support/MutexLocker.h"
struct Counter {
	BPrivate::Mutex lock;
	int count GUARDED_BY(lock) = 0;
	void Add() { count++; }
	void AddLocked() { BPrivate::MutexLocker locker(lock); count++; }
};
CPP
if clang++ -std=c++20 -fsyntax-only "${flags[@]}" -I "$top/platform" \
    -I "$top/platform/headers" "$probe/unguarded.cpp" 2> "$probe/errors"; then
  echo "check-locks: clang accepted a guarded field written without its lock" >&2
  exit 1
fi
if ! grep -q "requires holding mutex 'lock'" "$probe/errors"; then
  echo "check-locks: clang refused the probe for another reason:" >&2
  cat "$probe/errors" >&2
  exit 1
fi

# Debug: the analysis needs no optimisation, and the build is quicker.
cmake -S "$top" -B "$build" -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DTUCKBOX_TESTS=OFF -DTUCKBOX_BENCH=OFF -DTUCKBOX_HARDENING=OFF \
  "-DCMAKE_CXX_FLAGS=${flags[*]}" > /dev/null
cmake --build "$build" -j "$(nproc)" --target platform platform_testing rc \
  listres shelfhost
