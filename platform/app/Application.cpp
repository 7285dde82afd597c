#include <Application.h>

#include "AddOnRegistry.h"
#include "AppPrivate.h"
#include "Delivery.h"
#include "LaunchInfo.h"
#include "LooperPrivate.h"
#include "QuitSignals.h"
#include "Relaunch.h"
#include "RosterRecord.h"
#include "RuntimeFolder.h"
#include "StandardOptions.h"
#include "TeamPort.h"

#include <Message.h>
#include <OS.h>
#include <Roster.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

using BPrivate::AppPrivate;
using BPrivate::LooperPrivate;
using BPrivate::RosterRecord;

BApplication* be_app = NULL;
BMessenger be_app_messenger;

struct BApplication::AppData {
	std::string signature;
	status_t initStatus = B_NO_INIT;
	bool registered = false;
	bool readyToRunDone = false;
};


namespace {

// "application/" followed by a subtype of the characters MIME allows.
bool
is_valid_app_signature(const char* signature)
{
	static const char kPrefix[] = "application/";
	if (signature == NULL
		|| strncasecmp(signature, kPrefix, sizeof(kPrefix) - 1) != 0)
		return false;
	size_t length = strlen(signature);
	if (length >= B_MIME_TYPE_LENGTH || length == sizeof(kPrefix) - 1)
		return false;
	for (const char* c = signature + sizeof(kPrefix) - 1; *c != '\0'; c++) {
		if ((unsigned char)*c <= ' ' || (unsigned char)*c >= 0x7f
			|| strchr("()<>@,;:\\\"/[]?=", *c) != NULL)
			return false;
	}
	return true;
}


// "argc" and "argv" of a B_ARGV_RECEIVED.
void
add_arguments(BMessage* message, const std::vector<std::string>& arguments)
{
	message->AddInt32("argc", (int32)arguments.size());
	for (const std::string& argument : arguments)
		message->AddString("argv", argument.c_str());
}


// Gives this launch to the instance already running and ends the process,
// as a second start of a single-launch application does. Returns only when
// the instance could not be reached.
void
hand_over_launch(const RosterRecord& instance)
{
	std::vector<std::string> arguments = BPrivate::launch_arguments();
	BMessage launch(arguments.size() > 1 ? B_ARGV_RECEIVED : B_SILENT_RELAUNCH);
	if (arguments.size() > 1) {
		add_arguments(&launch, arguments);
		char cwd[B_PATH_NAME_LENGTH];
		if (getcwd(cwd, sizeof(cwd)) != NULL)
			launch.AddString("cwd", cwd);
	}
	BPrivate::add_relaunch_context(&launch);
	BMessenger target;
	target.SetTo(instance.team, instance.port, instance.token);
	BMessage reply;
	status_t status = target.SendMessage(&launch, &reply, 5000000, 5000000);
	// Delivered but not answered in time: the instance has the launch all
	// the same.
	if (status != B_OK && status != B_TIMED_OUT && status != B_NO_REPLY)
		return;
	if (status == B_OK)
		BPrivate::report_relaunch_answer(reply);
	fflush(NULL);
	exit(0);
}


// Without a private runtime folder nothing of this program can be found by
// the others; running on unseen would only puzzle the user, so the process
// ends here.
void
require_runtime_folder()
{
	std::string ports;
	std::string problem;
	if (BPrivate::runtime_folder("ports", &ports, &problem) == B_OK)
		return;
	fprintf(stderr, "%s: cannot use the runtime folder: %s\n",
		BPrivate::program_name().c_str(), problem.c_str());
	fflush(stdout);
	fflush(stderr);
	_exit(1);
}


// The instance a single or exclusive launch goes to: one of the
// signature, whichever executable it runs (an installed program and a
// build of it are one application); a single-launch one only goes to an
// instance that is not of multiple launch. Instances in tried did not
// answer and are passed over.
bool
find_running_instance(const char* signature, uint32 flags,
	const std::vector<team_id>& tried, RosterRecord* found)
{
	if ((flags & B_LAUNCH_MASK) == B_MULTIPLE_LAUNCH)
		return false;
	bool exclusive = (flags & B_LAUNCH_MASK) == B_EXCLUSIVE_LAUNCH;
	std::vector<RosterRecord> running;
	RosterRecord::ReadAll(&running);
	for (const RosterRecord& instance : running) {
		if (instance.team == getpid()
			|| std::find(tried.begin(), tried.end(), instance.team)
				!= tried.end()
			|| strcasecmp(instance.signature.c_str(), signature) != 0)
			continue;
		if (exclusive
			|| (instance.flags & B_LAUNCH_MASK) != B_MULTIPLE_LAUNCH) {
			*found = instance;
			return true;
		}
	}
	return false;
}


// This team's record in the roster; true when it was written.
bool
register_team(const char* signature, uint32 flags,
	const std::string& executable, const BLooper* application)
{
	RosterRecord record;
	record.signature = signature;
	record.team = getpid();
	record.thread = find_thread(NULL);
	record.port = application->Port();
	record.token = application->Token();
	record.flags = flags;
	record.startTime = RosterRecord::ProcessStartTime(getpid());
	record.path = executable;
	return record.Write() == B_OK;
}


// Registers this team in the roster, unless an instance to hand the launch
// to runs: then the launch goes there and the process ends. The roster's
// lock guards only the look and the registration, so that two launches
// cannot both find no instance; the hand-over waits on another program,
// which may hang, and so runs without it. false when the roster cannot be
// used.
bool
join_roster(const char* signature, const BLooper* application, bool* registered)
{
	uint32 flags = BPrivate::launch_flags();
	std::string executable = BPrivate::executable_path();
	std::vector<team_id> tried;
	while (true) {
		RosterRecord instance;
		{
			BPrivate::RosterLock lock;
			if (lock.InitCheck() != B_OK)
				return false;
			if (!find_running_instance(signature, flags, tried, &instance)) {
				*registered = register_team(signature, flags, executable,
					application);
				return true;
			}
		}
		hand_over_launch(instance);
		tried.push_back(instance.team);
	}
}

} // namespace


