// Reading a folder the way the folder view's rows do (type and mini icon of
// every entry), beside a plain read of the same folder (readdir, lstat and
// two attribute reads per entry). Prints the ratio of the two at the end.

#include <Bitmap.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const int kEntries = 10000;

class Fixture {
public:
	Fixture()
	{
		char pattern[] = "/var/tmp/tuckbox-bench-XXXXXX";
		if (mkdtemp(pattern) == NULL) {
			perror("mkdtemp");
			exit(1);
		}
		fRoot = pattern;
		fFolder = fRoot + "/folder";
		mkdir(fFolder.c_str(), 0755);
		// The type database's own store goes to a folder of the benchmark's.
		setenv("XDG_DATA_HOME", (fRoot + "/home").c_str(), 1);

		const char* extensions[] = {".txt", ".png", ".c", ".html", "", ".pdf",
			".jpg", ".mp3"};
		for (int i = 0; i < kEntries; i++) {
			std::string name = fFolder + "/entry-" + std::to_string(i)
				+ extensions[i % 8];
			if (i % 50 == 0) {
				mkdir(name.c_str(), 0755);
				continue;
			}
			std::ofstream(name) << "content of entry " << i << "\n";
			if (i % 10 == 0) {
				const char type[] = "text/plain";
				setxattr(name.c_str(), "user.BEOS:TYPE", type, sizeof(type), 0);
			}
		}
	}

	~Fixture()
	{
		std::error_code ignored;
		std::filesystem::remove_all(fRoot, ignored);
	}

	const std::string& Folder() const { return fFolder; }

private:
	std::string fRoot;
	std::string fFolder;
};

Fixture* sFixture;

void
PlainRead(benchmark::State& state)
{
	const std::string& folder = sFixture->Folder();
	for (auto _ : state) {
		DIR* dir = opendir(folder.c_str());
		int count = 0;
		while (dirent* entry = readdir(dir)) {
			if (entry->d_name[0] == '.')
				continue;
			std::string path = folder + "/" + entry->d_name;
			struct stat st;
			lstat(path.c_str(), &st);
			char buffer[256];
			benchmark::DoNotOptimize(getxattr(path.c_str(), "user.BEOS:TYPE",
				buffer, sizeof(buffer)));
			benchmark::DoNotOptimize(getxattr(path.c_str(), "user.BEOS:M:STD_ICON",
				buffer, sizeof(buffer)));
			count++;
		}
		closedir(dir);
		benchmark::DoNotOptimize(count);
	}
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

// Keeps the time per iteration of every run, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.iterations > 0)
				fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
		}
		ConsoleReporter::ReportRuns(runs);
	}

	std::map<std::string, double> fTimes;
};

} // namespace


int
main(int argc, char** argv)
{
	benchmark::Initialize(&argc, argv);
	Fixture fixture;
	sFixture = &fixture;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	auto plain = reporter.fTimes.find("PlainRead");
	auto typed = reporter.fTimes.find("TypedRead");
	if (plain != reporter.fTimes.end() && typed != reporter.fTimes.end()
		&& plain->second > 0) {
		printf("typed read / plain read of %d entries: %.2f\n", kEntries,
			typed->second / plain->second);
	}
	benchmark::Shutdown();
	return 0;
}
