// Listing a folder the way the folder view's first reading does (every ref,
// an entry and its full path), beside the refs alone and a plain readdir
// with lstat of the same folder.

#include "BenchFolder.h"

#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const int kEntries = 10000;

class Folder {
public:
	Folder()
	{
		for (int i = 0; i < kEntries; i++) {
			std::string name = fRoot / "entry-" + std::to_string(i);
			int fd = open(name.c_str(), O_CREAT | O_WRONLY, 0644);
			if (fd >= 0)
				close(fd);
		}
	}

	const std::string& Path() const { return fRoot.Path(); }

private:
	BenchRoot fRoot;
};

const Folder&
folder()
{
	static Folder folder;
	return folder;
}

// Lists the folder as refs in every iteration, adding up what measure
// gives for each ref.
template <typename Measure>
void
list_refs(benchmark::State& state, Measure measure)
{
	for (auto _ : state) {
		BDirectory directory(folder().Path().c_str());
		entry_ref ref;
		size_t total = 0;
		while (directory.GetNextRef(&ref) == B_OK)
			total += measure(ref);
		benchmark::DoNotOptimize(total);
	}
	state.SetItemsProcessed(state.iterations() * kEntries);
}

void
BM_Refs(benchmark::State& state)
{
	list_refs(state, [](const entry_ref&) { return 1; });
}
BENCHMARK(BM_Refs)->Unit(benchmark::kMillisecond);

void
BM_RefsWithPaths(benchmark::State& state)
{
	list_refs(state, [](const entry_ref& ref) {
		BEntry entry(&ref, false);
		BPath path;
		entry.GetPath(&path);
		return path.Path() != NULL ? strlen(path.Path()) : 0;
	});
}
BENCHMARK(BM_RefsWithPaths)->Unit(benchmark::kMillisecond);

void
BM_PlainReaddir(benchmark::State& state)
{
	for (auto _ : state) {
		DIR* stream = opendir(folder().Path().c_str());
		size_t length = 0;
		while (struct dirent* dirent = readdir(stream)) {
			std::string path = folder().Path() + "/" + dirent->d_name;
			struct stat st;
			lstat(path.c_str(), &st);
			length += path.size();
		}
		closedir(stream);
		benchmark::DoNotOptimize(length);
	}
	state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainReaddir)->Unit(benchmark::kMillisecond);

} // namespace

int
main(int argc, char** argv)
{
	// The folder is made before anything is timed.
	folder();
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
