/*
 * Starts real peer programs under one signature and checks which of them stays running when launch
 * flags limit the instances. The fixture hands the signature over in PEER_SIGNATURE, and the peers
 * report on their output: "ready" with a process id, or "argv" with arguments they received. Those
 * lines are also the synchronisation between the processes, except where launches are meant to
 * race. The roster is then asked whether it agrees.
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

#include <gtest/gtest.h>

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

	void TearDown() override { unsetenv("PEER_SIGNATURE"); }
};


std::string
ready_line(const ChildProcess& peer)
{
	return "ready " + std::to_string(peer.Pid());
}

} // unnamed namespace


TEST_F(LaunchTest, SecondLaunchOfASingleLaunchAppGoesToTheRunningOne)
{
	ChildProcess first;
	ASSERT_TRUE(first.Start({helper_path("app_single_peer")}));
	// Without this wait the two launches would race, and either could become the instance.
	ASSERT_EQ(first.NextLine(), ready_line(first));

	ChildProcess second;
	ASSERT_TRUE(
		second.Start({helper_path("app_single_peer"), "one", "two words"}));
	EXPECT_EQ(second.Wait(20000), 0);
	// An empty line means that nothing was printed in time, so the second peer never became ready.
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
		// An absorbed launch's "argv" line may come before the instance's own "ready", so either
		// one marks it. rfind with position 0 tests for a prefix.
		if (line.rfind("ready", 0) == 0 || line.rfind("argv", 0) == 0) {
			EXPECT_EQ(instance, nullptr) << "a second instance";
			instance = peer.get();
			if (line.rfind("argv ", 0) == 0)
				heard.insert(line.substr(5));
			continue;
		}
		EXPECT_EQ(peer->Wait(20000), 0);
	}
	ASSERT_NE(instance, nullptr);

	// The set ignores repeats. An empty line ends the loop, so a lost launch shows as a wrong
	// count and not as an endless wait.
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
	// The running peer is another executable without this flag; the shared signature alone
	// decides.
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
