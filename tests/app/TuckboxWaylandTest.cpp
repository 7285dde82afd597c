// The tuckbox program on a headless sway: its creator window is a native
// toplevel with the program's app id, it draws its text, keys and close
// requests reach it, a folder dropped on it from another program opens a
// holder with the folder's rows, a row dragged out to a file manager's
// folder goes there, and a folder view torn off lands in the shelf host.

#include "ChildProcess.h"
#include "SwayServer.h"
#include "TestEnvironment.h"
#include "WaylandDragSource.h"
#include "WaylandInput.h"

#include <gtest/gtest.h>

#include "WaitFor.h"

#include <Message.h>
#include <Rect.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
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

	// Opens a holder of a folder of its own with the rows named (in their
	// order: sorted) and puts it at (kHolderLeft, kHolderTop). Call with
	// ASSERT_NO_FATAL_FAILURE.
	void OpenHolder(const std::vector<std::string>& names)
	{
		fFolder = fHome / "folder";
		std::filesystem::create_directories(fFolder);
		for (const std::string& name : names)
			std::ofstream(fFolder / name).put('x');
		WaylandDragSource source;
		ASSERT_NO_FATAL_FAILURE(
			source.Launch(fServer, {"file://" + fFolder.string()}));
		std::string outcome;
		ASSERT_NO_FATAL_FAILURE(source.DropAt(fInput,
			fCreator.x + fCreator.width / 2, fCreator.y + 10, &outcome));
		SwayServer::Toplevel holder;
		ASSERT_TRUE(fServer.WaitForToplevel("Replicant holder", &holder));
		ASSERT_NO_FATAL_FAILURE(
			Place("Replicant holder", kHolderLeft, kHolderTop));
		ASSERT_TRUE(wait_for([&]() { return CountRows() == (int)names.size(); },
			20000000));
	}

	// Moves the floating toplevel titled title to (x, y) and waits until
	// sway shows it there.
	void Place(const std::string& title, int x, int y)
	{
		ASSERT_TRUE(fServer.Command("[title=\"" + title + "\"] move position "
			+ std::to_string(x) + " " + std::to_string(y)));
		ASSERT_TRUE(wait_for([&]() {
			SwayServer::Toplevel toplevel;
			return fServer.WaitForToplevel(title, &toplevel) && toplevel.x == x
				&& toplevel.y == y;
		}));
	}

	// The rows the holder shows, by the height of its folder view: a row
	// is 19 high below the 18 of its title, and the view's black border
	// closes it below the last (-1 while none is drawn).
	int CountRows()
	{
		std::vector<uint32_t> shot = fServer.Screenshot(kHolderLeft, kHolderTop,
			201, 201);
		if (shot.size() != 201u * 201u)
			return -1;
		for (int y = 15; y < 201; y++) {
			bool line = true;
			for (int x = 1; x <= 30 && line; x++)
				line = shot[y * 201 + x] == 0;
			if (line)
				return (y - 18) / 19;
		}
		return -1;
	}

	// Presses at (x, y), goes past the drag threshold and waits until the
	// drag's outline (dark grey, as on X) shows under the pointer: the
	// compositor holds the drag. Then on to (toX, toY) in steps, the button
	// held, until the outline shows there. Call with ASSERT_NO_FATAL_FAILURE.
	void DragTo(int x, int y, int toX, int toY)
	{
		ASSERT_TRUE(fInput.MoveTo(x, y));
		ASSERT_TRUE(fInput.Command("press"));
		ASSERT_TRUE(fInput.MoveTo(x + 4, y + 2));
		ASSERT_NO_FATAL_FAILURE(WaitForOutline(x + 8, y + 4));
		const int kSteps = 6;
		for (int step = 1; step <= kSteps; step++) {
			ASSERT_TRUE(fInput.MoveTo(x + 8 + (toX - x - 8) * step / kSteps,
				y + 4 + (toY - y - 4) * step / kSteps));
		}
		ASSERT_NO_FATAL_FAILURE(WaitForOutline(toX, toY));
	}

	// Moves the pointer to (x, y) and a pixel aside and back until the
	// drag's outline shows near it.
	void WaitForOutline(int x, int y)
	{
		int wiggle = 0;
		ASSERT_TRUE(wait_for(
			[&]() {
				fInput.MoveTo(x + (++wiggle % 2), y);
				return OutlineNear(x, y);
			},
			20000000))
			<< "no drag outline under the pointer at " << x << ", " << y;
	}

	// A run of the outline's grey within 40 pixels of (x, y).
	bool OutlineNear(int x, int y)
	{
		const int kReach = 40;
		std::vector<uint32_t> shot = fServer.Screenshot(x - kReach, y - kReach,
			2 * kReach, 2 * kReach);
		if (shot.size() != 4u * kReach * kReach)
			return false;
		for (int row = 0; row < 2 * kReach; row++) {
			int run = 0;
			for (int column = 0; column < 2 * kReach; column++) {
				run = shot[row * 2 * kReach + column] == 0x505050 ? run + 1 : 0;
				if (run >= 15)
					return true;
			}
		}
		return false;
	}

	// The first line of child's output that starts with prefix.
	static std::string LineStarting(ChildProcess* child, const char* prefix)
	{
		std::string line;
		while (child->ReadLine(&line, 20000)) {
			if (line.rfind(prefix, 0) == 0)
				return line;
		}
		return "nothing";
	}

	// The stand-in file manager's folder window, at (kTargetLeft, kTargetTop).
	void StartTarget(ChildProcess* target, const std::filesystem::path& folder)
	{
		ASSERT_TRUE(target->Start(
			{helper_path("wayland_drop_target"), folder.string()}));
		ASSERT_EQ("ready", target->NextLine());
		ASSERT_NO_FATAL_FAILURE(Place("drop target", kTargetLeft, kTargetTop));
	}

	static const int kHolderLeft = 100;
	static const int kHolderTop = 300;
	static const int kTargetLeft = 650;
	static const int kTargetTop = 300;
	// What the stand-in file manager's window and the shelf host's draw.
	static const uint32_t kPanelGrey = 0xd8d8d8;
	static const uint32_t kShelfWhite = 0xffffff;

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
	std::filesystem::path fFolder;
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


