// Building a folder view for folders of 1,000 and 10,000 entries, and
// handling 1,000 creations in a view of 10,000 rows, each beside a plain
// read of the folder (readdir, lstat and two attribute reads per entry);
// one creation into views of 10,000 and 100,000 rows beside the floor of
// the layout at that size (the names read, one sort, the positions set);
// bursts of creations made on disk under a view in a window, with the
// longest time the window went without a paint and the longest wait of a
// message posted to it every 10 ms; 20,000 files made in the empty folder
// of a shown view, with that message's longest wait and the time until the
// last row is in beside the floor of the layout summed over the sizes the
// view passes through; closing a window of 10,000 and of 100,000 rows; the
// memory a row takes. Prints each figure with its bound at the end and ends
// with status 1 when one is over its bound.
//
// The view's trace lines go to /dev/null while it works: they are part of
// its cost, but not of the report. A view handles each report, and is
// built, within one message's check scope, as on its window's thread.

#include "AppTestSupport.h"
#include "BenchFolder.h"
#include "BenchScreen.h"
#include "ReplicantView.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeMonitor.h>
#include <Window.h>

#include "interface/ViewPool.h"
#include "support/CheckScope.h"
#include "testing/Harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <atomic>
#include <filesystem>
#include <algorithm>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const int kCreations = 1000;
// The burst into a view of 100,000 rows.
const int kLargeBurst = 200;
// The files made in an empty folder under a shown view.
const int kFill = 20000;

class Fixture {
public:
	Fixture()
	{
		setenv("XDG_DATA_HOME", (fRoot / "home").c_str(), 1);
		fill_bench_folder(Folder(1000), 1000, "entry-");
		fill_bench_folder(Folder(10000), 10000, "entry-");
		// The burst adds to its folder, so it has one of its own.
		fill_bench_folder(Burst(), 10000, "entry-");
		// The entries the creation reports name; they stand in a folder of
		// their own so that no first reading lists them.
		fill_bench_folder(Arrivals(), kCreations, "new-");
	}

	// The folder of 100,000 entries is made when a case first asks for it,
	// so that the cases of the smaller ones need not wait for it. Its burst
	// adds files and removes them again afterwards.
	std::string Folder(int entries)
	{
		std::string folder = fRoot / "folder-" + std::to_string(entries);
		if (entries == 100000 && !fLargeMade) {
			fill_bench_folder(folder, entries, "entry-");
			fLargeMade = true;
		}
		return folder;
	}
	std::string Arrivals() const { return fRoot / "arrivals"; }

	// The entries of the arrivals folder and their nodes, in the order the
	// folder lists them.
	std::vector<std::pair<std::string, ino_t>> ArrivalNodes() const
	{
		std::vector<std::pair<std::string, ino_t>> nodes;
		DIR* dir = opendir(Arrivals().c_str());
		while (dirent* entry = readdir(dir)) {
			if (entry->d_name[0] != '.')
				nodes.emplace_back(entry->d_name, entry->d_ino);
		}
		closedir(dir);
		return nodes;
	}
	std::string Burst() const { return fRoot / "burst"; }
	std::string Empty() const { return fRoot / "empty"; }

private:
	BenchRoot fRoot;
	bool fLargeMade = false;
};

Fixture* sFixture;

// Standard output to /dev/null for the scope.
class QuietStdout : public apptest::StdoutCapture {
public:
	QuietStdout() :
		StdoutCapture("/dev/null")
	{
	}
};

void
PlainRead(benchmark::State& state)
{
	std::string folder = sFixture->Folder(state.range(0));
	for (auto _ : state)
		benchmark::DoNotOptimize(plain_read(folder));
	state.counters["entries"] = state.range(0);
}

void
BuildView(benchmark::State& state)
{
	std::string folder = sFixture->Folder(state.range(0));
	QuietStdout quiet;
	for (auto _ : state) {
		// Built as a window's handler builds it (the creator window's, for
		// a folder dropped there): within one message.
		BPrivate::CheckScope message;
		ReplicantView view(BRect(0, 0, 200, 200), folder.c_str());
		benchmark::DoNotOptimize(view.CountChildren());
	}
	state.counters["entries"] = state.range(0);
}

