// Building a folder view for folders of 1,000 and 10,000 entries, and
// handling 1,000 creations in a view of 10,000 rows, each beside a plain
// read of the folder (readdir, lstat and two attribute reads per entry);
// the same burst of creations made on disk under a view in a window, with
// the longest time the window went without a paint and the longest wait of
// a message posted to it every 10 ms; the memory a row takes. Prints each
// figure with its bound at the end.
//
// The view's trace lines go to /dev/null while it works: they are part of
// its cost, but not of the report.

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

#include "testing/Harness.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <atomic>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const int kCreations = 1000;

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

	std::string Folder(int entries) const
	{
		return fRoot / "folder-" + std::to_string(entries);
	}
	std::string Arrivals() const { return fRoot / "arrivals"; }
	std::string Burst() const { return fRoot / "burst"; }

private:
	BenchRoot fRoot;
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
		ReplicantView view(BRect(0, 0, 200, 200), folder.c_str());
		benchmark::DoNotOptimize(view.CountChildren());
	}
	state.counters["entries"] = state.range(0);
}

// 1,000 creation reports handled one by one by a view of 10,000 rows, as
// its window's thread handles them: each adds a row and lays the view out
// again from scratch. The view is in no window, so no other thread can
// touch it.
void
ApplyCreations(benchmark::State& state)
{
	std::string folder = sFixture->Folder(10000);
	node_ref arrivals;
	BNode(sFixture->Arrivals().c_str()).GetNodeRef(&arrivals);
	std::vector<std::string> names;
	DIR* dir = opendir(sFixture->Arrivals().c_str());
	while (dirent* entry = readdir(dir)) {
		if (entry->d_name[0] != '.')
			names.push_back(entry->d_name);
	}
	closedir(dir);

	QuietStdout quiet;
	for (auto _ : state) {
		state.PauseTiming();
		std::unique_ptr<ReplicantView> view(
			new ReplicantView(BRect(0, 0, 200, 200), folder.c_str()));
		std::vector<BMessage> reports;
		for (const std::string& name : names) {
			BMessage report(B_NODE_MONITOR);
			report.AddInt32("opcode", B_ENTRY_CREATED);
			report.AddInt32("device", arrivals.device);
			report.AddInt64("directory", arrivals.node);
			report.AddInt64("node", 0);
			report.AddString("name", name.c_str());
			reports.push_back(report);
		}
		state.ResumeTiming();

		for (BMessage& report : reports)
			view->MessageReceived(&report);

		state.PauseTiming();
		benchmark::DoNotOptimize(view->CountChildren());
		view.reset();
		state.ResumeTiming();
	}
	state.counters["creations"] = (double)names.size();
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

// Creates (or, with remove, removes) the burst's files in folder.
void
burst_files(const std::string& folder, bool remove)
{
	for (int i = 0; i < kCreations; i++) {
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

// 1,000 files created on disk in the folder of a view of 10,000 rows shown
// in a window, while another thread posts a message to the window every
// 10 ms: the longest wait of such a message and the longest time between
// two paints, until the last row is in.
void
Burst(benchmark::State& state)
{
	if (!start_headless_screen(state))
		return;
	std::string folder = sFixture->Burst();
	QuietStdout quiet;
	for (auto _ : state) {
		BWindow* window = new BWindow(BRect(50, 50, 449, 349), "Burst",
			B_TITLED_WINDOW, 0);
		ReplicantView* view = new ReplicantView(BRect(0, 0, 200, 200),
			folder.c_str());
		int32 expected = view->CountChildren() + kCreations;
		ProbeView* probe = new ProbeView(view, expected);
		window->AddChild(view);
		window->AddChild(probe);
		window->Show();
		if (!BTesting::WaitForIdle()) {
			state.SkipWithError("the window did not settle");
			break;
		}

		bool done;
		{
			Prober prober{BMessenger(probe)};
			probe->Start();
			burst_files(folder, false);
			// The last row comes in before a minute is over, or the case
			// fails.
			done = probe->WaitUntilDone(50000000);
		}
		if (done)
			probe->Report(state);
		else
			state.SkipWithError("the rows did not all come in");
		window->Lock();
		window->Quit();
		BTesting::WaitForIdle();
		burst_files(folder, true);
	}
}

// The heap a view of 10,000 rows takes, per row.
void
MemoryPerRow(benchmark::State& state)
{
	std::string folder = sFixture->Folder(10000);
	QuietStdout quiet;
	for (auto _ : state) {
		size_t before = mallinfo2().uordblks;
		std::unique_ptr<ReplicantView> view(
			new ReplicantView(BRect(0, 0, 200, 200), folder.c_str()));
		size_t after = mallinfo2().uordblks;
		state.counters["bytes_per_row"] = (double)(after - before)
			/ (view->CountChildren() - 1);
	}
}

BENCHMARK(PlainRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyCreations)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(Burst)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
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
				"BuildView/10000", "PlainRead/10000", 6);
			reporter.PrintRatio(
				"1000 creations in 10000 rows / plain read of 10000 entries",
				"ApplyCreations/iterations:1", "PlainRead/10000", 110);
			reporter.PrintCounter("burst: longest time without a paint",
				"Burst/iterations:1/manual_time", "longest_without_paint_ms",
				"ms", 50);
			reporter
				.PrintCounter("burst: longest wait of a message every 10 ms",
					"Burst/iterations:1/manual_time", "longest_wait_ms", "ms",
					100);
			reporter.PrintCounter("memory per row", "MemoryPerRow/iterations:1",
				"bytes_per_row", "bytes", 2048);
		});
}
