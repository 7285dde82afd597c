// Drags out of the tuckbox program on a real X server: a row dropped on a
// file manager's folder window that saves by direct save moves its entry
// there (and leaves the list); destinations that name no plain local place
// move nothing; a dragger's drag carries the folder view into the shelf
// host, another platform process.

#include "TuckboxProgramTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Where the stand-in file manager shows its folder.
const int kTargetLeft = 600;
const int kTargetTop = 300;


class DragOutX11Test : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-dragout"));
		fDestination = fHome / "destination";
		std::filesystem::create_directories(fDestination);
		for (const char* name : {"a", "bbbbbbbbbbbb", "cc"})
			Touch(fFolder / name);

		ASSERT_NO_FATAL_FAILURE(StartProgram());
		fHolder = OpenHolder();
		ASSERT_NE(XCB_WINDOW_NONE, fHolder);
		// Three rows: the view is 18 + 19 * 3 high.
		ASSERT_TRUE(WaitForView(fHolder, 0, 0, 75));
	}

	bool StartTarget(ChildProcess* target,
		const std::vector<std::string>& options)
	{
		std::vector<std::string> arguments = {helper_path("xds_target"),
			"--geometry",
			std::to_string(kTargetLeft) + "," + std::to_string(kTargetTop)
				+ ",200,200"};
		arguments.insert(arguments.end(), options.begin(), options.end());
		std::string line;
		return target->Start(arguments) && target->ReadLine(&line, 20000)
			&& line == "ready";
	}

	// The first line of the target's output that starts with prefix.
	static std::string LineStarting(ChildProcess* target, const char* prefix)
	{
		std::string line;
		while (target->ReadLine(&line, 20000)) {
			if (line.rfind(prefix, 0) == 0)
				return line;
		}
		return "nothing";
	}

	xcb_window_t SelectionOwner()
	{
		return fClient.SelectionOwner("XdndSelection");
	}

	// Drags row "a" (the first) over the target, ready to let go there.
	void DragFirstRowToTarget()
	{
		DragOutTo(kHolderLeft + 10, kHolderTop + 24, kTargetLeft + 100,
			kTargetTop + 100);
	}

	std::filesystem::path fDestination;
	xcb_window_t fHolder = XCB_WINDOW_NONE;
};

} // namespace


TEST_F(DragOutX11Test, RowDroppedOnAFileManagerMovesItsEntryThere)
{
	ChildProcess target;
	ASSERT_TRUE(StartTarget(&target, {"--folder", fDestination.string()}));
	DragFirstRowToTarget();
	EXPECT_EQ("enter types=XdndDirectSave0,application/x-vnd.tuckbox-message",
		LineStarting(&target, "enter"));
	EXPECT_EQ("position action=XdndActionCopy",
		LineStarting(&target, "position"));
	fClient.ReleaseButton(1);

	EXPECT_EQ("saved name=a answer=S", LineStarting(&target, "saved"));
	EXPECT_TRUE(std::filesystem::exists(fDestination / "a"));
	EXPECT_FALSE(std::filesystem::exists(fFolder / "a"));
	// The node monitor takes the row out: two rows are left.
	EXPECT_TRUE(WaitForView(fHolder, 0, 0, 56));
	// The drag is over: the selection is given up.
	EXPECT_TRUE(
		wait_until([&]() { return SelectionOwner() == XCB_WINDOW_NONE; }));
}


TEST_F(DragOutX11Test, DestinationsThatNameNoPlainLocalPlaceMoveNothing)
{
	const std::string folder = fDestination.string();
	const std::vector<std::string> uris = {
		"file://elsewhere.example" + folder + "/a",
		"a",
		"file://" + folder + "/../destination/a",
		"file://" + folder + "/",
		"http://localhost" + folder + "/a",
	};
	for (const std::string& uri : uris) {
		SCOPED_TRACE(uri);
		ChildProcess target;
		ASSERT_TRUE(StartTarget(&target, {"--uri", uri}));
		DragFirstRowToTarget();
		fClient.ReleaseButton(1);
		EXPECT_EQ("saved name=a answer=E", LineStarting(&target, "saved"));
		EXPECT_TRUE(std::filesystem::exists(fFolder / "a"));
		EXPECT_TRUE(std::filesystem::is_empty(fDestination));
		ASSERT_TRUE(
			wait_until([&]() { return SelectionOwner() == XCB_WINDOW_NONE; }));
		target.Wait(0);
	}
}


