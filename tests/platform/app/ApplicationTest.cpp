/*
 * Checks how an application quits, starts, validates its signature and appears in the roster. Each
 * test first switches to a private runtime folder, which also holds the roster's records. In the
 * tests that call Run, QuittingApp drives itself by posting messages from ReadyToRun,
 * StandInWindow agrees or refuses to quit, and Watchdog bounds the wait. Results are kept in the
 * application or in flags outside the windows, because a window that agrees is gone by the time
 * Run returns.
 */
#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>
#include <Window.h>

#include "app/AppPrivate.h"
#include "app/LaunchInfo.h"
#include "app/RosterRecord.h"
#include "testing/Harness.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

namespace {

const char* kSignature = "application/x-vnd.tuckbox-app-test";

// A window on the headless screen that agrees to quit or refuses, and
// notes the thread it was asked on.
class StandInWindow : public BWindow {
public:
	StandInWindow(const char* name, bool agree) :
		BWindow(BRect(0, 0, 99, 99), name, B_TITLED_WINDOW, 0),
		fAgree(agree)
	{
	}

	// fAskedOn can be read afterwards only if the window refused and so still exists; after an
	// agreement the answer has to come from fOwnThread.
	bool QuitRequested() override
	{
		fAskedOn = find_thread(NULL);
		if (fOwnThread != NULL)
			*fOwnThread = find_thread(NULL) == Thread();
		return fAgree;
	}

	// Atomic because the application's thread changes it while the window's thread may read it.
	std::atomic<bool> fAgree;
	std::atomic<thread_id> fAskedOn{-1};
	// Survives the window: whether it was asked on its own thread.
	std::atomic<bool>* fOwnThread = NULL;
};


// Ends a Run that hangs, so that a fault fails the test instead of
// blocking it.
class Watchdog {
public:
	explicit Watchdog(BApplication* app) :
		fThread([this, app] {
			std::unique_lock<std::mutex> guard(fMutex);
			// The predicate covers a notification sent before the wait began and spurious wakeups,
			// so this is false only if 20 seconds pass with fDone unset.
			if (!fChanged.wait_for(guard, std::chrono::seconds(20),
					[this] { return fDone; })) {
				fFired = true;
				app->Quit();
			}
		})
	{
	}

	~Watchdog()
	{
		{
			// Setting fDone under the mutex keeps the change from falling between the thread's
			// check and its sleep, where the notification would be lost.
			std::lock_guard<std::mutex> guard(fMutex);
			fDone = true;
		}
		fChanged.notify_all();
		fThread.join();
	}

	bool Fired() const { return fFired; }

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	bool fDone = false;
	std::atomic<bool> fFired{false};
	// Declared last so that the mutex, condition and flags exist before the thread starts using
	// them.
	std::thread fThread;
};


class QuittingApp : public BApplication {
public:
	QuittingApp() :
		BApplication(kSignature)
	{
	}

	void ReadyToRun() override
	{
		fReady = true;
		// The check is queued behind the quit request, so it is handled only after the first round
		// of asking has ended.
		PostMessage(B_QUIT_REQUESTED);
		PostMessage('chek');
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'chek') {
			// The first request was refused by the second window.
			fWindowsAfterRefusal = CountWindows();
			fRefuser->fAgree = true;
			// The refuser must agree before this second request is handled, or Run would go on
			// until the watchdog fires.
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		BApplication::MessageReceived(message);
	}

	void ArgvReceived(int32 argc, char** argv) override
	{
		std::vector<std::string> arguments(argv, argv + argc);
		fArgv.push_back(arguments);
		// One late delivery makes this false for good; it also stays true if nothing arrives, so a
		// test must check fArgv as well.
		fArgvBeforeReady = fArgvBeforeReady && !fReady;
	}

	void RefsReceived(BMessage* message) override { fRefsWhat = message->what; }

	// Must be set before Run, as the check message uses it without testing for NULL.
	StandInWindow* fRefuser = NULL;
	bool fReady = false;
	int32 fWindowsAfterRefusal = -1;
	std::vector<std::vector<std::string>> fArgv;
	bool fArgvBeforeReady = true;
	uint32 fRefsWhat = 0;
};

} // unnamed namespace