// A row dragged onto a file manager's folder offers our message and its
// file; the file manager moves the file with the move action, and the row
// leaves the list as the node monitor sees the file go.
TEST_F(TuckboxWaylandTest, RowDraggedToAFileManagerMovesItsFileThere)
{
	ASSERT_NO_FATAL_FAILURE(OpenHolder({"a b%", "bbbbbbbbbbbb", "cc"}));
	std::filesystem::path destination = fHome / "destination";
	std::filesystem::create_directories(destination);
	ChildProcess target;
	ASSERT_NO_FATAL_FAILURE(StartTarget(&target, destination));

	// Row "a b%", the first: a name the URI must encode.
	ASSERT_NO_FATAL_FAILURE(DragTo(kHolderLeft + 10, kHolderTop + 24,
		kTargetLeft + 100, kTargetTop + 100));
	EXPECT_EQ("enter types=application/x-vnd.tuckbox-message,text/uri-list",
		LineStarting(&target, "enter"));
	ASSERT_TRUE(fInput.Command("release"));
	EXPECT_EQ("moved a b%", LineStarting(&target, "moved"));
	EXPECT_EQ("finished move", LineStarting(&target, "finished"));
	EXPECT_TRUE(std::filesystem::exists(destination / "a b%"));
	EXPECT_FALSE(std::filesystem::exists(fFolder / "a b%"));

	EXPECT_TRUE(wait_for([&]() { return CountRows() == 2; }, 20000000));

	// The program's trace, whole once it has quit: the node monitor's
	// report of the move, which takes the row out, as on X11.
	fProgram.Signal(SIGTERM);
	EXPECT_EQ(0, fProgram.Wait(20000));
	std::vector<std::string> trace;
	std::string line;
	while (fProgram.ReadLine(&line, 1000))
		trace.push_back(line);
	const std::vector<std::string> kMoved = {"Entry moved", "  remove.",
		"Removing file."};
	EXPECT_NE(trace.end(),
		std::search(trace.begin(), trace.end(), kMoved.begin(), kMoved.end()))
		<< testing::PrintToString(trace);
}


