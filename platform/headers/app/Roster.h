#ifndef _ROSTER_H
#define _ROSTER_H

#include <Entry.h>
#include <Messenger.h>
#include <OS.h>

#include <list>

// Launch flags, as kept in an application's "BEOS:APP_FLAGS" resource
// ('APPF', id 1, int32). An executable without that resource counts as
// B_MULTIPLE_LAUNCH. A second start of a B_SINGLE_LAUNCH application, from
// whichever executable of its signature (an installed copy and a build are
// one application), while an instance of it runs that is not of multiple
// launch (of a B_EXCLUSIVE_LAUNCH one: any instance of the signature)
// hands its arguments to the running instance as B_ARGV_RECEIVED ("argc",
// "argv", "cwd"), or B_SILENT_RELAUNCH without arguments, and exits with
// status 0 from the BApplication constructor.
#define B_SINGLE_LAUNCH 0x0
#define B_MULTIPLE_LAUNCH 0x1
#define B_EXCLUSIVE_LAUNCH 0x2
#define B_LAUNCH_MASK 0x3
#define B_BACKGROUND_APP 0x4
#define B_ARGV_ONLY 0x8

struct app_info {
	app_info();
	~app_info();

	thread_id thread;
	team_id team;
	port_id port;
	uint32 flags;
	entry_ref ref;
	char signature[B_MIME_TYPE_LENGTH];
};

class BMessage;

// The running applications of this user: registered by signature when they
// start, forgotten when they end (or die).
class BRoster {
public:
	BRoster();
	~BRoster();

	bool IsRunning(const char* signature) const;
	bool IsRunning(entry_ref* ref) const;
	team_id TeamFor(const char* signature) const;
	team_id TeamFor(entry_ref* ref) const;
	void GetAppList(std::list<team_id>* teams) const;
	void GetAppList(const char* signature, std::list<team_id>* teams) const;
	status_t GetAppInfo(const char* signature, app_info* info) const;
	status_t GetAppInfo(entry_ref* ref, app_info* info) const;
	status_t GetRunningAppInfo(team_id team, app_info* info) const;

	status_t FindApp(const char* mimeType, entry_ref* app) const;
	status_t FindApp(entry_ref* ref, entry_ref* app) const;

	// Opening: an executable is started; an application of the platform that
	// is single-launch and running is handed the refs; any other entry goes
	// to its preferred application. Never through a shell.
	status_t Launch(const char* mimeType, BMessage* initialMessage = NULL,
		team_id* appTeam = NULL) const;
	status_t Launch(const char* mimeType, int argc, const char* const* args,
		team_id* appTeam = NULL) const;
	status_t Launch(const entry_ref* ref, const BMessage* initialMessage = NULL,
		team_id* appTeam = NULL) const;
	status_t Launch(const entry_ref* ref, int argc, const char* const* args,
		team_id* appTeam = NULL) const;
};

extern const BRoster* be_roster;

#endif