TEST(ApplicationTest, QuitAsksEveryWindowOnItsOwnThreadThenEndsRun)
{
	use_private_runtime();
	ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
	QuittingApp app;
	ASSERT_EQ(app.InitCheck(), B_OK);
	EXPECT_EQ(be_app, &app);
	EXPECT_EQ(be_app_messenger, BMessenger(&app));

	StandInWindow* first = new StandInWindow("first", true);
	StandInWindow* second = new StandInWindow("second", false);
	StandInWindow* third = new StandInWindow("third", true);
	std::atomic<bool> ownThread[3] = {false, false, false};
	first->fOwnThread = &ownThread[0];
	second->fOwnThread = &ownThread[1];
	third->fOwnThread = &ownThread[2];
	first->Show();
	second->Show();
	third->Show();
	app.fRefuser = second;
	// Messengers are taken while the windows exist; after Run the window pointers may no longer be
	// used, but a messenger can still be asked if its target is valid.
	BMessenger firstMessenger(first), secondMessenger(second),
		thirdMessenger(third);
	ASSERT_EQ(app.CountWindows(), 3);
	EXPECT_EQ((void*)app.WindowAt(1), (void*)second);
	EXPECT_EQ(app.WindowAt(3), nullptr);

	{
		// The inner block joins the watchdog's thread before the results are read and while app
		// still exists.
		Watchdog watchdog(&app);
		EXPECT_EQ(app.Run(), find_thread(NULL));
		EXPECT_FALSE(watchdog.Fired());
	}
	EXPECT_TRUE(app.fReady);
	// The first round: the first window quit, the second refused, the third
	// was not asked.
	EXPECT_EQ(app.fWindowsAfterRefusal, 2);
	// The second round asked the two windows that were left, and both agreed.
	EXPECT_EQ(app.CountWindows(), 0);
	EXPECT_FALSE(firstMessenger.IsValid());
	EXPECT_FALSE(secondMessenger.IsValid());
	EXPECT_FALSE(thirdMessenger.IsValid());
	for (const std::atomic<bool>& own : ownThread)
		EXPECT_TRUE(own.load());
}


TEST(ApplicationTest, WindowsAnswerOnTheirOwnThreads)
{
	use_private_runtime();
	ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
	BApplication app(kSignature);
	StandInWindow* window = new StandInWindow("window", true);
	window->Show();
	BMessenger messenger(window);
	// Called directly, without Run: the window's own loop is already running after Show and can
	// answer.
	EXPECT_TRUE(BPrivate::AppPrivate::QuitAllWindows());
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(app.CountWindows(), 0);

	// A window whose loop never ran is asked on the calling thread.
	StandInWindow* idle = new StandInWindow("idle", false);
	EXPECT_FALSE(BPrivate::AppPrivate::QuitAllWindows());
	// The refusal keeps the window alive, so its field can still be read here.
	EXPECT_EQ(idle->fAskedOn.load(), find_thread(NULL));
	EXPECT_EQ(app.CountWindows(), 1);
	idle->fAgree = true;
	EXPECT_TRUE(BPrivate::AppPrivate::QuitAllWindows());
	EXPECT_EQ(app.CountWindows(), 0);
}


TEST(ApplicationTest, LaunchMessagesReachTheirHooksBeforeReadyToRun)
{
	use_private_runtime();
	ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
	QuittingApp app;
	// QuittingApp needs a refuser even here: it turns down the first request, then agrees when the
	// check message arrives.
	StandInWindow* refuser = new StandInWindow("refuser", false);
	refuser->Show();
	app.fRefuser = refuser;

	BMessage argv(B_ARGV_RECEIVED);
	argv.AddInt32("argc", 2);
	argv.AddString("argv", "tool");
	argv.AddString("argv", "--flag");
	// Both messages are queued before Run starts the loop, so they are waiting when it begins.
	ASSERT_EQ(app.PostMessage(&argv), B_OK);
	ASSERT_EQ(app.PostMessage(B_REFS_RECEIVED), B_OK);
	EXPECT_TRUE(app.IsLaunching());
	{
		Watchdog watchdog(&app);
		app.Run();
		EXPECT_FALSE(watchdog.Fired());
	}
	EXPECT_FALSE(app.IsLaunching());
	// back() needs a non-empty vector, and comparing only the last delivery lets earlier ones
	// pass.
	ASSERT_FALSE(app.fArgv.empty());
	EXPECT_EQ(app.fArgv.back(), (std::vector<std::string>{"tool", "--flag"}));
	EXPECT_TRUE(app.fArgvBeforeReady);
	EXPECT_EQ(app.fRefsWhat, (uint32)B_REFS_RECEIVED);
}