BApplication::BApplication(const char* signature) :
	BApplication(signature, NULL)
{
}


BApplication::BApplication(const char* signature, status_t* error) :
	BLooper(signature),
	fAppData(new AppData)
{
	fAppData->initStatus = _Init(signature);
	if (error != NULL)
		*error = fAppData->initStatus;
}


status_t
BApplication::_Init(const char* signature)
{
	// --help, --version and unknown options end the process here, before
	// anything below leaves a trace or hands the launch over.
	BPrivate::handle_standard_options();
	if (!is_valid_app_signature(signature))
		return B_BAD_VALUE;
	if (be_app != NULL)
		return B_ALREADY_RUNNING;
	require_runtime_folder();
	fAppData->signature = signature;
	be_app = this;
	be_app_messenger = BMessenger(this);

	// Without a port or a roster the application still runs, unseen by
	// others.
	bool joined = BPrivate::TeamPort::Open() == B_OK
		&& join_roster(signature, this, &fAppData->registered);

	// A shelf in another process finds this application's archived
	// classes through it. Written by the instance that runs, not by a
	// launch that handed itself over, so that it names the libraries of
	// the program the user sees.
	BPrivate::register_app_images(signature);
	if (!joined)
		return B_OK;

	std::vector<std::string> arguments = BPrivate::launch_arguments();
	if (arguments.size() > 1) {
		BMessage argv(B_ARGV_RECEIVED);
		add_arguments(&argv, arguments);
		PostMessage(&argv);
	}
	return B_OK;
}


BApplication::~BApplication()
{
	if (fAppData->registered)
		RosterRecord::Remove(getpid());
	if (be_app == this) {
		be_app = NULL;
		be_app_messenger = BMessenger();
	}
}


status_t
BApplication::InitCheck() const
{
	return fAppData->initStatus;
}


// Runs the loop on the calling thread until Quit.
thread_id
BApplication::Run()
{
	std::shared_ptr<BPrivate::LooperCore> core = LooperPrivate::Core(this);
	if (core->running.exchange(true))
		return B_BAD_THREAD_STATE;
	core->thread = find_thread(NULL);
	PostMessage(B_READY_TO_RUN);
	BPrivate::QuitSignals::Start(BMessenger(this));
	// The lock the constructor took.
	Unlock();
	LooperPrivate::Loop(this);
	BPrivate::QuitSignals::Stop();
	Unlock();
	core->quitting = false;
	return core->thread;
}


void
BApplication::Quit()
{
	std::shared_ptr<BPrivate::LooperCore> core = LooperPrivate::Core(this);
	core->quitting = true;
	if (core->thread != find_thread(NULL))
		core->port->Wake();
}


bool
BApplication::QuitRequested()
{
	return AppPrivate::QuitAllWindows();
}


void
BApplication::MessageReceived(BMessage* message)
{
	BLooper::MessageReceived(message);
}


void
BApplication::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == NULL || handler != this) {
		BLooper::DispatchMessage(message, handler);
		return;
	}
	switch (message->what) {
		case B_ARGV_RECEIVED: {
			int32 argc = 0;
			message->FindInt32("argc", &argc);
			std::vector<char*> argv;
			const char* argument;
			for (int32 i = 0;
				 i < argc && message->FindString("argv", i, &argument) == B_OK;
				 i++)
				argv.push_back(const_cast<char*>(argument));
			if (!argv.empty()) {
				argv.push_back(NULL);
				ArgvReceived((int32)argv.size() - 1, argv.data());
			}
			if (BPrivate::is_relaunch(message))
				BPrivate::answer_relaunch(message);
			break;
		}
		case B_SILENT_RELAUNCH:
			BPrivate::answer_relaunch(message);
			break;
		case B_REFS_RECEIVED:
			RefsReceived(message);
			break;
		case B_READY_TO_RUN:
			if (!fAppData->readyToRunDone) {
				fAppData->readyToRunDone = true;
				ReadyToRun();
			}
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		case B_PULSE:
			Pulse();
			break;
		case B_APP_ACTIVATED: {
			bool active = true;
			message->FindBool("active", &active);
			AppActivated(active);
			break;
		}
		case B_QUIT_REQUESTED: {
			bool quit = QuitRequested();
			LooperPrivate::AnswerQuitRequest(message, quit);
			if (quit)
				Quit();
			break;
		}
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}


void
BApplication::ReadyToRun()
{
}


void
BApplication::ArgvReceived(int32 argc, char** argv)
{
}


void
BApplication::RefsReceived(BMessage* message)
{
}


void
BApplication::AboutRequested()
{
}


void
BApplication::AppActivated(bool active)
{
}


void
BApplication::Pulse()
{
}


int32
BApplication::CountWindows() const
{
	return AppPrivate::CountWindows();
}


BWindow*
BApplication::WindowAt(int32 index) const
{
	return AppPrivate::WindowAt(index);
}


bool
BApplication::IsLaunching() const
{
	return !fAppData->readyToRunDone;
}


const char*
BApplication::Signature() const
{
	return fAppData->signature.c_str();
}


status_t
BApplication::GetAppInfo(app_info* info) const
{
	if (info == NULL)
		return B_BAD_VALUE;
	return be_roster->GetRunningAppInfo(getpid(), info);
}
