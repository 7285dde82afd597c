#ifndef _BENCH_SCREEN_H
#define _BENCH_SCREEN_H

// The headless screen the view benchmarks draw on, started once per
// program; a benchmark that cannot have it is skipped with the reason.

#include "testing/Harness.h"

#include <benchmark/benchmark.h>

inline bool
start_headless_screen(benchmark::State& state)
{
	static bool started = BTesting::StartHeadlessScreen() == B_OK;
	if (!started)
		state.SkipWithError("no headless screen");
	return started;
}

#endif // _BENCH_SCREEN_H
