/*
 * Starts small helper programs as child processes and checks which of them keeps running when
 * several share a signature, and where the arguments of the others end up. The children get their
 * signature through PEER_SIGNATURE, which has to be set before they start, and report on their
 * output. Where order matters, a test waits for one child's "ready" line before it starts the
 * next, then reads the "argv" lines and asks be_roster which teams are registered. The last test
 * stops an instance with a signal to see whether unrelated launches still get through.
 */
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <filesystem>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"

namespace {

const char* kSignature = "application/x-vnd.tuckbox-test-launch";

class LaunchTest : public testing::Test {
protected:
	void SetUp() override
	{
		use_private_runtime();
		setenv("PEER_SIGNATURE", kSignature, 1);
	}

	// Also clears the other signature that the last test puts in its place.
	void TearDown() override { unsetenv("PEER_SIGNATURE"); }
};


// The pid ties the line to this very child, so a match shows that the started process itself
// reached its loop.
std::string
ready_line(const ChildProcess& peer)
{
	return "ready " + std::to_string(peer.Pid());
}


// Without reaping it.
bool
has_ended(pid_t pid)
{
	// Zeroed because with WNOHANG waitid returns 0 for a child still running, and si_pid then
	// stays 0. WNOWAIT leaves an ended child for a later Wait to collect. A failing waitid counts
	// as ended.
	siginfo_t info = {};
	return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0
		|| info.si_pid == pid;
}


// Counts the descriptors whose link in /proc reads "socket:...". A folder that cannot be opened
// gives 0, and a descriptor closed before its link is read is not counted.
int
count_sockets(pid_t pid)
{
	int sockets = 0;
	std::error_code error;
	std::string folder = "/proc/" + std::to_string(pid) + "/fd";
	for (const auto& entry :
		std::filesystem::directory_iterator(folder, error)) {
		std::string target = std::filesystem::read_symlink(entry, error);
		if (target.rfind("socket:", 0) == 0)
			sockets++;
	}
	return sockets;
}

} // unnamed namespace


TEST_F(LaunchTest, SecondLaunchOfASingleLaunchAppGoesToTheRunningOne)
{
	ChildProcess first;
	ASSERT_TRUE(first.Start({helper_path("app_single_peer")}));
	ASSERT_EQ(first.NextLine(), ready_line(first));

	ChildProcess second;
	ASSERT_TRUE(
		second.Start({helper_path("app_single_peer"), "one", "two words"}));
	EXPECT_EQ(second.Wait(20000), 0);
	// No output at all: the second launch left before its own ReadyToRun or ArgvReceived could
	// print.
	EXPECT_EQ(second.NextLine(1000), "");
	EXPECT_EQ(first.NextLine(), "argv one two words");

	std::list<team_id> teams;
	be_roster->GetAppList(kSignature, &teams);
	EXPECT_EQ(teams, std::list<team_id>{first.Pid()});

	// Another executable under the same signature without the flag is an
	// instance of its own.
	ChildProcess other;
	ASSERT_TRUE(other.Start({helper_path("app_peer")}));
	EXPECT_EQ(other.NextLine(), ready_line(other));
}


TEST_F(LaunchTest, LaunchesAtOnceMakeExactlyOneInstance)
{
	const int kLaunches = 5;
	std::vector<std::unique_ptr<ChildProcess>> peers;
	for (int i = 0; i < kLaunches; i++) {
		peers.emplace_back(new ChildProcess);
		ASSERT_TRUE(peers.back()->Start(
			{helper_path("app_single_peer"), "launch" + std::to_string(i)}));
	}

	// Every launch but one exits at once; the one that stays is the
	// instance and hears of all the others.
	ChildProcess* instance = NULL;
	std::set<std::string> heard;
	for (auto& peer : peers) {
		std::string line = peer->NextLine();
		if (line.rfind("ready", 0) == 0 || line.rfind("argv", 0) == 0) {
			EXPECT_EQ(instance, nullptr) << "a second instance";
			instance = peer.get();
			// This line is already taken from the pipe, so its arguments have to be noted now or
			// the loop below would wait for them in vain.
			if (line.rfind("argv ", 0) == 0)
				heard.insert(line.substr(5));
			// The instance keeps running, so waiting for its exit would only time out.
			continue;
		}
		EXPECT_EQ(peer->Wait(20000), 0);
	}
	ASSERT_NE(instance, nullptr);

	// Ends when launch0 to launch4 have all been heard, or at an empty line, so a lost launch
	// fails the count below instead of hanging the test.
	while (heard.size() < (size_t)kLaunches) {
		std::string line = instance->NextLine();
		if (line.empty())
			break;
		if (line.rfind("argv ", 0) == 0)
			heard.insert(line.substr(5));
	}
	// Its own arguments and those of the four it absorbed.
	EXPECT_EQ(heard.size(), (size_t)kLaunches);
	EXPECT_TRUE(be_roster->IsRunning(kSignature));
}


