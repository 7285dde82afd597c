// Reading a folder the way the folder view's rows do (type and mini icon of
// every entry), beside a plain read of the same folder (readdir, lstat and
// two attribute reads per entry). Prints the ratio of the two at the end.

#include "BenchFolder.h"

#include <Bitmap.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <string>

namespace {

const int kEntries = 10000;

class Fixture {
public:
	Fixture() :
		fFolder(fRoot / "folder")
	{
		// The type database's own store goes to a folder of the benchmark's.
		setenv("XDG_DATA_HOME", (fRoot / "home").c_str(), 1);
		fill_bench_folder(fFolder, kEntries, "entry-");
	}

	const std::string& Folder() const { return fFolder; }

private:
	BenchRoot fRoot;
	std::string fFolder;
};

Fixture* sFixture;

void
PlainRead(benchmark::State& state)
{
	const std::string& folder = sFixture->Folder();
	for (auto _ : state)
		benchmark::DoNotOptimize(plain_read(folder));
	state.counters["entries"] = kEntries;
}

void
TypedRead(benchmark::State& state)
{
	const std::string& folder = sFixture->Folder();
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	for (auto _ : state) {
		DIR* dir = opendir(folder.c_str());
		int withIcon = 0;
		while (dirent* entry = readdir(dir)) {
			if (entry->d_name[0] == '.')
				continue;
			std::string path = folder + "/" + entry->d_name;
			BNode node(path.c_str());
			BNodeInfo info(&node);
			char type[B_MIME_TYPE_LENGTH];
			if (info.GetType(type) != B_OK)
				type[0] = '\0';
			if (BMimeType(type).GetIcon(&icon, B_MINI_ICON) == B_OK)
				withIcon++;
		}
		closedir(dir);
		benchmark::DoNotOptimize(withIcon);
	}
	state.counters["entries"] = kEntries;
}

BENCHMARK(PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(TypedRead)->Unit(benchmark::kMillisecond);

} // namespace


int
main(int argc, char** argv)
{
	return run_folder_benchmarks(argc, argv, &sFixture,
		[](RatioReporter& reporter) {
			reporter.PrintRatio("typed read / plain read of 10000 entries",
				"TypedRead", "PlainRead", 0);
		});
}
