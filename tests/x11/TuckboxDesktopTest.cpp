// The tuckbox program on a desktop with a window manager (openbox): the
// windows it shows for the user's actions take the keyboard, a second
// launch brings the running one forward, and losing the display ends it
// with a word.

#include "TuckboxProgramTest.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kCreatorLeft = 50;
const int kCreatorTop = 50;
const uint32_t kReturn = 0xff0d;


class TuckboxDesktopTest : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-desktop", true));
		Touch(fFolder / "a");
		fProgramErrorsToo = true;
		ASSERT_NO_FATAL_FAILURE(StartProgram());
	}

	// Another program's window, given the keyboard by the user.
	xcb_window_t FocusedStranger()
	{
		xcb_window_t stranger = fClient.CreateWindow("file manager", 500, 400,
			300, 200);
		EXPECT_NE(XCB_WINDOW_NONE, fClient.WaitForWindow("file manager", 10000));
		fClient.Activate(stranger);
		EXPECT_TRUE(wait_until([&]() {
			return fClient.InputFocus() == stranger;
		}));
		return stranger;
	}

	// A second launch of the program; its exit status, its standard
	// output and error in *output.
	int LaunchAgain(std::string* output)
	{
		ChildProcess again;
		if (!again.Start({ helper_path("tuckbox") }, true))
			return -1;
		std::string line;
		while (again.ReadLine(&line, 20000))
			*output += line + "\n";
		return again.Wait(20000);
	}
};

} // namespace


TEST_F(TuckboxDesktopTest, AlertOfADropTakesTheKeyboard)
{
	xcb_window_t stranger = FocusedStranger();
	EXPECT_EQ("finished accept=1 action=XdndActionCopy",
		DropOn(fCreator, kCreatorLeft + 50, kCreatorTop + 10,
			(fFolder / "a").string()));
	xcb_window_t alert = fClient.WaitForWindow("title", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, alert);
	EXPECT_TRUE(wait_until([&]() { return fClient.InputFocus() == alert; }))
		<< "focus 0x" << std::hex << fClient.InputFocus() << " stranger 0x"
		<< stranger;
	EXPECT_EQ(alert, fClient.ActiveWindow());

	// Wherever the pointer is, Return goes to the alert.
	fClient.MovePointer(600, 500);
	ASSERT_TRUE(fClient.TypeKey(kReturn));
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(alert); }));
}


TEST_F(TuckboxDesktopTest, SecondLaunchBringsTheRunningOneForward)
{
	fClient.Iconify(fCreator);
	ASSERT_TRUE(wait_until([&]() { return !fClient.IsViewable(fCreator); }));
	FocusedStranger();

	std::string output;
	EXPECT_EQ(0, LaunchAgain(&output));
	EXPECT_EQ("", output);
	EXPECT_TRUE(wait_until([&]() {
		return fClient.IsViewable(fCreator)
			&& fClient.ActiveWindow() == fCreator
			&& fClient.InputFocus() == fCreator;
	}));
	std::vector<xcb_window_t> stacking = fClient.Stacking();
	ASSERT_FALSE(stacking.empty());
	EXPECT_EQ(fCreator, stacking.back());
}


TEST_F(TuckboxDesktopTest, SecondLaunchOnAnotherDisplaySaysWhereTheProgramIs)
{
	std::string display = fServer.Display();
	std::string authority = fServer.AuthorityFile();
	XvfbServer other;
	std::string error;
	ASSERT_TRUE(other.Start(&error)) << error;
	std::string output;
	int status = LaunchAgain(&output);
	X11TestClient otherClient;
	ASSERT_TRUE(otherClient.Connect());
	setenv("DISPLAY", display.c_str(), 1);
	setenv("XAUTHORITY", authority.c_str(), 1);

	EXPECT_EQ(0, status);
	EXPECT_EQ("tuckbox: already running on the display \"" + display
		+ "\", not on \"" + other.Display() + "\": its window is brought "
		"forward there\n", output);
	EXPECT_EQ(XCB_WINDOW_NONE, otherClient.WaitForWindow("Tuck box", 500));
	EXPECT_TRUE(wait_until([&]() {
		return fClient.ActiveWindow() == fCreator;
	}));
}


TEST_F(TuckboxDesktopTest, LostDisplayEndsTheProgramWithAWordAndAFailure)
{
	DropOn(fCreator, kCreatorLeft + 50, kCreatorTop + 10, fFolder.string());
	ASSERT_NE(XCB_WINDOW_NONE, fClient.WaitForWindow("Replicant holder", 20000));
	std::string display = fServer.Display();
	fWindowManager.Stop();
	fServer.Stop();

	int status = fProgram.Wait(20000);
	EXPECT_NE(0, status);
	EXPECT_NE(-1, status) << "still running";
	std::vector<std::string> lines;
	std::string line;
	while (fProgram.ReadLine(&line, 5000))
		lines.push_back(line);
	// Standard error, unbuffered, comes before the rest of the output: the
	// folder view's trace was kept all the same.
	EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
		"tuckbox: lost the connection to the X display \"" + display + "\""));
	EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
		"Done fetching files"));
}


TEST_F(TuckboxDesktopTest, HostWindowOfADropIsActive)
{
	FocusedStranger();
	EXPECT_EQ("finished accept=1 action=XdndActionCopy",
		DropOn(fCreator, kCreatorLeft + 50, kCreatorTop + 10,
			fFolder.string()));
	xcb_window_t holder = fClient.WaitForWindow("Replicant holder", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	EXPECT_TRUE(wait_until([&]() {
		return fClient.InputFocus() == holder
			&& fClient.ActiveWindow() == holder;
	}));
	std::vector<xcb_window_t> stacking = fClient.Stacking();
	ASSERT_FALSE(stacking.empty());
	EXPECT_EQ(holder, stacking.back());
}
