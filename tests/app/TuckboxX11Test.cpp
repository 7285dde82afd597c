// The tuckbox program on a real X server: a folder dropped from a file
// manager opens a holder window, its rows show, the toggle box collapses
// it, a drag hovering over the collapsed view turns it red, and closing the
// creator window ends the program.

#include "TuckboxProgramTest.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class TuckboxX11Test : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-e2e"));
		for (const char* name : {"bbbbbbbbbbbb", "a", "cc"})
			Touch(fFolder / name);
		ASSERT_NO_FATAL_FAILURE(StartProgram());
	}

	// Opens the folder's holder and waits for its three rows, which make
	// the view 18 + 19 * 3 high; the view's right edge in *right. Call with
	// ASSERT_NO_FATAL_FAILURE.
	void OpenHolderWithRows(xcb_window_t* holder, int* right)
	{
		*holder = OpenHolder();
		ASSERT_NE(XCB_WINDOW_NONE, *holder);
		ASSERT_TRUE(WaitForView(*holder, 75, right));
		ASSERT_GT(*right, 30);
	}

	// The folder view's right edge: where its title strip separator (black,
	// from x = 0 at y = 14) ends; -1 before it is drawn.
	int ViewRight(xcb_window_t holder)
	{
		std::vector<uint32_t> line = fClient.ReadPixels(holder, 0, 14, 201, 1);
		int right = -1;
		while (right + 1 < (int)line.size() && line[right + 1] == kBlack)
			right++;
		return right;
	}

	// Waits until the view is drawn with its bottom edge at bottom, as its
	// right outline (clear of the dragger in the top-left corner) shows,
	// and tells its right edge. The view may be drawn at other sizes first.
	bool WaitForView(xcb_window_t holder, int bottom, int* right)
	{
		return wait_until([&]() {
			*right = ViewRight(holder);
			if (*right < 0)
				return false;
			std::vector<uint32_t> column = fClient.ReadPixels(holder, *right, 0,
				1, 201);
			int last = -1;
			while (last + 1 < (int)column.size() && column[last + 1] == kBlack)
				last++;
			return last == bottom;
		});
	}

	// How far right anything but the view's white reaches in row k.
	int RowExtent(xcb_window_t holder, int k, int viewRight)
	{
		int top = 16 + 19 * k;
		std::vector<uint32_t> band = fClient.ReadPixels(holder, 0, top,
			viewRight, 17);
		int extent = -1;
		for (int y = 0; y < 17; y++) {
			for (int x = 2; x < viewRight; x++) {
				if (band[y * viewRight + x] != kWhite && x > extent)
					extent = x;
			}
		}
		return extent;
	}
};

// The program's errors in its output pipe too.
class TuckboxDestroyedX11Test : public TuckboxX11Test {
protected:
	void SetUp() override
	{
		fProgramErrorsToo = true;
		TuckboxX11Test::SetUp();
	}
};

} // namespace


TEST_F(TuckboxX11Test, DroppedFolderOpensAHolderWithOneRowPerEntryInOrder)
{
	xcb_window_t holder;
	int right;
	ASSERT_NO_FATAL_FAILURE(OpenHolderWithRows(&holder, &right));
	EXPECT_EQ((X11Geometry{kHolderLeft, kHolderTop, 201, 201}),
		fClient.Geometry(holder));

	// In name order: "a", "bbbbbbbbbbbb", "cc", each row as wide as its
	// name, so the widths tell the order.
	int first = RowExtent(holder, 0, right);
	int second = RowExtent(holder, 1, right);
	int third = RowExtent(holder, 2, right);
	EXPECT_GT(first, 2);
	EXPECT_LT(first, third);
	EXPECT_LT(third, second);
}


TEST_F(TuckboxX11Test, FileCreatedInTheFolderAppearsAsARow)
{
	xcb_window_t holder;
	int right;
	ASSERT_NO_FATAL_FAILURE(OpenHolderWithRows(&holder, &right));
	Touch(fFolder / "dd");
	EXPECT_TRUE(WaitForView(holder, 94, &right));
}


TEST_F(TuckboxX11Test, ToggleBoxClickCollapsesAndHoverTurnsItRed)
{
	xcb_window_t holder;
	int right;
	ASSERT_NO_FATAL_FAILURE(OpenHolderWithRows(&holder, &right));

	// The toggle box is (right - 11, 3) - (right - 3, 11).
	fClient.Click(kHolderLeft + right - 7, kHolderTop + 7);
	ASSERT_TRUE(WaitForView(holder, 14, &right));
	fClient.MovePointer(1000, 740);

	// A file manager's drag over the collapsed view: red outline, black
	// again once it leaves.
	XdndSourceProcess source;
	ASSERT_TRUE(source.Launch(holder, {"--uri", "file://" + fFolder.string()}));
	ASSERT_NE("no answer", source.Command("enter"));
	ASSERT_EQ("status accept=1 action=XdndActionCopy",
		source.Command("move " + std::to_string(kHolderLeft + 20) + " "
			+ std::to_string(kHolderTop + 7)));
	EXPECT_TRUE(fClient.WaitForPixel(holder, right, 0, kRed, 10000));
	EXPECT_TRUE(fClient.WaitForPixel(holder, 0, 14, kRed, 10000));

	ASSERT_NE("no answer", source.Command("leave"));
	EXPECT_TRUE(fClient.WaitForPixel(holder, right, 0, kBlack, 10000));
	source.WriteLine("quit");
	EXPECT_EQ(0, source.Wait(10000));
}