TEST(ApplicationTest, SignatureMustBeAnApplicationType)
{
	use_private_runtime();
	struct Case {
		const char* signature;
		status_t expected;
	} cases[] = {
		{"application/x-vnd.good-one", B_OK},
		{"APPLICATION/x-vnd.Upper", B_OK},
		{"text/plain", B_BAD_VALUE},
		{"application/", B_BAD_VALUE},
		{"application/with space", B_BAD_VALUE},
		{"application/a/b", B_BAD_VALUE},
		{"", B_BAD_VALUE},
		{NULL, B_BAD_VALUE},
	};
	for (const Case& test : cases) {
		// Starts at a value no case expects, so a constructor that leaves it untouched is noticed.
		status_t status = B_NO_INIT;
		// Each application is destroyed at the end of its pass, before the next one is made.
		BApplication app(test.signature, &status);
		EXPECT_EQ(status, test.expected)
			<< (test.signature != NULL ? test.signature : "NULL");
		EXPECT_EQ(app.InitCheck(), test.expected);
	}
	EXPECT_EQ(be_app, nullptr);
}


TEST(ApplicationTest, RosterKnowsTheRunningApplication)
{
	use_private_runtime();
	{
		BApplication app(kSignature);
		ASSERT_EQ(app.InitCheck(), B_OK);
		EXPECT_TRUE(be_roster->IsRunning(kSignature));
		EXPECT_EQ(be_roster->TeamFor(kSignature), getpid());

		app_info info;
		ASSERT_EQ(be_roster->GetAppInfo(kSignature, &info), B_OK);
		EXPECT_EQ(info.team, getpid());
		EXPECT_EQ(info.port, app.Port());
		EXPECT_EQ(info.thread, find_thread(NULL));
		EXPECT_EQ(info.flags, (uint32)B_MULTIPLE_LAUNCH);
		EXPECT_STREQ(info.signature, kSignature);
		std::string executable = BPrivate::executable_path();
		ASSERT_NE(info.ref.name, nullptr);
		// Compares the leaf name: a path such as /a/b/prog gives prog, and one without a slash is
		// kept whole, since npos + 1 is 0.
		EXPECT_EQ(std::string(info.ref.name),
			executable.substr(executable.rfind('/') + 1));
		EXPECT_EQ(be_roster->TeamFor(&info.ref), getpid());

		app_info own;
		ASSERT_EQ(app.GetAppInfo(&own), B_OK);
		EXPECT_EQ(own.port, info.port);

		std::list<team_id> teams;
		be_roster->GetAppList(kSignature, &teams);
		EXPECT_EQ(teams, std::list<team_id>{getpid()});

		status_t status;
		BMessenger messenger(kSignature, -1, &status);
		EXPECT_EQ(status, B_OK);
		EXPECT_EQ(messenger, be_app_messenger);
	}
	// The application was destroyed with the block above, so the same lookups must now fail.
	EXPECT_FALSE(be_roster->IsRunning(kSignature));
	app_info info;
	EXPECT_NE(be_roster->GetAppInfo(kSignature, &info), B_OK);
	status_t status;
	BMessenger messenger(kSignature, -1, &status);
	EXPECT_NE(status, B_OK);
	EXPECT_FALSE(messenger.IsValid());
}


TEST(ApplicationTest, RecordsOfDeadProcessesAreIgnoredAndRemoved)
{
	std::string runtime = use_private_runtime();
	pid_t child = fork();
	// _exit ends the child without running the exit handlers it inherited from the test program.
	if (child == 0)
		_exit(0);
	ASSERT_GT(child, 0);
	// Reaping the child makes its pid free; until then it would linger as a zombie.
	waitpid(child, NULL, 0);

	BPrivate::RosterRecord dead;
	dead.signature = kSignature;
	dead.team = child;
	dead.startTime = 12345;
	dead.path = "/bin/true";
	ASSERT_EQ(dead.Write(), B_OK);

	// A live pid that is not the process that registered: its start time
	// differs.
	BPrivate::RosterRecord reused = dead;
	reused.team = getppid();
	// One more than the parent's real start time, so the pid is alive but the record cannot match
	// it.
	reused.startTime = BPrivate::RosterRecord::ProcessStartTime(getppid()) + 1;
	ASSERT_EQ(reused.Write(), B_OK);

	EXPECT_FALSE(be_roster->IsRunning(kSignature));
	std::list<team_id> teams;
	be_roster->GetAppList(&teams);
	EXPECT_TRUE(teams.empty());
	std::string folder = runtime + "/tuckbox/roster/";
	// Records are files named by pid; both were written above, so the roster queries must have
	// removed them.
	EXPECT_NE(access((folder + std::to_string(child)).c_str(), F_OK), 0);
	EXPECT_NE(access((folder + std::to_string(getppid())).c_str(), F_OK), 0);
}