// A drag that ends where nothing takes it moves nothing: let go over a
// folder that refuses it, or over no window at all. The row stays, and the
// next drag of it goes as the first would have.
TEST_F(TuckboxWaylandTest, RefusedOrCancelledDragLosesNothing)
{
	ASSERT_NO_FATAL_FAILURE(OpenHolder({"a", "b"}));
	std::filesystem::path destination = fHome / "destination";
	std::filesystem::create_directories(destination);
	ChildProcess target;
	ASSERT_NO_FATAL_FAILURE(StartTarget(&target, destination));
	target.WriteLine("refuse");
	ASSERT_EQ("ok", target.NextLine());

	struct Case {
		const char* name;
		int x;
		int y;
		bool overTarget;
	};
	const Case kCases[] = {
		{"over a folder that refuses", kTargetLeft + 100, kTargetTop + 100,
			true},
		{"over no window", 900, 80, false},
	};
	for (const Case& drop : kCases) {
		SCOPED_TRACE(drop.name);
		ASSERT_NO_FATAL_FAILURE(
			DragTo(kHolderLeft + 10, kHolderTop + 24, drop.x, drop.y));
		if (drop.overTarget) {
			EXPECT_EQ(0u, LineStarting(&target, "enter").rfind("enter", 0));
		}
		ASSERT_TRUE(fInput.Command("release"));
		if (drop.overTarget) {
			EXPECT_EQ("left", LineStarting(&target, "left"));
		}
		// The outline goes with the drag.
		EXPECT_TRUE(wait_for([&]() { return !OutlineNear(drop.x, drop.y); }));
		EXPECT_TRUE(std::filesystem::exists(fFolder / "a"));
		EXPECT_TRUE(std::filesystem::is_empty(destination));
		EXPECT_EQ(2, CountRows());
	}

	target.WriteLine("accept");
	ASSERT_EQ("ok", LineStarting(&target, "ok"));
	ASSERT_NO_FATAL_FAILURE(DragTo(kHolderLeft + 10, kHolderTop + 24,
		kTargetLeft + 100, kTargetTop + 100));
	ASSERT_TRUE(fInput.Command("release"));
	EXPECT_EQ("moved a", LineStarting(&target, "moved"));
	EXPECT_TRUE(std::filesystem::exists(destination / "a"));
	EXPECT_TRUE(wait_for([&]() { return CountRows() == 1; }, 20000000));
}


// A file manager of the platform in another process answers the drop with
// a move request, as a reply to the drag: the request reaches the row
// through the team port, and the row moves its file there.
TEST_F(TuckboxWaylandTest, RowDroppedOnAPlatformFileManagerMovesItsFileThere)
{
	ASSERT_NO_FATAL_FAILURE(OpenHolder({"a", "b"}));
	std::filesystem::path destination = fHome / "destination";
	std::filesystem::create_directories(destination);
	ChildProcess peer;
	ASSERT_TRUE(peer.Start(
		{helper_path("move_target_peer"), destination.string(), "0", "0"}));
	ASSERT_EQ("ready", peer.NextLine());
	SwayServer::Toplevel window;
	ASSERT_TRUE(fServer.WaitForToplevel("Move target", &window));
	// Wherever sway put it, a point of it that no other window covers,
	// once the window is drawn at the size sway gave it: until then its
	// surface takes no drag there.
	int toX = window.x + window.width - 60;
	int toY = window.y + 60;
	ASSERT_TRUE(fServer.WaitForPixel(window, toX - window.x, toY - window.y,
		kPanelGrey));

	ASSERT_NO_FATAL_FAILURE(
		DragTo(kHolderLeft + 10, kHolderTop + 24, toX, toY));
	ASSERT_TRUE(fInput.Command("release"));
	EXPECT_EQ("asked name=a", LineStarting(&peer, "asked"));
	EXPECT_EQ("replied", LineStarting(&peer, "replied"));
	EXPECT_TRUE(std::filesystem::exists(destination / "a"));
	EXPECT_FALSE(std::filesystem::exists(fFolder / "a"));
	EXPECT_TRUE(wait_for([&]() { return CountRows() == 1; }, 20000000));
}


namespace {

// How many replicants a shelf file holds.
size_t
saved_replicants(const std::filesystem::path& file)
{
	std::ifstream input(file, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(input)),
		std::istreambuf_iterator<char>());
	BMessage shelf;
	if (shelf.Unflatten(bytes.data(), (ssize_t)bytes.size()) != B_OK)
		return 0;
	size_t count = 0;
	BMessage replicant;
	while (shelf.FindMessage("replicant", (int32)count, &replicant) == B_OK)
		count++;
	return count;
}

} // namespace


