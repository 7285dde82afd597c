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
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>

// A new folder /var/tmp/<prefix>-XXXXXX; the program ends when none can be
// made.
inline std::string
make_bench_root(const char* prefix)
{
	std::string pattern = std::string("/var/tmp/") + prefix + "-XXXXXX";
	if (mkdtemp(pattern.data()) == NULL) {
		perror("mkdtemp");
		exit(1);
	}
	return pattern;
}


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
		benchmark::DoNotOptimize(getxattr(path.c_str(), "user.BEOS:TYPE",
			buffer, sizeof(buffer)));
		benchmark::DoNotOptimize(getxattr(path.c_str(),
			"user.BEOS:M:STD_ICON", buffer, sizeof(buffer)));
		count++;
	}
	closedir(dir);
	return count;
}


// Keeps the time per iteration of every run, for the ratios.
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

	// a's time over b's; 0 when either did not run.
	double Ratio(const char* a, const char* b)
	{
		if (fTimes.count(a) == 0 || fTimes.count(b) == 0 || fTimes[b] <= 0)
			return 0;
		return fTimes[a] / fTimes[b];
	}

private:
	std::map<std::string, double> fTimes;
};

#endif
