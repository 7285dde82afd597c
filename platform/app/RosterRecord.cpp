/*
 * Stores roster records as small text files, with the folder as the only state shared between
 * processes. Write escapes the text values and replaces the team's file; ReadAll parses the files,
 * compares them with /proc and deletes leftovers, and both Find functions search its sorted
 * result. Nothing here takes RosterLock by itself: a caller that looks for an instance and then
 * registers must hold one across both steps, after checking InitCheck.
 */
#include "RosterRecord.h"

#include "RuntimeFolder.h"
#include "storage/StorageUtils.h"
#include "support/FolderStream.h"
#include "support/PosixErrors.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// '%' is escaped too, so that a value already holding the text "%0A" survives: "a%0A" is stored as
// "a%250A" and comes back unchanged instead of gaining a newline.
std::string
escape(const std::string& value)
{
	std::string out;
	for (char c : value) {
		if (c == '%')
			out += "%25";
		else if (c == '\n')
			out += "%0A";
		else
			out += c;
	}
	return out;
}


std::string
unescape(const std::string& value)
{
	std::string out;
	for (size_t i = 0; i < value.size(); i++) {
		// A code needs two characters after the '%': for "%25" alone, i is 0 and 2 < 3 holds. Any
		// other '%' is copied as it stands.
		if (value[i] == '%' && i + 2 < value.size()) {
			std::string code = value.substr(i + 1, 2);
			if (code == "25" || code == "0A") {
				out += code == "25" ? '%' : '\n';
				// Steps over the code so that decoded text is not decoded again: "%250A" gives '%'
				// and then a plain "0A".
				i += 2;
				continue;
			}
		}
		out += value[i];
	}
	return out;
}


std::string
record_path(const std::string& folder, team_id team)
{
	return folder + "/" + std::to_string(team);
}

} // namespace


uint64
RosterRecord::ProcessStartTime(pid_t pid)
{
	std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
	std::string line;
	if (!file || !std::getline(file, line))
		return 0;
	// The command name may hold spaces and parentheses; fields follow the
	// last ')'. The start time is field 22, the 20th after it.
	size_t close = line.rfind(')');
	if (close == std::string::npos)
		return 0;
	std::istringstream fields(line.substr(close + 1));
	std::string field;
	for (int i = 0; i < 20 && fields >> field; i++) {
	}
	// The stream has failed only if fewer than 20 fields could be read; reaching the end of the
	// line right after the 20th is fine.
	if (!fields)
		return 0;
	// The state letter follows the ')' and one space. A zombie keeps its stat file until its
	// parent reaps it, but counts as ended here.
	char state = line.size() > close + 2 ? line[close + 2] : '?';
	if (state == 'Z' || state == 'X')
		return 0;
	return strtoull(field.c_str(), NULL, 10);
}


status_t
RosterRecord::Write() const
{
	std::string folder;
	status_t status = runtime_folder("roster", &folder);
	if (status != B_OK)
		return status;
	std::ostringstream text;
	text << "signature=" << escape(signature) << "\n"
		 << "team=" << team << "\n"
		 << "thread=" << thread << "\n"
		 << "port=" << port << "\n"
		 << "token=" << token << "\n"
		 << "flags=" << flags << "\n"
		 << "start=" << startTime << "\n"
		 << "path=" << escape(path) << "\n";
	std::string data = text.str();

	return replace_file(record_path(folder, team), data.data(), data.size());
}


status_t
RosterRecord::Remove(team_id team)
{
	std::string folder;
	status_t status = runtime_folder("roster", &folder);
	if (status != B_OK)
		return status;
	if (unlink(record_path(folder, team).c_str()) != 0)
		return status_from_errno();
	return B_OK;
}