TEST_F(DragOutX11Test, FileStandingAtTheDestinationIsKept)
{
	{
		std::ofstream existing(fDestination / "a");
		existing << "the user's own";
	}
	ChildProcess target;
	ASSERT_TRUE(StartTarget(&target, {"--folder", fDestination.string()}));
	DragFirstRowToTarget();
	fClient.ReleaseButton(1);
	EXPECT_EQ("saved name=a answer=E", LineStarting(&target, "saved"));
	EXPECT_TRUE(std::filesystem::exists(fFolder / "a"));
	std::ifstream kept(fDestination / "a");
	std::string text;
	std::getline(kept, text);
	EXPECT_EQ("the user's own", text);
}


TEST_F(DragOutX11Test, DraggerDroppedOnTheShelfHostRecreatesTheViewThere)
{
	ChildProcess shelf;
	xcb_window_t window;
	ASSERT_NO_FATAL_FAILURE(StartShelf(&shelf, &window));
	ASSERT_NO_FATAL_FAILURE(TearOffToShelf(kHolderLeft, kHolderTop));
	// It lists the folder: three rows.
	EXPECT_TRUE(WaitForView(window, kShelfViewLeft, kShelfViewTop, 75));
	fClient.SendDeleteWindow(window);
	EXPECT_EQ(0, shelf.Wait(20000));
}


// A file manager of the platform in another process answers the drop
// with a move request, as a reply to the drag: it comes back by the team
// port, and the row moves its entry there.
TEST_F(DragOutX11Test, RowDroppedOnAPlatformFileManagerMovesItsEntryThere)
{
	ChildProcess peer;
	ASSERT_TRUE(
		peer.Start({helper_path("move_target_peer"), fDestination.string(),
			std::to_string(kTargetLeft), std::to_string(kTargetTop)}));
	std::string line;
	ASSERT_TRUE(peer.ReadLine(&line, 20000));
	ASSERT_EQ("ready", line);
	ASSERT_NE(XCB_WINDOW_NONE, fClient.WaitForWindow("Move target", 20000));
	DragFirstRowToTarget();
	fClient.ReleaseButton(1);

	EXPECT_EQ("asked name=a", LineStarting(&peer, "asked"));
	EXPECT_EQ("replied", LineStarting(&peer, "replied"));
	EXPECT_TRUE(std::filesystem::exists(fDestination / "a"));
	EXPECT_FALSE(std::filesystem::exists(fFolder / "a"));
	// The row leaves the list: two rows.
	EXPECT_TRUE(WaitForView(fHolder, 0, 0, 56));
}


// Any client may ask for the drag's selection: our private message goes
// only to the target of the drop, and sealed for it, so that what that
// program took is refused when it drops it on the shelf host.
TEST_F(DragOutX11Test, PlatformMessageTakenByAnotherProgramIsWorthNothing)
{
	ChildProcess shelf;
	xcb_window_t shelfWindow;
	ASSERT_NO_FATAL_FAILURE(StartShelf(&shelf, &shelfWindow));
	ChildProcess target;
	ASSERT_TRUE(StartTarget(&target, {"--peek"}));
	// The folder view's dragger, dragged over the stand-in.
	ASSERT_NO_FATAL_FAILURE(DragOutTo(kHolderLeft + 3, kHolderTop + 3,
		kTargetLeft + 100, kTargetTop + 100));
	EXPECT_EQ("peeked data=none", LineStarting(&target, "peeked"));
	fClient.ReleaseButton(1);

	const std::string prefix
		= "dropped type=application/x-vnd.tuckbox-message data=";
	std::string dropped = LineStarting(&target, "dropped");
	ASSERT_EQ(0u, dropped.rfind(prefix, 0)) << dropped;
	std::string hex = dropped.substr(prefix.size());
	std::string taken;
	for (size_t i = 0; i + 1 < hex.size(); i += 2)
		taken += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
	ASSERT_GT(taken.size(), 64u);
	std::filesystem::path file = fHome / "taken";
	std::ofstream(file, std::ios::binary) << taken;

	XdndSourceProcess source;
	ASSERT_TRUE(source.Launch(shelfWindow,
		{"--message", file.string(), "--seal", "none"}));
	source.Command("enter");
	source.Command("move " + std::to_string(kShelfLeft + 50) + " "
		+ std::to_string(kShelfTop + 50));
	EXPECT_EQ("finished accept=0 action=None", source.Command("drop"));
	source.WriteLine("quit");
	source.Wait(10000);
	fClient.SendDeleteWindow(shelfWindow);
	EXPECT_EQ(0, shelf.Wait(20000));
}
