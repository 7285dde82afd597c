// Redrawing a window whose view holds many rows, few of them visible: the
// cost should follow what is visible, not what exists.

#include <View.h>
#include <Window.h>

#include "testing/Harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

const float kRowHeight = 17;

class RowView : public BView {
public:
	RowView(BRect frame)
		:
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

// A window 10 rows high over a column of rowCount rows.
void redraw(benchmark::State& state)
{
	static bool started = BTesting::StartHeadlessScreen() == B_OK;
	if (!started) {
		state.SkipWithError("no headless screen");
		return;
	}
	int32 rowCount = (int32)state.range(0);
	BWindow* window = new BWindow(BRect(0, 0, 199, 10 * kRowHeight - 1),
		"Bench", B_TITLED_WINDOW, 0);
	BView* column = new BView(BRect(0, 0, 199, rowCount * kRowHeight - 1),
		"column", B_FOLLOW_NONE, B_WILL_DRAW);
	for (int32 i = 0; i < rowCount; i++)
		column->AddChild(new RowView(BRect(0, i * kRowHeight, 199,
			(i + 1) * kRowHeight - 1)));
	window->AddChild(column);
	window->Show();
	BTesting::WaitForIdle();

	for (auto _ : state) {
		window->Lock();
		column->Invalidate();
		window->Unlock();
		if (!BTesting::WaitForIdle()) {
			state.SkipWithError("the window did not settle");
			break;
		}
	}
	state.counters["rows"] = rowCount;
	state.counters["visible"] = 10;

	window->Lock();
	window->Quit();
	BTesting::WaitForIdle();
}

} // namespace

BENCHMARK(redraw)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
