/*
 * Answers which applications run and what is known of them. Nothing is cached: each query reads
 * RosterRecords afresh, by signature, by team or by going through all of them, and fill_info turns
 * the match into an app_info. Queries by entry_ref first resolve the ref to a real path and
 * compare it with the path of each record's executable.
 */
#include <Roster.h>

#include "RosterRecord.h"
#include "storage/RefPaths.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <strings.h>

using BPrivate::RosterRecord;

namespace {

const BRoster sRoster;

} // namespace
const BRoster* be_roster = &sRoster;


app_info::app_info() :
	thread(-1),
	team(-1),
	port(-1),
	flags(0),
	ref()
{
	// An empty string needs only its first byte cleared; the rest of the array stays
	// uninitialized.
	signature[0] = '\0';
}


app_info::~app_info()
{
}


namespace {

// The executable's ref, through the storage kit, so that it resolves.
status_t
ref_for_executable(const std::string& path, entry_ref* ref)
{
	if (path.empty())
		return B_ENTRY_NOT_FOUND;
	return get_ref_for_path(path.c_str(), ref);
}


void
fill_info(const RosterRecord& record, app_info* info)
{
	info->thread = record.thread;
	info->team = record.team;
	info->port = record.port;
	info->flags = record.flags;
	strncpy(info->signature, record.signature.c_str(),
		sizeof(info->signature) - 1);
	// strncpy writes no terminator when the signature fills the space, so a long one is cut and
	// ended here.
	info->signature[sizeof(info->signature) - 1] = '\0';
	// The status is not passed on: if the path gives no ref, the other fields are still filled in
	// and the caller still gets success.
	ref_for_executable(record.path, &info->ref);
}


// The real path of the entry a ref names; empty when it does not resolve.
std::string
path_for_ref(const entry_ref* ref)
{
	if (ref == NULL || ref->name == NULL)
		return std::string();
	BString folder;
	if (BPrivate::get_ref_directory_path(ref->device, ref->directory, &folder)
		!= B_OK)
		return std::string();
	std::string path = std::string(folder.String()) + "/" + ref->name;
	char resolved[PATH_MAX];
	// Resolves symbolic links, so a ref to a link matches the program it leads to. This also fails
	// when the entry does not exist.
	if (realpath(path.c_str(), resolved) == NULL)
		return std::string();
	return resolved;
}


bool
same_executable(const RosterRecord& record, const std::string& path)
{
	// An empty path means that the ref did not resolve. Without this test it would equal a record
	// whose path is empty too.
	if (path.empty())
		return false;
	char resolved[PATH_MAX];
	// A recorded path that no longer resolves, for instance because the file was removed, is
	// compared as plain text.
	if (realpath(record.path.c_str(), resolved) == NULL)
		return record.path == path;
	return path == resolved;
}

} // namespace


BRoster::BRoster()
{
}


BRoster::~BRoster()
{
}


bool
BRoster::IsRunning(const char* signature) const
{
	// Relies on B_ERROR, which TeamFor returns on failure, being negative.
	return TeamFor(signature) >= 0;
}


bool
BRoster::IsRunning(entry_ref* ref) const
{
	return TeamFor(ref) >= 0;
}


team_id
BRoster::TeamFor(const char* signature) const
{
	RosterRecord record;
	status_t status = RosterRecord::FindBySignature(signature, &record);
	return status == B_OK ? record.team : B_ERROR;
}


team_id
BRoster::TeamFor(entry_ref* ref) const
{
	app_info info;
	status_t status = GetAppInfo(ref, &info);
	return status == B_OK ? info.team : B_ERROR;
}


void
BRoster::GetAppList(std::list<team_id>* teams) const
{
	if (teams == NULL)
		return;
	std::vector<RosterRecord> records;
	RosterRecord::ReadAll(&records);
	// Teams are appended; what the caller's list already held stays in it.
	for (const RosterRecord& record : records)
		teams->push_back(record.team);
}


void
BRoster::GetAppList(const char* signature, std::list<team_id>* teams) const
{
	if (teams == NULL || signature == NULL)
		return;
	std::vector<RosterRecord> records;
	RosterRecord::ReadAll(&records);
	for (const RosterRecord& record : records) {
		// Case is ignored, as in BMessenger::SetTo, and every running instance with the signature
		// is added.
		if (strcasecmp(record.signature.c_str(), signature) == 0)
			teams->push_back(record.team);
	}
}


status_t
BRoster::GetAppInfo(const char* signature, app_info* info) const
{
	if (signature == NULL || info == NULL)
		return B_BAD_VALUE;
	RosterRecord record;
	status_t status = RosterRecord::FindBySignature(signature, &record);
	// Any failure becomes B_ERROR, so callers cannot tell an application that is not running from
	// a roster that could not be read.
	if (status != B_OK)
		return B_ERROR;
	fill_info(record, info);
	return B_OK;
}


status_t
BRoster::GetAppInfo(entry_ref* ref, app_info* info) const
{
	if (ref == NULL || info == NULL)
		return B_BAD_VALUE;
	// An unresolved ref gives an empty path, which matches no record, so the call ends in B_ERROR.
	std::string path = path_for_ref(ref);
	std::vector<RosterRecord> records;
	RosterRecord::ReadAll(&records);
	for (const RosterRecord& record : records) {
		// The first matching record wins when several instances of the program run.
		if (same_executable(record, path)) {
			fill_info(record, info);
			return B_OK;
		}
	}
	return B_ERROR;
}


status_t
BRoster::GetRunningAppInfo(team_id team, app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	RosterRecord record;
	// Every lookup failure is reported as B_BAD_TEAM_ID, and info is then left untouched.
	if (RosterRecord::FindByTeam(team, &record) != B_OK)
		return B_BAD_TEAM_ID;
	fill_info(record, info);
	return B_OK;
}