namespace {

bool
parse_record(const std::string& file, RosterRecord* record)
{
	// A record is a few short lines.
	std::string content;
	if (read_regular_file(file, 64 * 1024, &content, false) != B_OK)
		return false;
	std::istringstream input(content);
	std::string line;
	int found = 0;
	while (std::getline(input, line)) {
		size_t equals = line.find('=');
		if (equals == std::string::npos)
			continue;
		std::string key = line.substr(0, equals);
		std::string value = unescape(line.substr(equals + 1));
		long long number = strtoll(value.c_str(), NULL, 10);
		// Counts the lines with a known key; the last branch takes back the count for an unknown
		// one. Write produces eight, so a file lacking one of them is rejected.
		found++;
		if (key == "signature")
			record->signature = value;
		else if (key == "team")
			record->team = (team_id)number;
		else if (key == "thread")
			record->thread = (thread_id)number;
		else if (key == "port")
			record->port = (port_id)number;
		else if (key == "token")
			record->token = (int32)number;
		else if (key == "flags")
			record->flags = (uint32)number;
		else if (key == "start")
			record->startTime = strtoull(value.c_str(), NULL, 10);
		else if (key == "path")
			record->path = value;
		else
			found--;
	}
	return found >= 8 && record->team > 0;
}

} // namespace


status_t
RosterRecord::ReadAll(std::vector<RosterRecord>* records)
{
	records->clear();
	std::string folder;
	status_t status = runtime_folder("roster", &folder);
	if (status != B_OK)
		return status;
	FolderStream dir(opendir(folder.c_str()));
	if (dir == NULL)
		return status_from_errno();
	while (dirent* entry = readdir(dir.get())) {
		// A record being replaced is ".<team>.new-..." beside it.
		bool replacement = entry->d_name[0] == '.';
		char* end;
		long pid = strtol(entry->d_name + (replacement ? 1 : 0), &end, 10);
		std::string file = folder + "/" + entry->d_name;
		// For ".123.new-x" the number is read from the second character, giving 123 and leaving
		// end at ".new-x". While process 123 lives the file stays, since its rename may still
		// come.
		if (pid > 0 && replacement && strncmp(end, ".new-", 5) == 0) {
			// Half written by a process that died meanwhile.
			if (ProcessStartTime((pid_t)pid) == 0)
				unlink(file.c_str());
			continue;
		}
		// Skips ".", ".." and ".lock" as well: no digits follow their dot, so pid is 0.
		if (*end != '\0' || pid <= 0)
			continue;
		RosterRecord record;
		bool parsed = parse_record(file, &record);
		// The zero test matters because ProcessStartTime also answers 0 for a dead process, and
		// two zeros would look like a match.
		if (parsed && record.team == pid && record.startTime != 0
			&& ProcessStartTime(record.team) == record.startTime) {
			records->push_back(record);
			continue;
		}
		// Only a record whose process is surely gone is removed; one being
		// written right now has a start time that matches.
		if (!parsed || ProcessStartTime((pid_t)pid) != record.startTime)
			unlink(file.c_str());
	}
	dir.reset();
	std::sort(records->begin(), records->end(),
		[](const RosterRecord& a, const RosterRecord& b) {
			return a.startTime != b.startTime ? a.startTime < b.startTime
											  : a.team < b.team;
		});
	return B_OK;
}


status_t
RosterRecord::FindByTeam(team_id team, RosterRecord* record)
{
	std::vector<RosterRecord> records;
	status_t status = ReadAll(&records);
	if (status != B_OK)
		return status;
	for (const RosterRecord& candidate : records) {
		if (candidate.team == team) {
			*record = candidate;
			return B_OK;
		}
	}
	return B_BAD_TEAM_ID;
}


status_t
RosterRecord::FindBySignature(const char* signature, RosterRecord* record)
{
	if (signature == NULL)
		return B_BAD_VALUE;
	std::vector<RosterRecord> records;
	status_t status = ReadAll(&records);
	if (status != B_OK)
		return status;
	// ReadAll sorts by start time, so with several instances of one signature the oldest wins.
	for (const RosterRecord& candidate : records) {
		if (strcasecmp(candidate.signature.c_str(), signature) == 0) {
			*record = candidate;
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}


RosterLock::RosterLock() :
	fStatus(B_NO_INIT)
{
	std::string folder;
	fStatus = runtime_folder("roster", &folder);
	if (fStatus != B_OK)
		return;
	fFD.Reset(
		open((folder + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
	if (!fFD.IsValid()) {
		fStatus = status_from_errno();
		return;
	}
	// A signal can interrupt the wait for another holder; only other errors end it.
	while (flock(fFD.Get(), LOCK_EX) != 0) {
		if (errno != EINTR) {
			fStatus = status_from_errno();
			return;
		}
	}
	fStatus = B_OK;
}

} // namespace BPrivate