// A creation report of an entry of the arrivals folder, as the node
// monitor sends it.
BMessage
creation_report(const node_ref& arrivals, const std::string& name, ino_t node)
{
	BMessage report(B_NODE_MONITOR);
	report.AddInt32("opcode", B_ENTRY_CREATED);
	report.AddInt32("device", arrivals.device);
	report.AddInt64("directory", arrivals.node);
	report.AddInt64("node", node);
	report.AddString("name", name.c_str());
	return report;
}

node_ref
arrivals_node()
{
	node_ref arrivals;
	BNode(sFixture->Arrivals().c_str()).GetNodeRef(&arrivals);
	return arrivals;
}

// 1,000 creation reports handled one by one by a view of 10,000 rows, as
// its window's thread handles them: each adds a row and lays the view out
// again from scratch. The view is in no window, so no other thread can
// touch it. Fails unless every report added its row.
void
ApplyCreations(benchmark::State& state)
{
	std::string folder = sFixture->Folder(10000);
	node_ref arrivals = arrivals_node();
	std::vector<std::pair<std::string, ino_t>> nodes = sFixture->ArrivalNodes();

	QuietStdout quiet;
	for (auto _ : state) {
		state.PauseTiming();
		std::unique_ptr<ReplicantView> view(
			new ReplicantView(BRect(0, 0, 200, 200), folder.c_str()));
		int32 expected = view->CountChildren() + (int32)nodes.size();
		std::vector<BMessage> reports;
		for (const auto& [name, node] : nodes)
			reports.push_back(creation_report(arrivals, name, node));
		state.ResumeTiming();

		for (BMessage& report : reports) {
			BPrivate::CheckScope message;
			view->MessageReceived(&report);
		}

		state.PauseTiming();
		if (view->CountChildren() != expected) {
			state.SkipWithError("not every report added its row");
			break;
		}
		view.reset();
		state.ResumeTiming();
	}
	state.counters["creations"] = (double)nodes.size();
}

// One creation report at a time handled by a view of range(0) rows; each
// iteration adds one row. Fails unless every report added its row.
void
OneCreation(benchmark::State& state)
{
	std::string folder = sFixture->Folder(state.range(0));
	node_ref arrivals = arrivals_node();
	std::vector<std::pair<std::string, ino_t>> nodes = sFixture->ArrivalNodes();

	QuietStdout quiet;
	std::unique_ptr<ReplicantView> view(
		new ReplicantView(BRect(0, 0, 200, 200), folder.c_str()));
	int32 expected = view->CountChildren();
	size_t next = 0;
	for (auto _ : state) {
		state.PauseTiming();
		if (next == nodes.size()) {
			state.SkipWithError("more iterations than arrivals");
			break;
		}
		BMessage report = creation_report(arrivals, nodes[next].first,
			nodes[next].second);
		next++;
		expected++;
		state.ResumeTiming();

		BPrivate::CheckScope message;
		view->MessageReceived(&report);
	}
	if (view->CountChildren() != expected)
		state.SkipWithError("not every report added its row");
	state.counters["rows"] = state.range(0);
}

// A row as the floor of the layout keeps it.
struct FloorRow {
	std::string name;
	float top = 0;
};

// The floor of one creation into rows by the layout's own steps, with
// nothing else to pay for: every row's name read (copied, in the order the
// folder lists them, as the view holds its rows), one sort by name, every
// row's position set.
void
layout_floor(std::vector<FloorRow>& rows)
{
	std::vector<std::pair<std::string, FloorRow*>> order;
	order.reserve(rows.size());
	for (FloorRow& row : rows)
		order.emplace_back(row.name, &row);
	std::sort(order.begin(), order.end());
	float top = 16;
	for (auto& record : order) {
		record.second->top = top;
		top += 19;
	}
	benchmark::DoNotOptimize(rows.data());
}

// The floor of one creation into range(0) rows.
void
CreationFloor(benchmark::State& state)
{
	std::vector<FloorRow> rows;
	DIR* dir = opendir(sFixture->Folder(state.range(0)).c_str());
	while (dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			rows.push_back(FloorRow{entry->d_name});
	}
	closedir(dir);

	for (auto _ : state)
		layout_floor(rows);
	state.counters["rows"] = state.range(0);
}

