#!/usr/bin/env bash
# Builds the platform and its tools with clang into build-locks/ (or
# $BUILD_DIR) with its thread safety analysis as errors: every lock, what it
# guards, what a function expects held and the order locks nest in, as
# annotated, must hold. First it makes sure the analysis refuses what it
# must, and only that, in a small probe.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
build=${BUILD_DIR:-$top/build-locks}
flags=(-Wthread-safety -Wthread-safety-beta -Werror=thread-safety)

probe=$(mktemp -d "${TMPDIR:-/tmp}/tuckbox-locks-XXXXXX")
trap 'rm -rf "$probe"' EXIT
# The lines marked "refused" must be the only ones clang refuses.
cat > "$probe/probe.cpp" <<'CPP'
#include "support/MutexLocker.h"
using BPrivate::Mutex;
using BPrivate::MutexLocker;
struct Counter {
	Mutex outer ACQUIRED_BEFORE(inner);
	Mutex inner;
	int count GUARDED_BY(outer) = 0;
	void Add() { count++; } // refused
	void AddLocked() { MutexLocker locker(outer); count++; }
	void AddAndUnlock() { MutexLocker locker(outer); locker.Unlock(); count++; } // refused
	void InOrder() { MutexLocker a(outer); MutexLocker b(inner); count++; }
	void OutOfOrder() { MutexLocker b(inner); MutexLocker a(outer); } // refused
	int Twice() REQUIRES(outer) { return count * 2; }
	int TwiceUnlocked() { return Twice(); } // refused
};
CPP
clang++ -std=c++20 -fsyntax-only "${flags[@]}" -I "$top/platform" \
  -I "$top/platform/headers" "$probe/probe.cpp" 2> "$probe/errors" || true
expected=$(grep -n '// refused' "$probe/probe.cpp" | cut -d: -f1)
refused=$(sed -n 's/^[^:]*probe\.cpp:\([0-9]*\):[0-9]*: error: .*/\1/p' \
  "$probe/errors" | sort -un)
if [[ "$refused" != "$expected" ]]; then
  echo "check-locks: clang's thread safety analysis is not what the build" \
    "relies on; it refused lines" $refused "instead of" $expected >&2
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
