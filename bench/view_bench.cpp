// Redrawing a window whose view holds many rows, few of them visible: the
// cost should follow what is visible, not what exists. Closing a window of
// many rows: the cost should follow the rows, not their square. Prints the
// ratios with their bounds at the end, and ends with status 1 when one is
// over its bound.

#include <View.h>
#include <Window.h>

#include "BenchFolder.h"
#include "BenchScreen.h"
#include "testing/Harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const float kRowHeight = 17;

class RowView : public BView {
public:
	RowView(BRect frame) :
		BView(frame, "row", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(make_color(255, 255, 255));
	}

	void Draw(BRect update) override
	{
		SetHighColor(make_color(230, 230, 250));
		FillRect(BRect(1, 1, 16, 16));
		SetHighColor(make_color(0, 0, 0));
		DrawString("a row of the list", BPoint(20, 12));
	}
};

// Runs its pending update on the caller's thread, as its own thread does
// once its queue is empty.
class BenchWindow : public BWindow {
public:
	BenchWindow(BRect frame) :
		BWindow(frame, "Bench", B_TITLED_WINDOW, 0)
	{
	}

	void DrawPending() { DispatchMessagesDone(); }
};

// A window 10 rows high over a column of rowCount rows, shown.
BenchWindow*
show_rows(int32 rowCount, BView** columnOut = NULL)
{
	BenchWindow* window = new BenchWindow(
		BRect(0, 0, 199, 10 * kRowHeight - 1));
	BView* column = new BView(BRect(0, 0, 199, rowCount * kRowHeight - 1),
		"column", B_FOLLOW_NONE, B_WILL_DRAW);
	for (int32 i = 0; i < rowCount; i++)
		column->AddChild(new RowView(
			BRect(0, i * kRowHeight, 199, (i + 1) * kRowHeight - 1)));
	window->AddChild(column);
	window->Show();
	BTesting::WaitForIdle();
	if (columnOut != NULL)
		*columnOut = column;
	return window;
}

// The drawing itself, as the window's thread runs it once its queue is
// empty: the window is locked and its pending update run here, so that no
// hand-off between threads is timed.
void
redraw(benchmark::State& state)
{
	if (!start_headless_screen(state))
		return;
	BView* column;
	BenchWindow* window = show_rows((int32)state.range(0), &column);
	for (auto _ : state) {
		window->Lock();
		column->Invalidate();
		window->DrawPending();
		window->Unlock();
	}
	if (!BTesting::WaitForIdle())
		state.SkipWithError("the window did not settle");
	state.counters["rows"] = state.range(0);
	state.counters["visible"] = 10;
	window->Lock();
	window->Quit();
	BTesting::WaitForIdle();
}

// From the quit to the window gone with all its views.
void
close(benchmark::State& state)
{
	if (!start_headless_screen(state))
		return;
	for (auto _ : state) {
		state.PauseTiming();
		BWindow* window = show_rows((int32)state.range(0));
		window->Lock();
		state.ResumeTiming();
		window->Quit();
	}
	state.counters["rows"] = state.range(0);
}

} // namespace

BENCHMARK(redraw)->Arg(10)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(close)
	->Arg(1000)
	->Arg(10000)
	->Arg(100000)
	->Unit(benchmark::kMillisecond)
	->Iterations(5);

int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	reporter.PrintRatio("redraw, 10000 rows showing 10 / 10 rows",
		"redraw/10000", "redraw/10", 1.2);
	reporter.PrintRatio("close, 10000 rows / 1000 rows",
		"close/10000/iterations:5", "close/1000/iterations:5", 12);
	reporter.PrintRatio("close, 100000 rows / 10000 rows",
		"close/100000/iterations:5", "close/10000/iterations:5", 12);
	benchmark::Shutdown();
	return reporter.ExitStatus();
}