TEST_F(LaunchTest, ExclusiveLaunchGoesToAnyInstanceOfTheSignature)
{
	ChildProcess running;
	ASSERT_TRUE(running.Start({helper_path("app_peer")}));
	ASSERT_EQ(running.NextLine(), ready_line(running));

	ChildProcess exclusive;
	ASSERT_TRUE(exclusive.Start({helper_path("app_exclusive_peer"), "handed"}));
	EXPECT_EQ(exclusive.Wait(20000), 0);
	EXPECT_EQ(running.NextLine(), "argv handed");

	// With nothing of that signature running it starts as usual.
	running.Kill();
	ChildProcess alone;
	ASSERT_TRUE(alone.Start({helper_path("app_exclusive_peer")}));
	EXPECT_EQ(alone.NextLine(), ready_line(alone));
	app_info info;
	ASSERT_EQ(be_roster->GetAppInfo(kSignature, &info), B_OK);
	EXPECT_EQ(info.team, alone.Pid());
	EXPECT_EQ(info.flags, (uint32)B_EXCLUSIVE_LAUNCH);
}


TEST_F(LaunchTest, SingleLaunchGoesToTheInstanceOfAnyExecutableOfTheSignature)
{
	// An installed copy and a build of the same program.
	std::string folder = use_private_runtime();
	std::string copy = folder + "/installed_single_peer";
	// The copy has another path but the same content, so only the signature links the two
	// launches.
	std::filesystem::copy_file(helper_path("app_single_peer"), copy);

	ChildProcess first;
	ASSERT_TRUE(first.Start({copy}));
	ASSERT_EQ(first.NextLine(), ready_line(first));

	ChildProcess second;
	ASSERT_TRUE(second.Start({helper_path("app_single_peer"), "from build"}));
	EXPECT_EQ(second.Wait(20000), 0);
	EXPECT_EQ(second.NextLine(1000), "");
	EXPECT_EQ(first.NextLine(), "argv from build");
	std::list<team_id> teams;
	be_roster->GetAppList(kSignature, &teams);
	EXPECT_EQ(teams, std::list<team_id>{first.Pid()});
}


TEST_F(LaunchTest, HungInstanceDoesNotHoldUpOtherStarts)
{
	ChildProcess hung;
	ASSERT_TRUE(hung.Start({helper_path("app_single_peer")}));
	ASSERT_EQ(hung.NextLine(), ready_line(hung));
	// A stopped process still exists and keeps its sockets open, but answers nothing.
	hung.Signal(SIGSTOP);

	// This launch hands itself to the hung instance and waits for its
	// answer: once connected, it holds its own port's socket and one to
	// the instance.
	ChildProcess waiting;
	ASSERT_TRUE(waiting.Start({helper_path("app_single_peer"), "late"}));
	ASSERT_TRUE(wait_for([&]() { return count_sockets(waiting.Pid()) >= 2; }));

	// Another program starts meanwhile.
	setenv("PEER_SIGNATURE", "application/x-vnd.tuckbox-test-other", 1);
	ChildProcess other;
	ASSERT_TRUE(other.Start({helper_path("app_single_peer")}));
	EXPECT_EQ(other.NextLine(), ready_line(other));
	// Checked after the other program is ready: had that start waited its turn, the pending launch
	// would have ended first.
	EXPECT_FALSE(has_ended(waiting.Pid()))
		<< "the other program started only once the launch gave up";

	// Once resumed, the instance can answer, and the pending launch exits with 0 like any other
	// that was handed over.
	hung.Signal(SIGCONT);
	EXPECT_EQ(waiting.Wait(20000), 0);
}
