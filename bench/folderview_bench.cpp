// Building a folder view for folders of 1,000 and 10,000 entries, and
// handling 1,000 creations in a view of 10,000 rows, each beside a plain
// read of the folder (readdir, lstat and two attribute reads per entry).
// Prints the ratios at the end.
//
// The view's trace lines go to /dev/null while it works: they are part of
// its cost, but not of the report.

#include "BenchFolder.h"
#include "ReplicantView.h"

#include <AppDefs.h>
#include <Message.h>
#include <Node.h>
#include <NodeMonitor.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

const int kCreations = 1000;

class Fixture {
public:
	Fixture()
		:
		fRoot(make_bench_root("tuckbox-fvbench"))
	{
		setenv("XDG_DATA_HOME", (fRoot + "/home").c_str(), 1);
		fill_bench_folder(Folder(1000), 1000, "entry-");
		fill_bench_folder(Folder(10000), 10000, "entry-");
		// The entries the creation reports name; they stand in a folder of
		// their own so that no first reading lists them.
		fill_bench_folder(Arrivals(), kCreations, "new-");
	}

	~Fixture()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	std::string Folder(int entries) const
	{
		return fRoot + "/folder-" + std::to_string(entries);
	}
	std::string Arrivals() const { return fRoot + "/arrivals"; }

private:
	std::string fRoot;
};

Fixture* sFixture;

// Standard output to /dev/null for the scope.
class QuietStdout {
public:
	QuietStdout()
	{
		fflush(stdout);
		fSaved = dup(STDOUT_FILENO);
		int null = open("/dev/null", O_WRONLY);
		dup2(null, STDOUT_FILENO);
		close(null);
	}
	~QuietStdout()
	{
		fflush(stdout);
		dup2(fSaved, STDOUT_FILENO);
		close(fSaved);
	}

private:
	int fSaved;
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

BENCHMARK(PlainRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildView)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(ApplyCreations)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	Fixture fixture;
	sFixture = &fixture;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	printf("build view / plain read, 1000 entries: %.1f\n",
		reporter.Ratio("BuildView/1000", "PlainRead/1000"));
	printf("build view / plain read, 10000 entries: %.1f\n",
		reporter.Ratio("BuildView/10000", "PlainRead/10000"));
	printf("1000 creations in 10000 rows / plain read of 10000 entries: %.1f\n",
		reporter.Ratio("ApplyCreations/iterations:1", "PlainRead/10000"));
	benchmark::Shutdown();
	return 0;
}