// The floor summed over the sizes a view passes through as count entries
// named as burst_files names them come in one by one, in microseconds:
// measured every 1,000 rows (the fastest of three) and summed between.
double
summed_floor(int count)
{
	const int step = 1000;
	double sum = 0;
	double previous = 0;
	std::vector<FloorRow> rows;
	for (int size = step; size <= count; size += step) {
		while ((int)rows.size() < size)
			rows.push_back(FloorRow{"burst-" + std::to_string(rows.size())});
		double fastest = 0;
		for (int run = 0; run < 3; run++) {
			bigtime_t start = system_time();
			layout_floor(rows);
			double took = (double)(system_time() - start);
			fastest = run == 0 ? took : std::min(fastest, took);
		}
		sum += (previous + fastest) / 2 * step;
		previous = fastest;
	}
	return sum;
}

// Stands in the window beside the folder view: handles the messages posted
// every 10 ms, noting how long each waited, and notes when the window
// paints (it asks for a paint with every message).
class ProbeView : public BView {
public:
	ProbeView(BView* watched, int32 expectedChildren) :
		BView(BRect(0, 0, 9, 9), "probe", B_FOLLOW_NONE, B_WILL_DRAW),
		fWatched(watched),
		fExpected(expectedChildren)
	{
	}

	void Start()
	{
		std::lock_guard<std::mutex> locker(fLock);
		fStart = system_time();
		fLastPaint = fStart;
		fMeasuring = true;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'prob') {
			BView::MessageReceived(message);
			return;
		}
		bigtime_t now = system_time();
		std::lock_guard<std::mutex> locker(fLock);
		if (fMeasuring) {
			fLongestWait = std::max(fLongestWait,
				now - message->GetInt64("when", now));
		}
		if (fMeasuring && fWatched->CountChildren() >= fExpected) {
			// A window that never painted went unpainted all along.
			fLongestGap = std::max(fLongestGap, now - fLastPaint);
			fMeasuring = false;
			fEnd = now;
			fDone = true;
		}
		Invalidate();
	}

	void Draw(BRect update) override
	{
		bigtime_t now = system_time();
		std::lock_guard<std::mutex> locker(fLock);
		if (!fMeasuring)
			return;
		fLongestGap = std::max(fLongestGap, now - fLastPaint);
		fLastPaint = now;
	}

	// Whether the last row came in before timeout passed.
	bool WaitUntilDone(bigtime_t timeout)
	{
		bigtime_t deadline = system_time() + timeout;
		for (;;) {
			{
				std::lock_guard<std::mutex> locker(fLock);
				if (fDone)
					return true;
			}
			if (system_time() >= deadline)
				return false;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
		}
	}

	// The measured run's time and its longest wait and gap.
	void Report(benchmark::State& state)
	{
		std::lock_guard<std::mutex> locker(fLock);
		state.SetIterationTime((fEnd - fStart) / 1e6);
		state.counters["longest_wait_ms"] = fLongestWait / 1000.0;
		state.counters["longest_without_paint_ms"] = fLongestGap / 1000.0;
	}

	std::mutex fLock;
	bool fMeasuring = false;
	bool fDone = false;
	bigtime_t fStart = 0;
	bigtime_t fEnd = 0;
	bigtime_t fLastPaint = 0;
	bigtime_t fLongestWait = 0;
	bigtime_t fLongestGap = 0;

private:
	BView* fWatched;
	int32 fExpected;
};

// Posts a message stamped with its sending time to target every 10 ms
// while it lives.
class Prober {
public:
	explicit Prober(BMessenger target) :
		fTarget(target),
		fThread([this] { _Run(); })
	{
	}

	~Prober()
	{
		fStop = true;
		fThread.join();
	}

private:
	void _Run()
	{
		while (!fStop) {
			BMessage message('prob');
			message.AddInt64("when", system_time());
			fTarget.SendMessage(&message);
			std::this_thread::sleep_for(std::chrono::milliseconds(10));
		}
	}

	BMessenger fTarget;
	std::atomic<bool> fStop{false};
	std::thread fThread;
};