// The folder view's dragger, dragged into the shelf host (another process
// of ours): our sealed message reaches it through the compositor, and the
// view is recreated there, listing the folder.
TEST_F(TuckboxWaylandTest, DraggerTearsTheViewOffIntoTheShelfHost)
{
	ASSERT_NO_FATAL_FAILURE(OpenHolder({"a", "b", "c"}));
	std::filesystem::path file = fHome / "shelf-file";
	ChildProcess shelf;
	ASSERT_TRUE(shelf.Start({helper_path("shelfhost"), file.string()}));
	SwayServer::Toplevel window;
	ASSERT_TRUE(fServer.WaitForToplevel("Shelf", &window));
	// Wherever sway put it, a point of it that no other window covers,
	// once the shelf is drawn at the size sway gave it.
	int toX = window.x + window.width - 60;
	int toY = window.y + 60;
	ASSERT_TRUE(fServer.WaitForPixel(window, toX - window.x, toY - window.y,
		kShelfWhite));
	ASSERT_NO_FATAL_FAILURE(DragTo(kHolderLeft + 3, kHolderTop + 3, toX, toY));
	ASSERT_TRUE(fInput.Command("release"));
	EXPECT_TRUE(
		wait_for([&]() { return saved_replicants(file) == 1; }, 20000000));
	// The original stays in its holder.
	EXPECT_EQ(3, CountRows());
	shelf.Signal(SIGTERM);
	EXPECT_EQ(0, shelf.Wait(20000));
	EXPECT_EQ(1u, saved_replicants(file));
}


// Any client the drag passes over may ask for our private type: it gets
// nothing before the drop, and what the drop's target gets is sealed for
// the recipient that target named, so that a program that took it and
// drops it on the shelf host is refused. The dragger's own drag still
// lands there.
TEST_F(TuckboxWaylandTest, PlatformMessageTakenByAnotherProgramIsWorthNothing)
{
	ASSERT_NO_FATAL_FAILURE(OpenHolder({"a"}));
	std::filesystem::path file = fHome / "shelf-file";
	ChildProcess shelf;
	ASSERT_TRUE(shelf.Start({helper_path("shelfhost"), file.string()}));
	SwayServer::Toplevel window;
	ASSERT_TRUE(fServer.WaitForToplevel("Shelf", &window));
	ChildProcess target;
	ASSERT_NO_FATAL_FAILURE(StartTarget(&target, fHome / "unused"));
	std::filesystem::path taken = fHome / "taken";
	target.WriteLine("peek " + taken.string());
	ASSERT_EQ("ok", target.NextLine());

	ASSERT_NO_FATAL_FAILURE(DragTo(kHolderLeft + 3, kHolderTop + 3,
		kTargetLeft + 100, kTargetTop + 100));
	EXPECT_EQ("enter types=application/x-vnd.tuckbox-message",
		LineStarting(&target, "enter"));
	EXPECT_EQ("early bytes=0", LineStarting(&target, "early"));
	ASSERT_TRUE(fInput.Command("release"));
	std::string peeked = LineStarting(&target, "peeked");
	ASSERT_EQ(0u, peeked.rfind("peeked bytes=", 0)) << peeked;
	EXPECT_GT(std::stoul(peeked.substr(13)), 64u);

	int toX = window.x + window.width - 60;
	int toY = window.y + 60;
	WaylandDragSource replay;
	ASSERT_NO_FATAL_FAILURE(
		replay.Launch(fServer, {"--message", taken.string()}));
	std::string outcome;
	ASSERT_NO_FATAL_FAILURE(replay.DropAt(fInput, toX, toY, &outcome));
	EXPECT_EQ("cancelled", outcome);
	EXPECT_EQ(0u, saved_replicants(file));

	ASSERT_NO_FATAL_FAILURE(DragTo(kHolderLeft + 3, kHolderTop + 3, toX, toY));
	ASSERT_TRUE(fInput.Command("release"));
	EXPECT_TRUE(
		wait_for([&]() { return saved_replicants(file) == 1; }, 20000000));
	shelf.Signal(SIGTERM);
	EXPECT_EQ(0, shelf.Wait(20000));
}
