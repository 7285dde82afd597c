// What a change to a shelf with a file costs its window's thread: now the
// replicants are archived there and the file is written on the shelf's own
// thread; a synchronous Save (archive, flatten, write, fsync) is what every
// change cost the window before.

#include <Shelf.h>
#include <View.h>
#include <Window.h>

#include "BenchScreen.h"
#include "TempFolder.h"
#include "testing/Harness.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

struct ShelfFixture {
	TempFolder folder{"/tmp"};
	BWindow* window = NULL;
	BView* container = NULL;
	BShelf* shelf = NULL;
	BMessage archive;

	bool Make(int32 replicants)
	{
		entry_ref ref;
		if (!folder.IsValid()
			|| get_ref_for_path((folder / "shelf").c_str(), &ref) != B_OK)
			return false;
		window = new BWindow(BRect(0, 0, 399, 299), "Bench", B_TITLED_WINDOW,
			0);
		container = new BView(window->Bounds(), "container", B_FOLLOW_ALL, 0);
		window->AddChild(container);
		window->Show();
		// A replicant of about 1 KiB, as a folder view's archive is.
		BView view(BRect(0, 0, 49, 19), "replicant", B_FOLLOW_NONE, 0);
		view.Archive(&archive, true);
		archive.AddString("payload", std::string(1000, 'x').c_str());
		window->Lock();
		shelf = new BShelf(&ref, container);
		for (int32 i = 0; i < replicants; i++)
			shelf->AddReplicant(&archive, BPoint(i % 300, i % 200));
		window->Unlock();
		return true;
	}

	// The screen and a shelf of as many replicants as the state's range;
	// false, with the case skipped, when either is missing.
	bool Start(benchmark::State& state)
	{
		if (!start_headless_screen(state))
			return false;
		if (!Make((int32)state.range(0))) {
			state.SkipWithError("no shelf");
			return false;
		}
		return true;
	}

	~ShelfFixture()
	{
		if (window != NULL && window->Lock()) {
			delete shelf;
			window->Quit();
		}
	}
};

// A replicant added and removed: two changes, as the window's thread pays.
void
change(benchmark::State& state)
{
	ShelfFixture fixture;
	if (!fixture.Start(state))
		return;
	for (auto _ : state) {
		fixture.window->Lock();
		fixture.shelf->AddReplicant(&fixture.archive, BPoint(10, 10));
		fixture.shelf->DeleteReplicant(fixture.shelf->CountReplicants() - 1);
		fixture.window->Unlock();
	}
	state.SetItemsProcessed(state.iterations() * 2);
}

// The whole save on the calling thread.
void
synchronous_save(benchmark::State& state)
{
	ShelfFixture fixture;
	if (!fixture.Start(state))
		return;
	for (auto _ : state) {
		fixture.window->Lock();
		fixture.shelf->Save();
		fixture.window->Unlock();
	}
	state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(change)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(synchronous_save)
	->Arg(10)
	->Arg(100)
	->Arg(1000)
	->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
