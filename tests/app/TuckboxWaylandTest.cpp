// The tuckbox program on a headless sway: its creator window is a native
// toplevel with the program's app id, it draws its text, keys and close
// requests reach it, and a folder dropped on it from another program opens
// a holder with the folder's rows.

#include "ChildProcess.h"
#include "SwayServer.h"
#include "TestEnvironment.h"
#include "WaylandDragSource.h"
#include "WaylandInput.h"

#include <gtest/gtest.h>

#include "WaitFor.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class TuckboxWaylandTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!fServer.Start(&error))
			GTEST_SKIP() << "no sway here: " << error;
		ASSERT_TRUE(fInput.Launch());

		char pattern[] = "/tmp/tuckbox-wayland-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fHome = pattern;
		use_private_home(fHome, ".local/share");

		ASSERT_TRUE(fProgram.Start({helper_path("tuckbox")}));
		ASSERT_TRUE(fServer.WaitForToplevel("Tuck box", &fCreator));
	}

	void TearDown() override
	{
		fProgram.Wait(0);
		fInput.Kill();
		fServer.Stop();
		std::error_code ignored;
		if (!fHome.empty())
			std::filesystem::remove_all(fHome, ignored);
	}

	bool CreatorGone()
	{
		for (const SwayServer::Toplevel& toplevel : fServer.Toplevels()) {
			if (toplevel.title == "Tuck box")
				return false;
		}
		return true;
	}

	SwayServer fServer;
	WaylandInput fInput;
	std::filesystem::path fHome;
	ChildProcess fProgram;
	SwayServer::Toplevel fCreator;
};


// How far a pixel is from another, channel by channel.
int
distance(uint32_t a, uint32_t b)
{
	int total = 0;
	for (int shift = 0; shift < 24; shift += 8)
		total += abs((int)((a >> shift) & 0xff) - (int)((b >> shift) & 0xff));
	return total;
}

} // namespace


TEST_F(TuckboxWaylandTest, CreatorWindowIsANativeToplevelShowingItsText)
{
	EXPECT_EQ("tuckbox", fCreator.appId);
	EXPECT_TRUE(fCreator.floating);
	EXPECT_EQ(171, fCreator.width);
	EXPECT_EQ(21, fCreator.height);

	// "Drop a folder here", centred: dark ink on the window's own light
	// background, across its middle and nowhere near its sides.
	uint32_t desktop = fServer.Screenshot(0, 0, 1, 1).at(0);
	int width = fCreator.width;
	int height = fCreator.height;
	int inkLeft = width, inkRight = -1, ink = 0;
	uint32_t background = 0;
	ASSERT_TRUE(wait_for(
		[&]() {
			std::vector<uint32_t> shot = fServer.Screenshot(fCreator.x,
				fCreator.y, width, height);
			if (shot.size() != (size_t)width * height)
				return false;
			background = shot[2 * width + 2];
			inkLeft = width;
			inkRight = -1;
			ink = 0;
			for (int y = 0; y < height; y++) {
				for (int x = 0; x < width; x++) {
					if (distance(shot[y * width + x], background) < 300)
						continue;
					ink++;
					inkLeft = std::min(inkLeft, x);
					inkRight = std::max(inkRight, x);
				}
			}
			return ink >= 40;
		},
		20000000));
	EXPECT_GT(distance(background, desktop), 100);
	EXPECT_GT(inkLeft, 20);
	EXPECT_LT(inkLeft, width / 2 - 30);
	EXPECT_LT(inkRight, width - 20);
	EXPECT_GT(inkRight, width / 2 + 30);
}


TEST_F(TuckboxWaylandTest, CommandQQuitsTheProgram)
{
	ASSERT_TRUE(fInput.Key("q", "ctrl"));
	EXPECT_EQ(0, fProgram.Wait(20000));
}


TEST_F(TuckboxWaylandTest, CloseRequestEndsTheProgram)
{
	ASSERT_TRUE(fServer.Command("[app_id=\"tuckbox\"] kill"));
	EXPECT_EQ(0, fProgram.Wait(20000));
	EXPECT_TRUE(wait_for([&]() { return CreatorGone(); }));
}


TEST_F(TuckboxWaylandTest, DroppedFolderOpensAHolderWithItsRows)
{
	std::filesystem::path folder = fHome / "folder";
	std::filesystem::create_directories(folder);
	for (const char* name : {"bbbbbbbbbbbb", "a", "cc"})
		std::ofstream(folder / name).put('x');
	WaylandDragSource source;
	ASSERT_NO_FATAL_FAILURE(
		source.Launch(fServer, {"file://" + folder.string()}));
	std::string outcome;
	ASSERT_NO_FATAL_FAILURE(source.DropAt(fInput,
		fCreator.x + fCreator.width / 2, fCreator.y + 10, &outcome));
	EXPECT_EQ("finished copy", outcome);

	SwayServer::Toplevel holder;
	ASSERT_TRUE(fServer.WaitForToplevel("Replicant holder", &holder));
	EXPECT_EQ("tuckbox", holder.appId);
	EXPECT_EQ(201, holder.width);
	EXPECT_EQ(201, holder.height);
	// The folder view: its black title strip separator at y = 14, and
	// below it one row of ink for each entry, the longest name's widest.
	std::vector<int> extents;
	EXPECT_TRUE(wait_for(
		[&]() {
			std::vector<uint32_t> shot = fServer.Screenshot(holder.x, holder.y,
				201, 201);
			if (shot.size() != 201u * 201u)
				return false;
			int right = -1;
			while (right + 1 < 201 && shot[14 * 201 + right + 1] == 0)
				right++;
			if (right < 30)
				return false;
			extents.clear();
			for (int k = 0; k < 3; k++) {
				int extent = -1;
				for (int y = 16 + 19 * k; y < 33 + 19 * k; y++) {
					for (int x = 2; x < right; x++) {
						if (shot[y * 201 + x] != 0xffffff)
							extent = std::max(extent, x);
					}
				}
				extents.push_back(extent);
			}
			return extents[0] > 2 && extents[1] > extents[2]
				&& extents[2] > extents[0];
		},
		20000000))
		<< testing::PrintToString(extents);
}