// Creates (or, with remove, removes) count burst files in folder.
void
burst_files(const std::string& folder, int count, bool remove)
{
	for (int i = 0; i < count; i++) {
		std::string name = folder + "/burst-" + std::to_string(i);
		if (remove) {
			unlink(name.c_str());
			continue;
		}
		int fd = open(name.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		if (fd >= 0)
			close(fd);
	}
}

// Makes count files in folder, shown by a view in a window, while another
// thread posts a message to the window every 10 ms, and notes the longest
// wait of such a message and the longest time between two paints until
// the last row is in (within timeout, or the case fails); the files go
// again afterwards. The time from the first file to the last row, in
// microseconds; -1 when the case failed.
bigtime_t
burst_into_shown_view(benchmark::State& state, const std::string& folder,
	int count, bigtime_t timeout)
{
	BWindow* window = new BWindow(BRect(50, 50, 449, 349), "Burst",
		B_TITLED_WINDOW, 0);
	ReplicantView* view = new ReplicantView(BRect(0, 0, 200, 200),
		folder.c_str());
	int32 expected = view->CountChildren() + count;
	ProbeView* probe = new ProbeView(view, expected);
	window->AddChild(view);
	window->AddChild(probe);
	window->Show();
	if (!BTesting::WaitForIdle()) {
		state.SkipWithError("the window did not settle");
		return -1;
	}

	bool done;
	{
		Prober prober{BMessenger(probe)};
		probe->Start();
		burst_files(folder, count, false);
		done = probe->WaitUntilDone(timeout);
	}
	bigtime_t took = -1;
	if (done) {
		probe->Report(state);
		took = probe->fEnd - probe->fStart;
	} else
		state.SkipWithError("the rows did not all come in");
	window->Lock();
	window->Quit();
	BTesting::WaitForIdle();
	burst_files(folder, count, true);
	return took;
}

// Files created on disk in the folder of a view shown in a window (1,000
// into 10,000 rows, or 200 into 100,000), while another thread posts a
// message to the window every 10 ms: the longest wait of such a message and
// the longest time between two paints, until the last row is in (before a
// minute is over, or the case fails).
void
Burst(benchmark::State& state)
{
	if (!start_headless_screen(state))
		return;
	bool large = state.range(0) == 100000;
	std::string folder = large ? sFixture->Folder(100000) : sFixture->Burst();
	int creations = large ? kLargeBurst : kCreations;
	QuietStdout quiet;
	for (auto _ : state) {
		if (burst_into_shown_view(state, folder, creations, 50000000) < 0)
			break;
	}
}

// 20,000 files created on disk in the empty folder of a view shown in a
// window, while another thread posts a message to the window every 10 ms:
// the longest wait of such a message and the time until the last row is
// in, beside the floor of the layout summed over the sizes the view passes
// through.
void
FillEmptyFolder(benchmark::State& state)
{
	if (!start_headless_screen(state))
		return;
	std::string folder = sFixture->Empty();
	mkdir(folder.c_str(), 0755);
	QuietStdout quiet;
	for (auto _ : state) {
		bigtime_t all = burst_into_shown_view(state, folder, kFill, 300000000);
		if (all < 0)
			break;
		double floor = summed_floor(kFill);
		state.counters["all_rows_ms"] = all / 1000.0;
		state.counters["floor_sum_ms"] = floor / 1000;
		state.counters["over_floor"] = all / floor;
	}
}

// From the quit of a shown window holding a folder view of range(0) rows to
// the window gone with all its views.
void
CloseWindow(benchmark::State& state)
{
	if (!start_headless_screen(state))
		return;
	std::string folder = sFixture->Folder(state.range(0));
	QuietStdout quiet;
	for (auto _ : state) {
		state.PauseTiming();
		BWindow* window = new BWindow(BRect(50, 50, 449, 349), "Close",
			B_TITLED_WINDOW, 0);
		window->AddChild(
			new ReplicantView(BRect(0, 0, 200, 200), folder.c_str()));
		window->Show();
		if (!BTesting::WaitForIdle()) {
			state.SkipWithError("the window did not settle");
			break;
		}
		window->Lock();
		state.ResumeTiming();
		window->Quit();
	}
	state.counters["rows"] = state.range(0);
}

// The heap in use, with what the views' pool has handed out in place of
// the slabs it took from the heap: blocks freed into the pool by earlier
// cases and taken again count too.
size_t
heap_in_use()
{
	size_t inUse;
	size_t slabs;
	BPrivate::ViewPool::GetUsage(&inUse, &slabs);
	return mallinfo2().uordblks - slabs + inUse;
}

// The heap a view of 10,000 rows takes, per row.
void
MemoryPerRow(benchmark::State& state)
{
	std::string folder = sFixture->Folder(10000);
	QuietStdout quiet;
	for (auto _ : state) {
		size_t before = heap_in_use();
		std::unique_ptr<ReplicantView> view(
			new ReplicantView(BRect(0, 0, 200, 200), folder.c_str()));
		size_t after = heap_in_use();
		state.counters["bytes_per_row"] = (double)(after - before)
			/ (view->CountChildren() - 1);
	}
}

BENCHMARK(PlainRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyCreations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(OneCreation)
	->Arg(10000)
	->Iterations(200)
	->Unit(benchmark::kMillisecond);
BENCHMARK(OneCreation)
	->Arg(100000)
	->Iterations(20)
	->Unit(benchmark::kMillisecond);
BENCHMARK(CreationFloor)
	->Arg(10000)
	->Arg(100000)
	->Unit(benchmark::kMillisecond);
BENCHMARK(Burst)
	->Arg(10000)
	->Arg(100000)
	->Unit(benchmark::kMillisecond)
	->Iterations(1)
	->UseManualTime();
BENCHMARK(FillEmptyFolder)
	->Unit(benchmark::kMillisecond)
	->Iterations(1)
	->UseManualTime();
BENCHMARK(CloseWindow)
	->Arg(10000)
	->Arg(100000)
	->Unit(benchmark::kMillisecond)
	->Iterations(3);
BENCHMARK(MemoryPerRow)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace


int
main(int argc, char** argv)
{
	return run_folder_benchmarks(argc, argv, &sFixture,
		[](RatioReporter& reporter) {
			reporter.PrintRatio("build view / plain read, 1000 entries",
				"BuildView/1000", "PlainRead/1000", 6);
			reporter.PrintRatio("build view / plain read, 10000 entries",
				"BuildView/10000", "PlainRead/10000", 3.5);
			reporter.PrintRatio(
				"1000 creations in 10000 rows / plain read of 10000 entries",
				"ApplyCreations/iterations:1", "PlainRead/10000", 110);
			reporter.PrintRatio("one creation into 10000 rows / its floor",
				"OneCreation/10000/iterations:200", "CreationFloor/10000", 1.5);
			reporter.PrintRatio("one creation into 100000 rows / its floor",
				"OneCreation/100000/iterations:20", "CreationFloor/100000",
				1.5);
			for (const char* rows : {"10000", "100000"}) {
				std::string run = std::string("Burst/") + rows
					+ "/iterations:1/manual_time";
				std::string paint = std::string("burst into ") + rows
					+ " rows: longest time without a paint";
				std::string wait = std::string("burst into ") + rows
					+ " rows: longest wait of a message every 10 ms";
				reporter.PrintCounter(paint.c_str(), run.c_str(),
					"longest_without_paint_ms", "ms", 50);
				reporter.PrintCounter(wait.c_str(), run.c_str(),
					"longest_wait_ms", "ms", 100);
			}
			const char* fill = "FillEmptyFolder/iterations:1/manual_time";
			reporter.PrintCounter(
				"20000 files into an empty folder: longest wait of a message "
				"every 10 ms",
				fill, "longest_wait_ms", "ms", 100);
			reporter
				.PrintCounter("20000 files into an empty folder: all rows in",
					fill, "all_rows_ms", "ms", 0);
			reporter.PrintCounter(
				"20000 files into an empty folder: the floor summed over the "
				"sizes",
				fill, "floor_sum_ms", "ms", 0);
			reporter.PrintCounter(
				"20000 files into an empty folder: all rows in / the summed "
				"floor",
				fill, "over_floor", "x", 1.5);
			reporter.PrintRatio("close a window of 100000 rows / 10000 rows",
				"CloseWindow/100000/iterations:3",
				"CloseWindow/10000/iterations:3", 12);
			reporter.PrintCounter("memory per row", "MemoryPerRow/iterations:1",
				"bytes_per_row", "bytes", 2048);
		});
}
