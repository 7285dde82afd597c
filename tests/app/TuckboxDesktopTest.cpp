// The tuckbox program on a desktop with a window manager (openbox): the
// windows it shows for the user's actions take the keyboard, a second
// launch brings the running one forward, losing the display ends it with
// a word, and a folder view torn off lands in the shelf host.

#include "TuckboxProgramTest.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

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
		EXPECT_NE(XCB_WINDOW_NONE,
			fClient.WaitForWindow("file manager", 10000));
		fClient.Activate(stranger);
		EXPECT_TRUE(
			wait_until([&]() { return fClient.InputFocus() == stranger; }));
		return stranger;
	}

	// The top of the window manager's stacking order.
	xcb_window_t TopWindow()
	{
		std::vector<xcb_window_t> stacking = fClient.Stacking();
		if (stacking.empty())
			return XCB_WINDOW_NONE;
		return stacking.back();
	}

	bool IsOnTop(xcb_window_t window) { return TopWindow() == window; }

	// A second launch of the program; its exit status, its standard
	// output and error in *output.
	int LaunchAgain(std::string* output)
	{
		ChildProcess again;
		if (!again.Start({helper_path("tuckbox")}, true))
			return -1;
		*output += again.ReadRest();
		return again.Wait(20000);
	}
};

} // namespace


TEST_F(TuckboxDesktopTest, AlertOfADropTakesTheKeyboard)
{
	xcb_window_t stranger = FocusedStranger();
	EXPECT_EQ("finished accept=1 action=XdndActionCopy",
		DropOnCreator(fFolder / "a"));
	xcb_window_t alert = fClient.WaitForWindow("title", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, alert);
	// The window manager names the active window a moment after it gives
	// the focus.
	EXPECT_TRUE(wait_until([&]() {
		return fClient.InputFocus() == alert && fClient.ActiveWindow() == alert;
	})) << "focus 0x"
		<< std::hex << fClient.InputFocus() << " active 0x"
		<< fClient.ActiveWindow() << " stranger 0x" << stranger;

	// Wherever the pointer is, Return goes to the alert.
	fClient.MovePointer(600, 500);
	ASSERT_TRUE(fClient.TypeKey(kReturn));
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(alert); }));
}


TEST_F(TuckboxDesktopTest, SecondLaunchBringsTheRunningOneForward)
{
	// The creator window minimised behind a holder window, which is in
	// front of it: the program's own window comes back, not the holder.
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	fClient.Iconify(fCreator);
	ASSERT_TRUE(wait_until([&]() { return !fClient.IsViewable(fCreator); }));
	FocusedStranger();

	std::string output;
	EXPECT_EQ(0, LaunchAgain(&output));
	EXPECT_EQ("", output);
	// The window manager sets each of these as it gets to it.
	EXPECT_TRUE(wait_until([&]() {
		return fClient.IsViewable(fCreator)
			&& fClient.ActiveWindow() == fCreator
			&& fClient.InputFocus() == fCreator
			&& !fClient.HasState(fCreator, "_NET_WM_STATE_HIDDEN")
			&& IsOnTop(fCreator);
	}));
	EXPECT_FALSE(fClient.HasState(fCreator, "_NET_WM_STATE_HIDDEN"));
	EXPECT_EQ(fCreator, TopWindow());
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
			+ "\", not on \"" + other.Display()
			+ "\": its window is brought "
			  "forward there\n",
		output);
	// The second launch has ended and the running one has come forward:
	// neither left a window on the other display.
	EXPECT_TRUE(
		wait_until([&]() { return fClient.ActiveWindow() == fCreator; }));
	EXPECT_EQ(std::vector<xcb_window_t>{},
		otherClient.WindowsTitled("Tuck box"));
}


TEST_F(TuckboxDesktopTest, LostDisplayEndsTheProgramWithAWordAndAFailure)
{
	ASSERT_NE(XCB_WINDOW_NONE, OpenHolder());
	std::string display = fServer.Display();
	fWindowManager.Stop();
	fServer.Stop();

	int status = fProgram.Wait(20000);
	// Its own failure, not a signal's or a sanitizer's.
	EXPECT_EQ(1, status);
	std::vector<std::string> lines;
	std::string line;
	while (fProgram.ReadLine(&line, 5000))
		lines.push_back(line);
	// Every thread ended and was joined: a sanitizer build reports none
	// left over.
	for (const std::string& said : lines)
		EXPECT_EQ(std::string::npos, said.find("Sanitizer")) << said;
	// Standard error, unbuffered, comes before the rest of the output: the
	// folder view's trace was kept all the same.
	EXPECT_EQ(1,
		std::count(lines.begin(), lines.end(),
			"tuckbox: lost the connection to the X display \"" + display
				+ "\""));
	EXPECT_EQ(1, std::count(lines.begin(), lines.end(), "Done fetching files"));
}


