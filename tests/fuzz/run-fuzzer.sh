#!/bin/sh
# Runs the message fuzzer briefly from a fresh seed corpus.
# Usage: run-fuzzer.sh <fuzzer> <seed writer> <runs> <folder for crashes>
set -eu
fuzzer=$1
seeds=$2
runs=$3
artifacts=$4
mkdir -p "$artifacts"
work=$(mktemp -d "${TMPDIR:-/tmp}/tuckbox-fuzz-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/seeds"
"$seeds" "$work/seeds"
cd "$work"
"$fuzzer" -runs="$runs" -max_total_time=60 -rss_limit_mb=1024 -timeout=10 \
	-print_final_stats=1 -artifact_prefix="$artifacts/" "$work/corpus" "$work/seeds"
