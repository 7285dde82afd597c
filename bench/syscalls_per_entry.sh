#!/usr/bin/env bash
# System calls per entry of building a folder view of 10,000 entries:
# folderview_bench once with its fixture alone and once building the view a
# single time, both under strace -c -f; the difference over the entries.
# Prints the figure with its bound, status 1 when it is over.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bench=${1:-$top/build/bin/folderview_bench}
entries=10000
bound=10
command -v strace >/dev/null || { echo "strace is not installed" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() {
  strace -c -f -o "$work/count" "$bench" --benchmark_filter="$1" \
    --benchmark_min_time=0 >/dev/null 2>&1
  awk '$NF == "total" { print $4 }' "$work/count"
}
fixture=$(count '^$')
build=$(count "^BuildView/$entries\$")
awk -v a="$build" -v b="$fixture" -v n="$entries" -v bound="$bound" 'BEGIN {
  value = (a - b) / n
  within = value <= bound
  printf "system calls per entry, build view of %d entries: %.2f (bound %g: %s)\n",
    n, value, bound, within ? "within" : "OVER"
  exit within ? 0 : 1
}'
