#ifndef _TUCKBOX_PROGRAM_TEST_H
#define _TUCKBOX_PROGRAM_TEST_H

#include "ChildProcess.h"
#include "TestEnvironment.h"
#include "WindowManager.h"
#include "X11TestClient.h"
#include "XdndSourceProcess.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The tuckbox program on an X server of the test's own, in a home folder of
// the test's own, and a stand-in file manager to drop files on its windows.
class TuckboxProgramTest : public ::testing::Test {
protected:
	// Starts the server (with openbox on it when asked) and makes a home
	// folder /tmp/<prefix>-XXXXXX with an empty folder fFolder in it. Call
	// with ASSERT_NO_FATAL_FAILURE.
	void MakeHome(const char* prefix, bool withWindowManager = false)
	{
		unsetenv("TUCKBOX_DISPLAY");
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		if (withWindowManager) {
			ASSERT_TRUE(fWindowManager.Start(&error)) << error;
		}
		ASSERT_TRUE(fClient.Connect());

		std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern.data()));
		fHome = pattern;
		// A runtime folder and configuration of its own: the program is
		// launched once per test, and single launch and the roster must see
		// only this test's programs.
		use_private_home(fHome, ".local/share");

		fFolder = fHome / "folder";
		std::filesystem::create_directories(fFolder);
	}

	// Starts the program (the build's, or the one at path) and waits for
	// its creator window. Call with ASSERT_NO_FATAL_FAILURE.
	void StartProgram(const std::string& path = helper_path("tuckbox"))
	{
		ASSERT_TRUE(fProgram.Start({path}, fProgramErrorsToo));
		fCreator = fClient.WaitForWindow("Tuck box", 20000);
		ASSERT_NE(XCB_WINDOW_NONE, fCreator);
	}

	void TearDown() override
	{
		fProgram.Wait(0);
		std::error_code ignored;
		std::filesystem::remove_all(fHome, ignored);
	}

	static void Touch(const std::filesystem::path& path)
	{
		int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
		if (fd >= 0)
			close(fd);
	}

	// Waits until a folder view drawn at (left, top) in window has its
	// bottom edge at top + bottom, as its left outline column (below the
	// dragger) shows.
	bool WaitForView(xcb_window_t window, int left, int top, int bottom)
	{
		return wait_until(
			[&]() {
				// A window's pixels under another window are undefined: the
				// drag's outline, where the view is about to land, must be gone.
				if (!fClient.TopLevelsOfType("_NET_WM_WINDOW_TYPE_DND").empty())
					return false;
				std::vector<uint32_t> column = fClient.ReadPixels(window, left,
					top, 1, bottom + 2);
				if (column.size() != (size_t)bottom + 2)
					return false;
				return column[bottom] == kBlack && column[bottom + 1] != kBlack
					&& column[14] == kBlack;
			},
			20000);
	}

	// Presses at (x, y) and moves out of the drag threshold, in steps the
	// program sees one by one.
	void PressAndStartDrag(int x, int y)
	{
		fClient.MovePointer(x, y);
		short_pause();
		fClient.PressButton(1);
		short_pause();
		for (int step = 1; step <= 5; step++) {
			fClient.MovePointer(x + 2 * step, y + step);
			short_pause();
		}
	}

	// Moves from (x, y) to (toX, toY) in steps.
	void MoveInSteps(int x, int y, int toX, int toY)
	{
		const int kSteps = 12;
		for (int step = 1; step <= kSteps; step++) {
			fClient.MovePointer(x + (toX - x) * step / kSteps,
				y + (toY - y) * step / kSteps);
			short_pause();
		}
	}

	// Keeps nudging the pointer at (x, y) until check() holds: the program
	// takes over the drag when the pointer moves after it began.
	bool NudgeUntil(int x, int y, const std::function<bool()>& check)
	{
		int nudge = 0;
		return wait_until(
			[&]() {
				fClient.MovePointer(x + (nudge++ % 2), y);
				return check();
			},
			20000);
	}

	// Presses at (x, y) and drags to (toX, toY), outside our windows, until
	// the program has handed the drag to X; the button stays down. Call
	// with ASSERT_NO_FATAL_FAILURE.
	void DragOutTo(int x, int y, int toX, int toY)
	{
		PressAndStartDrag(x, y);
		MoveInSteps(x + 10, y + 5, toX, toY);
		ASSERT_TRUE(NudgeUntil(toX, toY, [&]() {
			return fClient.SelectionOwner("XdndSelection") != XCB_WINDOW_NONE;
		}));
	}

	// Starts a shelf host (the build's, or the one at program) on a shelf
	// file in the home folder and puts its window at (kShelfLeft,
	// kShelfTop), beside the holder window rather than over it. Call with
	// ASSERT_NO_FATAL_FAILURE.
	void StartShelf(ChildProcess* shelf, xcb_window_t* window,
		const std::string& program = helper_path("shelfhost"))
	{
		ASSERT_TRUE(shelf->Start({program, (fHome / "shelf-file").string()}));
		*window = fClient.WaitForWindow("Shelf", 20000);
		ASSERT_NE(XCB_WINDOW_NONE, *window);
		uint32_t place[] = {kShelfLeft, kShelfTop};
		xcb_configure_window(fClient.Connection(), *window,
			XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
		ASSERT_TRUE(wait_until([&]() {
			int x, y, width, height;
			return fClient.Geometry(*window, &x, &y, &width, &height)
				&& x == kShelfLeft && y == kShelfTop;
		}));
	}

	// Drags the dragger of the folder view whose top-left corner is at the
	// screen point (left, top) onto the shelf and lets go there. The
	// replicant then stands where its outline was let go: the drag holds
	// it where the button went down, (3, 3) into the view, so its corner is
	// that far up and left of the release, at (kShelfViewLeft,
	// kShelfViewTop) in the shelf. Call with ASSERT_NO_FATAL_FAILURE.
	void TearOffToShelf(int left, int top)
	{
		ASSERT_NO_FATAL_FAILURE(DragOutTo(left + 3, top + 3,
			kShelfLeft + kShelfViewLeft + 3, kShelfTop + kShelfViewTop + 3));
		fClient.ReleaseButton(1);
	}

	static const int kShelfLeft = 450;
	static const int kShelfTop = 350;
	static const int kShelfViewLeft = 143;
	static const int kShelfViewTop = 95;

	// Drags path from a stand-in file manager onto the screen point (x, y)
	// over window; the stand-in's answer to the drop.
	std::string DropOn(xcb_window_t window, int x, int y,
		const std::string& path)
	{
		XdndSourceProcess source;
		if (!source.Launch(window, {"--uri", "file://" + path}))
			return "not started";
		source.Command("enter");
		source.Command("move " + std::to_string(x) + " " + std::to_string(y));
		std::string answer = source.Command("drop");
		source.WriteLine("quit");
		source.Wait(10000);
		return answer;
	}

	// Drops path on the creator window, as a file manager would.
	std::string DropOnCreator(const std::filesystem::path& path)
	{
		return DropOn(fCreator, kCreatorLeft + 50, kCreatorTop + 10,
			path.string());
	}

	// Drops the folder on the creator window and waits for the holder
	// window that opens for it.
	xcb_window_t OpenHolder()
	{
		EXPECT_EQ("finished accept=1 action=XdndActionCopy",
			DropOnCreator(fFolder));
		xcb_window_t holder = fClient.WaitForWindow("Replicant holder", 20000);
		EXPECT_NE(XCB_WINDOW_NONE, holder);
		return holder;
	}

	// The frames the program opens its windows at.
	static constexpr int kHolderLeft = 100;
	static constexpr int kHolderTop = 100;
	static constexpr int kCreatorLeft = 50;
	static constexpr int kCreatorTop = 50;

	// The folder view's outline, its background, and its outline while a
	// drag it takes hovers over it; green and blue for the tests' own
	// pictures.
	static constexpr uint32_t kBlack = 0x000000;
	static constexpr uint32_t kWhite = 0xffffff;
	static constexpr uint32_t kRed = 0xff0000;
	static constexpr uint32_t kGreen = 0x00ff00;
	static constexpr uint32_t kBlue = 0x0000ff;

	XvfbServer fServer;
	WindowManager fWindowManager;
	X11TestClient fClient;
	std::filesystem::path fHome;
	std::filesystem::path fFolder;
	ChildProcess fProgram;
	// The program's standard error comes with its output.
	bool fProgramErrorsToo = false;
	xcb_window_t fCreator = XCB_WINDOW_NONE;
};

#endif