// A file that is no folder: the alert says so, in a window of its own that
// the keyboard's Enter closes, and the program goes on.
TEST_F(TuckboxWaylandTest, DroppedFileIsRefusedByAnAlert)
{
	std::filesystem::path file = fHome / "plain-file";
	std::ofstream(file).put('x');
	WaylandDragSource source;
	ASSERT_NO_FATAL_FAILURE(
		source.Launch(fServer, {"file://" + file.string()}));
	std::string outcome;
	ASSERT_NO_FATAL_FAILURE(source.DropAt(fInput,
		fCreator.x + fCreator.width / 2, fCreator.y + 10, &outcome));
	EXPECT_EQ("finished copy", outcome);

	SwayServer::Toplevel alert;
	ASSERT_TRUE(fServer.WaitForToplevel("title", &alert));
	EXPECT_EQ("tuckbox", alert.appId);
	EXPECT_TRUE(wait_for([&]() {
		for (const SwayServer::Toplevel& shown : fServer.Toplevels()) {
			if (shown.title == "title")
				return shown.focused;
		}
		return false;
	}));
	ASSERT_TRUE(fInput.Key("Return"));
	EXPECT_TRUE(wait_for([&]() {
		for (const SwayServer::Toplevel& shown : fServer.Toplevels()) {
			if (shown.title == "title")
				return false;
		}
		return true;
	}));
	EXPECT_FALSE(CreatorGone());
	EXPECT_TRUE(fProgram.IsRunning());
}


// A second launch ends at once and brings the creator window forward over
// a window of another program, with the activation token of its launch
// (here one no compositor issued, which sway refuses) or with none: the
// running instance asks for one of its own.
TEST_F(TuckboxWaylandTest, SecondLaunchBringsTheCreatorForward)
{
	const char* const kTokens[] = {NULL, "a-token-of-no-launch"};
	WaylandDragSource other;
	ASSERT_NO_FATAL_FAILURE(other.Launch(fServer, {"file:///tmp"}));
	auto creatorFocused = [&]() {
		for (const SwayServer::Toplevel& toplevel : fServer.Toplevels()) {
			if (toplevel.title == "Tuck box")
				return toplevel.focused;
		}
		return false;
	};
	for (const char* token : kTokens) {
		SCOPED_TRACE(token != NULL ? token : "(no token)");
		ASSERT_TRUE(fServer.Command("[app_id=\"drag-source\"] focus"));
		ASSERT_TRUE(wait_for([&]() { return !creatorFocused(); }));
		if (token != NULL)
			setenv("XDG_ACTIVATION_TOKEN", token, 1);
		ChildProcess second;
		ASSERT_TRUE(second.Start({helper_path("tuckbox")}));
		unsetenv("XDG_ACTIVATION_TOKEN");
		EXPECT_EQ(0, second.Wait(20000));
		EXPECT_TRUE(wait_for(creatorFocused));
	}
	other.Kill();
	other.Wait(20000);
}


// Started by a launcher with its activation token, the program's first
// window comes forward with it as it maps, though sway is told not to focus
// the program's new windows: the launcher's startup feedback ends there.
TEST_F(TuckboxWaylandTest, LaunchTokenBringsTheFirstWindowForward)
{
	ASSERT_TRUE(fServer.Command("[app_id=\"tuckbox\"] kill"));
	ASSERT_EQ(0, fProgram.Wait(20000));
	ASSERT_TRUE(fServer.Command("no_focus [app_id=\"tuckbox\"]"));
	WaylandDragSource other;
	ASSERT_NO_FATAL_FAILURE(other.Launch(fServer, {"file:///tmp"}));

	std::string tokenFile = (fHome / "token").string();
	ASSERT_EQ(0, run_program({helper_path("wayland_launch_token")}, tokenFile));
	std::ifstream file(tokenFile);
	std::string token;
	ASSERT_TRUE(std::getline(file, token));
	setenv("XDG_ACTIVATION_TOKEN", token.c_str(), 1);
	ChildProcess program;
	ASSERT_TRUE(program.Start({helper_path("tuckbox")}));
	unsetenv("XDG_ACTIVATION_TOKEN");
	SwayServer::Toplevel creator;
	ASSERT_TRUE(fServer.WaitForToplevel("Tuck box", &creator));
	EXPECT_TRUE(wait_for([&]() {
		return fServer.WaitForToplevel("Tuck box", &creator) && creator.focused;
	}));
	program.Kill();
	program.Wait(20000);
	other.Kill();
	other.Wait(20000);
}
