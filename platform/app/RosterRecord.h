#ifndef _ROSTER_RECORD_H
#define _ROSTER_RECORD_H

#include <SupportDefs.h>

#include "support/FileDescriptor.h"

#include <string>
#include <vector>

namespace BPrivate {

// The roster's record of one running application, a file per team:
//   <runtime>/roster/<pid>     (RuntimeFolder.h; the folder is 0700)
//   <runtime>/roster/.lock     flock'ed around check-and-register
// The file is lines of key=value (signature, team, thread, port, token,
// flags, start, path; '%' and newlines in values written as %25 and %0A),
// written to a temporary name and renamed into place. "start" is the
// process's start time (field 22 of /proc/<pid>/stat): pids are reused, so
// a record counts only while a process with its pid and start time lives.
// Records of dead processes are removed whenever they are read.
struct RosterRecord {
	std::string signature;
	team_id team = -1;
	thread_id thread = -1;
	port_id port = -1;
	int32 token = -1;
	uint32 flags = 0;
	uint64 startTime = 0;
	std::string path;

	status_t Write() const;
	static status_t Remove(team_id team);

	// Every live record, oldest team first (by start time).
	static status_t ReadAll(std::vector<RosterRecord>* records);
	static status_t FindByTeam(team_id team, RosterRecord* record);
	// The first live record with that signature (case-insensitive).
	static status_t FindBySignature(const char* signature,
		RosterRecord* record);

	// The start time of a live process, 0 when there is none.
	static uint64 ProcessStartTime(pid_t pid);
};


// Holds the roster's lock file while it lives, so that two launches cannot
// both find no instance and both register.
class RosterLock {
public:
	RosterLock();
	RosterLock(const RosterLock&) = delete;
	RosterLock& operator=(const RosterLock&) = delete;

	status_t InitCheck() const { return fStatus; }

private:
	FileDescriptor fFD;
	status_t fStatus;
};

} // namespace BPrivate

#endif