namespace {

class TuckboxIdentityTest : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-identity", true));
		// Launchers hear of completed launches through the root.
		uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_change_window_attributes(fClient.Connection(), fClient.Root(),
			XCB_CW_EVENT_MASK, &mask);
		fClient.Sync();
	}

	// The first startup notification message sent to the root, put
	// together from its pieces; empty when none came in time.
	std::string StartupMessage(int timeoutMs)
	{
		xcb_atom_t begin = fClient.Atom("_NET_STARTUP_INFO_BEGIN");
		xcb_atom_t more = fClient.Atom("_NET_STARTUP_INFO");
		std::string message;
		bool started = false;
		wait_until(
			[&]() {
				while (xcb_generic_event_t* event = xcb_poll_for_event(
						   fClient.Connection())) {
					xcb_client_message_event_t* client
						= (xcb_client_message_event_t*)event;
					bool piece = (event->response_type & 0x7f)
							== XCB_CLIENT_MESSAGE
						&& client->format == 8
						&& (client->type == begin
							|| (started && client->type == more));
					if (piece && message.find('\0') == std::string::npos) {
						started = true;
						message.append((const char*)client->data.data8, 20);
					}
					free(event);
				}
				return message.find('\0') != std::string::npos;
			},
			timeoutMs);
		size_t end = message.find('\0');
		return end == std::string::npos ? std::string()
										: message.substr(0, end);
	}
};

} // namespace


TEST_F(TuckboxIdentityTest, WindowsCarryTheProgramsClassIconAndLaunch)
{
	setenv("DESKTOP_STARTUP_ID", "launcher-1_TIME42", 1);
	ASSERT_NO_FATAL_FAILURE(StartProgram());
	unsetenv("DESKTOP_STARTUP_ID");

	EXPECT_EQ("remove: ID=\"launcher-1_TIME42\"", StartupMessage(10000));
	EXPECT_EQ(std::string("tuckbox\0Tuckbox\0", 16),
		fClient.Property8(fCreator, "WM_CLASS"));
	EXPECT_EQ("launcher-1_TIME42",
		fClient.Property8(fCreator, "_NET_STARTUP_ID"));

	// One picture or more, each its size and that many pixels, some of
	// them opaque.
	std::vector<uint32_t> icon = fClient.Property32(fCreator, "_NET_WM_ICON");
	size_t pictures = 0;
	size_t opaque = 0;
	for (size_t at = 0; at + 2 <= icon.size(); pictures++) {
		uint32_t width = icon[at];
		uint32_t height = icon[at + 1];
		EXPECT_EQ(width, height);
		EXPECT_TRUE(width == 16 || width == 32 || width == 48 || width == 64)
			<< width << " x " << height;
		ASSERT_LE(at + 2 + width * height, icon.size());
		for (size_t i = at + 2; i < at + 2 + width * height; i++)
			opaque += (icon[i] >> 24) == 0xff ? 1 : 0;
		at += 2 + width * height;
	}
	EXPECT_GE(pictures, 1u);
	EXPECT_GT(opaque, 0u);
}


TEST_F(TuckboxDesktopTest, CtrlWClosesTheHolderAndCtrlQQuits)
{
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	ASSERT_TRUE(wait_until([&]() { return fClient.InputFocus() == holder; }));

	const uint32_t kControl = 0xffe3;
	ASSERT_TRUE(fClient.TypeKey('w', kControl));
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(holder); }));
	// Only the holder: the program goes on.
	EXPECT_TRUE(fClient.IsViewable(fCreator));

	fClient.Activate(fCreator);
	ASSERT_TRUE(wait_until([&]() { return fClient.InputFocus() == fCreator; }));
	ASSERT_TRUE(fClient.TypeKey('q', kControl));
	EXPECT_EQ(0, fProgram.Wait(20000));
}


TEST_F(TuckboxDesktopTest, HostWindowOfADropIsActive)
{
	FocusedStranger();
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	EXPECT_TRUE(wait_until([&]() {
		return fClient.InputFocus() == holder
			&& fClient.ActiveWindow() == holder && IsOnTop(holder);
	}));
	EXPECT_EQ(holder, TopWindow());
}


// Tearing a folder view off into the shelf host works the same with a window
// manager framing both windows: the shelf host's window is the one the
// drop went to, and takes the sealed message.
TEST_F(TuckboxDesktopTest, DraggerDroppedOnTheShelfHostRecreatesTheView)
{
	xcb_window_t holder = OpenHolder();
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	// One row: the view is 18 + 19 high.
	ASSERT_TRUE(WaitForView(holder, 0, 0, 37));
	int left, top, width, height;
	ASSERT_TRUE(fClient.Geometry(holder, &left, &top, &width, &height));

	ChildProcess shelf;
	xcb_window_t window;
	ASSERT_NO_FATAL_FAILURE(StartShelf(&shelf, &window));
	ASSERT_NO_FATAL_FAILURE(TearOffToShelf(left, top));
	EXPECT_TRUE(WaitForView(window, kShelfViewLeft, kShelfViewTop, 37));
	fClient.SendDeleteWindow(window);
	EXPECT_EQ(0, shelf.Wait(20000));
}
