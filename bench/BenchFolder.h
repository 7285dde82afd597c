#ifndef _BENCH_FOLDER_H
#define _BENCH_FOLDER_H

// What the folder benchmarks share: a temporary folder filled with a mix of
// entries, the plain read they are measured against, and a reporter that
// keeps each run's time for the ratios they print.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "TempFolder.h"

// A new folder under /var/tmp, removed with everything in it at the end;
// the program ends when none can be made.
class BenchRoot : public TempFolder {
public:
	BenchRoot()
	{
		if (!IsValid()) {
			perror("mkdtemp");
			exit(1);
		}
	}
};


// Makes folder with entries named prefix + index + one of eight extensions:
// every 50th is a folder, the others are small files, every 10th with its
// type set by attribute.
inline void
fill_bench_folder(const std::string& folder, int entries, const char* prefix)
{
	mkdir(folder.c_str(), 0755);
	const char* extensions[] = {".txt", ".png", ".c", ".html", "", ".pdf",
		".jpg", ".mp3"};
	for (int i = 0; i < entries; i++) {
		std::string name = folder + "/" + prefix + std::to_string(i)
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


// The read the folder benchmarks are measured against: readdir, lstat and
// two attribute reads per entry. Tells how many entries it read.
inline int
plain_read(const std::string& folder)
{
	DIR* dir = opendir(folder.c_str());
	int count = 0;
	while (dirent* entry = readdir(dir)) {
		if (entry->d_name[0] == '.')
			continue;
		std::string path = folder + "/" + entry->d_name;
		struct stat st;
		lstat(path.c_str(), &st);
		char buffer[256];
		benchmark::DoNotOptimize(
			getxattr(path.c_str(), "user.BEOS:TYPE", buffer, sizeof(buffer)));
		benchmark::DoNotOptimize(getxattr(path.c_str(), "user.BEOS:M:STD_ICON",
			buffer, sizeof(buffer)));
		count++;
	}
	closedir(dir);
	return count;
}


// Keeps the time per iteration and the counters of every run, for the
// ratios; colours only on a terminal.
class RatioReporter : public benchmark::ConsoleReporter {
public:
	RatioReporter() :
		ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
	{
	}

	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.error_occurred)
				fErrors[run.benchmark_name()] = run.error_message;
			if (run.iterations > 0 && !run.error_occurred) {
				fTimes[run.benchmark_name()] = run.GetAdjustedRealTime();
				for (const auto& [name, counter] : run.counters)
					fCounters[run.benchmark_name() + ":" + name]
						= counter.value;
			}
		}
		ConsoleReporter::ReportRuns(runs);
	}

	// Prints a's time over b's with its bound (0: none); a case that did
	// not run prints as such, never as a ratio of 0.
	void PrintRatio(const char* label, const char* a, const char* b,
		double bound)
	{
		if (_Failed(label, a) || _Failed(label, b))
			return;
		if (fTimes.count(a) == 0 || fTimes.count(b) == 0 || fTimes[b] <= 0) {
			printf("%s: not run\n", label);
			return;
		}
		_PrintFigure(label, fTimes[a] / fTimes[b], "x", bound);
	}

	// Prints the counter name of run, with its bound.
	void PrintCounter(const char* label, const char* run, const char* name,
		const char* unit, double bound)
	{
		if (_Failed(label, run))
			return;
		std::string key = std::string(run) + ":" + name;
		if (fCounters.count(key) == 0) {
			printf("%s: not run\n", label);
			return;
		}
		_PrintFigure(label, fCounters[key], unit, bound);
	}

	// Prints counter a of run over the time of b (both per iteration), with
	// its bound.
	void PrintCounterRatio(const char* label, const char* run, const char* name,
		const char* b, double bound)
	{
		if (_Failed(label, run) || _Failed(label, b))
			return;
		std::string key = std::string(run) + ":" + name;
		if (fCounters.count(key) == 0 || fTimes.count(b) == 0
			|| fTimes[b] <= 0) {
			printf("%s: not run\n", label);
			return;
		}
		_PrintFigure(label, fCounters[key] / fTimes[b], "x", bound);
	}

	// Whether every figure printed was within its bound and every case ran
	// without an error: the program's exit status.
	int ExitStatus() const { return fFailures == 0 ? 0 : 1; }

private:
	// A case that stopped with an error fails its figure.
	bool _Failed(const char* label, const std::string& run)
	{
		auto error = fErrors.find(run);
		if (error == fErrors.end())
			return false;
		printf("%s: FAILED (%s)\n", label, error->second.c_str());
		fFailures++;
		return true;
	}

	// A bound of 0 is none.
	void _PrintFigure(const char* label, double value, const char* unit,
		double bound)
	{
		if (bound <= 0) {
			printf("%s: %.2f %s\n", label, value, unit);
			return;
		}
		bool within = value <= bound;
		if (!within)
			fFailures++;
		printf("%s: %.2f %s (bound %g %s: %s)\n", label, value, unit, bound,
			unit, within ? "within" : "OVER");
	}

	std::map<std::string, double> fTimes;
	std::map<std::string, double> fCounters;
	std::map<std::string, std::string> fErrors;
	int fFailures = 0;
};


// The main of a folder benchmark: reads the command line, makes the
// fixture (after it, so that --help makes no folders) and points *global at
// it, runs the benchmarks asked for, then prints the figures. Its status is
// 1 when a figure is over its bound or its case failed.
template <typename Fixture>
int
run_folder_benchmarks(int argc, char** argv, Fixture** global,
	const std::function<void(RatioReporter&)>& figures)
{
	benchmark::Initialize(&argc, argv);
	Fixture fixture;
	*global = &fixture;
	RatioReporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	figures(reporter);
	benchmark::Shutdown();
	return reporter.ExitStatus();
}

#endif