TEST_F(TuckboxX11Test, ClosingTheCreatorWindowEndsTheProgram)
{
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	fClient.SendDeleteWindow(fCreator);
	EXPECT_EQ(0, fProgram.Wait(20000));
	EXPECT_FALSE(fClient.IsViewable(holder));
}


// Another client destroying our X windows (xdotool windowclose, a session
// tool) closes them as the user would: the holder goes and the program goes
// on; the creator's end ends the program, with status 0 and no X error
// printed for the dead windows.
TEST_F(TuckboxDestroyedX11Test, WindowsCloseAsByTheUser)
{
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	xcb_destroy_window(fClient.Connection(), holder);
	fClient.Sync();
	// Still running: a second drop opens a new holder.
	xcb_window_t second = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, second);
	EXPECT_NE(holder, second);

	xcb_destroy_window(fClient.Connection(), fCreator);
	fClient.Sync();
	EXPECT_EQ(0, fProgram.Wait(20000));
	std::string line;
	while (fProgram.ReadLine(&line, 5000))
		EXPECT_EQ(std::string::npos, line.find("x11: error")) << line;
}


TEST_F(TuckboxX11Test, DroppedFileGetsAnAlertThatEnterDismisses)
{
	EXPECT_EQ("finished accept=1 action=XdndActionCopy",
		DropOnCreator(fFolder / "a"));
	xcb_window_t alert = fClient.WaitForWindow("title", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, alert);
	EXPECT_EQ(fClient.Atom("_NET_WM_WINDOW_TYPE_DIALOG"),
		fClient.Property32(alert, "_NET_WM_WINDOW_TYPE").at(0));

	// Without a window manager too, the alert shown for the drop has the
	// keyboard, wherever the pointer is.
	EXPECT_TRUE(wait_until([&]() { return fClient.InputFocus() == alert; }));
	fClient.MovePointer(1000, 740);
	ASSERT_TRUE(fClient.TypeKey(0xff0d)); // Return
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(alert); }));
	// Neither the drop nor the key opened a holder: the one a later drop
	// opens is the only one.
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	EXPECT_EQ(std::vector<xcb_window_t>{holder},
		fClient.WindowsTitled("Replicant holder"));
}


TEST(TuckboxWithoutDisplay, SaysHowToRunAndFails)
{
	// A runtime folder of its own, so that no running instance of another
	// test takes the launch over; and a home of its own, so that the
	// application's records land there rather than in the user's.
	char runtime[] = "/tmp/tuckbox-nodisplay-XXXXXX";
	ASSERT_NE(nullptr, mkdtemp(runtime));
	ChildProcess program;
	ASSERT_TRUE(
		program.Start({"/usr/bin/env", "-u", "DISPLAY", "-u", "TUCKBOX_DISPLAY",
						  "-u", "WAYLAND_DISPLAY", "-u", "XDG_DATA_HOME", "-u",
						  "XDG_CONFIG_HOME",
						  std::string("XDG_RUNTIME_DIR=") + runtime,
						  std::string("HOME=") + runtime,
						  helper_path("tuckbox")},
			true));
	std::string output = program.ReadRest();
	EXPECT_NE(0, program.Wait(20000));
	EXPECT_EQ(
		"tuckbox: no display: set DISPLAY to run on X11, "
		"WAYLAND_DISPLAY to run on Wayland, or TUCKBOX_DISPLAY=headless\n",
		output);
	std::error_code ignored;
	std::filesystem::remove_all(runtime, ignored);
}


// A desktop session ending sends SIGTERM: the program quits as on a quit
// request, with status 0, and every trace line reaches its piped output.
TEST_F(TuckboxX11Test, TerminateSignalQuitsLikeARequestAndKeepsTheTrace)
{
	xcb_window_t holder;
	int right;
	ASSERT_NO_FATAL_FAILURE(OpenHolderWithRows(&holder, &right));
	ASSERT_EQ(0, kill(fProgram.Pid(), SIGTERM));
	EXPECT_EQ(0, fProgram.Wait(20000));

	std::vector<std::string> lines;
	std::string line;
	while (fProgram.ReadLine(&line, 5000))
		lines.push_back(line);
	ASSERT_FALSE(lines.empty());
	EXPECT_EQ("Done fetching files", lines.back());
	for (const char* name : {"a", "bbbbbbbbbbbb", "cc"}) {
		std::string path = "Path: " + (fFolder / name).string();
		EXPECT_EQ(1, std::count(lines.begin(), lines.end(), path)) << path;
	}
	EXPECT_EQ(1,
		std::count(lines.begin(), lines.end(), "ReplicantView::Init()"));
}
