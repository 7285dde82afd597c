#include "storage/MimeGlobs.h"

#include "storage/FileChangeWatch.h"
#include "storage/StorageUtils.h"
#include "support/MutexLocker.h"

#include <glib.h>

#include <fnmatch.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace BPrivate {
namespace MimeGlobs {

namespace {

const size_t kMaxGlobsSize = 4 * 1024 * 1024;

// The patterns of every type, sorted by the way they are matched: a whole
// name, a name's end ("*.png"), or anything else (fnmatch).
class Patterns {
public:
	// False when some file cannot be followed as the database reads it
	// (a type's patterns dropped by a folder above): then nothing is
	// decided here.
	bool Read(const std::vector<std::string>& files);
	Match MatchName(const char* name, std::string* type) const;

private:
	struct Glob {
		std::string pattern;
		std::string type;
		bool caseSensitive;
	};

	struct Line {
		std::string type;
		std::string pattern;
		bool caseSensitive;
	};

	// The lines of the files, weight:type:pattern[:flags]; false when none
	// can be read, or one drops the patterns of a folder below.
	static bool _ReadLines(const std::vector<std::string>& files,
		std::vector<Line>* lines);
	void _Add(const std::string& pattern, const std::string& type,
		bool caseSensitive);

	typedef std::unordered_multimap<std::string_view, const Glob*> Table;

	// Every literal and suffix pattern, with its key: the name (literals)
	// or its end (suffixes), in lower case for the patterns that ignore
	// case. A deque, so that the keys stay where they are.
	std::deque<std::pair<std::string, Glob>> fKeyed;
	Table fLiterals;
	Table fSuffixes;
	std::vector<Glob> fOthers;
	size_t fLongestSuffix = 0;
};


bool
has_wildcard(const std::string& text)
{
	return text.find_first_of("*?[") != std::string::npos;
}


void
Patterns::_Add(const std::string& pattern, const std::string& type,
	bool caseSensitive)
{
	Glob glob{pattern, type, caseSensitive};
	bool literal = !has_wildcard(pattern);
	bool suffix = !literal && pattern[0] == '*'
		&& !has_wildcard(pattern.substr(1));
	if (!literal && !suffix) {
		fOthers.push_back(glob);
		return;
	}
	std::string key = literal ? pattern : pattern.substr(1);
	if (!caseSensitive)
		key = lower_text(key);
	fKeyed.emplace_back(key, glob);
	const auto& keyed = fKeyed.back();
	(literal ? fLiterals : fSuffixes).emplace(keyed.first, &keyed.second);
	if (suffix)
		fLongestSuffix = std::max(fLongestSuffix, key.size());
}


bool
Patterns::Read(const std::vector<std::string>& files)
{
	std::vector<Line> lines;
	if (!_ReadLines(files, &lines))
		return false;
	// The database's own cache keeps one pattern of a type that it lists
	// both with and without case: the one with case.
	std::set<std::pair<std::string, std::string>> withCase;
	for (const Line& line : lines) {
		if (line.caseSensitive)
			withCase.emplace(line.type, lower_text(line.pattern));
	}
	for (const Line& line : lines) {
		if (line.caseSensitive
			|| withCase.count({line.type, lower_text(line.pattern)}) == 0)
			_Add(line.pattern, line.type, line.caseSensitive);
	}
	return true;
}


bool
Patterns::_ReadLines(const std::vector<std::string>& files,
	std::vector<Line>* lines)
{
	bool any = false;
	for (const std::string& file : files) {
		std::string content;
		if (read_regular_file(file, kMaxGlobsSize, &content) != B_OK)
			continue;
		any = true;
		std::istringstream text(content);
		for (std::string line; std::getline(text, line);) {
			if (line.empty() || line[0] == '#')
				continue;
			// weight:type:pattern[:flags[:...]]
			std::vector<std::string> fields;
			std::istringstream parts(line);
			for (std::string field; std::getline(parts, field, ':');)
				fields.push_back(field);
			if (fields.size() < 3 || fields[2].empty())
				continue;
			// A folder above drops the patterns below it for the type.
			if (fields[2] == "__NOGLOBS__")
				return false;
			bool caseSensitive = fields.size() > 3
				&& ("," + fields[3] + ",").find(",cs,") != std::string::npos;
			lines->push_back(Line{fields[1], fields[2], caseSensitive});
		}
	}
	return any;
}


Match
Patterns::MatchName(const char* name, std::string* type) const
{
	std::string exact(name);
	std::string lower = lower_text(exact);
	const std::string* found = NULL;
	bool several = false;
	auto note = [&](const Glob& glob) {
		if (found == NULL)
			found = &glob.type;
		else if (*found != glob.type)
			several = true;
	};
	auto lookUp = [&](const Table& table, std::string_view key,
					  bool caseSensitive) {
		auto range = table.equal_range(key);
		for (auto it = range.first; it != range.second; ++it) {
			if (it->second->caseSensitive == caseSensitive)
				note(*it->second);
		}
	};

	lookUp(fLiterals, exact, true);
	lookUp(fLiterals, lower, false);
	std::string_view exactView(exact);
	std::string_view lowerView(lower);
	size_t longest = std::min(fLongestSuffix, exact.size());
	for (size_t length = 1; length <= longest && !several; length++) {
		size_t start = exact.size() - length;
		lookUp(fSuffixes, exactView.substr(start), true);
		lookUp(fSuffixes, lowerView.substr(start), false);
	}
	for (const Glob& glob : fOthers) {
		if (several)
			break;
		const std::string& subject = glob.caseSensitive ? exact : lower;
		if (fnmatch(glob.pattern.c_str(), subject.c_str(), 0) == 0)
			note(glob);
	}
	if (several)
		return kSeveralTypes;
	if (found == NULL)
		return kNoType;
	*type = *found;
	return kOneType;
}


// The globs2 files of the folders GIO reads its database from, in its
// order: the user's data folder, then the system's.
std::vector<std::string>
globs_files()
{
	std::vector<std::string> files;
	files.push_back(std::string(g_get_user_data_dir()) + "/mime/globs2");
	for (const gchar* const* folder = g_get_system_data_dirs(); *folder != NULL;
		 folder++)
		files.push_back(std::string(*folder) + "/mime/globs2");
	return files;
}


class State {
public:
	Match MatchName(const char* name, std::string* type)
	{
		MutexLocker lock(fLock);
		if (fWatch == NULL) {
			fFiles = globs_files();
			std::vector<FileChangeWatch::File> files;
			for (const std::string& file : fFiles)
				files.push_back({file, 1});
			fWatch = std::make_unique<FileChangeWatch>(files);
			_Read();
		} else if (fWatch->Changed() != 0)
			_Read();
		return fUsable ? fPatterns->MatchName(name, type) : kUnknown;
	}

private:
	void _Read() REQUIRES(fLock)
	{
		fPatterns = std::make_unique<Patterns>();
		fUsable = fPatterns->Read(fFiles);
	}

	Mutex fLock;
	std::vector<std::string> fFiles GUARDED_BY(fLock);
	std::unique_ptr<FileChangeWatch> fWatch GUARDED_BY(fLock);
	std::unique_ptr<Patterns> fPatterns GUARDED_BY(fLock);
	bool fUsable GUARDED_BY(fLock) = false;
};

} // namespace


Match
MatchName(const char* name, std::string* type)
{
	static State sState;
	if (name == NULL || name[0] == '\0')
		return kNoType;
	return sState.MatchName(name, type);
}

} // namespace MimeGlobs
} // namespace BPrivate
