// Platform windows on the X11 backend, looked at and driven through an Xvfb
// of the test process's own: pixels read back from the server, input made
// with XTEST, close requests and file drops as a window manager and a file
// manager send them.

#include "ChildProcess.h"
#include "FilledView.h"
#include "RecordedHooks.h"
#include "PlatformWindowTest.h"
#include "TempFolder.h"
#include "XdndSourceProcess.h"
#include "XvfbEnvironment.h"

#include "testing/Harness.h"

#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// One server for the whole process: the screen is made once per process.
::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);


// Fills itself with one colour and records its hooks.
class RecordingView : public FilledView {
public:
	RecordingView(BRect frame, rgb_color color, Log* log) :
		FilledView(frame, "recording", B_FOLLOW_LEFT | B_FOLLOW_TOP, color),
		fLog(log)
	{
	}

	void MouseDown(BPoint where) override
	{
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		Seen seen;
		seen.kind = "down";
		seen.where = where;
		Window()->CurrentMessage()->FindInt32("buttons", (int32*)&seen.buttons);
		fLog->Add(seen);
	}

	void MouseUp(BPoint where) override
	{
		Seen seen;
		seen.kind = "up";
		seen.where = where;
		fLog->Add(seen);
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		Seen seen;
		seen.kind = "moved";
		seen.where = where;
		seen.transit = transit;
		seen.withDrag = drag != NULL;
		if (drag != NULL)
			seen.dragWhat = drag->what;
		fLog->Add(seen);
	}

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		Seen seen;
		seen.kind = "key";
		seen.bytes.assign(bytes, numBytes);
		fLog->Add(seen);
	}

	void MessageReceived(BMessage* message) override
	{
		Seen seen;
		seen.kind = "message";
		seen.what = message->what;
		seen.dropped = message->WasDropped();
		if (seen.dropped)
			seen.dropPoint = message->DropPoint();
		seen.refs = ref_paths(message);
		fLog->Add(seen);
	}

private:
	Log* fLog;
};


class X11BackendTest : public PlatformWindowTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(PlatformWindowTest::SetUp());
		ASSERT_TRUE(fFolder.IsValid());
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
		fWindow = NULL;
	}

	// A window at (100, 100) - (299, 249) with a red view at (10, 10) -
	// (109, 109) of it; the X window that shows it.
	xcb_window_t ShowWindow(const char* title)
	{
		fQuitRecording = new QuitRecordingWindow(BRect(100, 100, 299, 249),
			title, &fLog);
		fWindow = fQuitRecording;
		fView = new RecordingView(BRect(10, 10, 109, 109),
			make_color(255, 0, 0), &fLog);
		fWindow->AddChild(fView);
		return ShowOnServer(fWindow, title, 20, 20, 0xff0000);
	}

	// The one event of kind that the view saw, in *seen. Call with
	// ASSERT_NO_FATAL_FAILURE.
	void TheOnly(const char* kind, Seen* seen)
	{
		std::vector<Seen> all = fLog.Of(kind);
		ASSERT_EQ(1u, all.size());
		*seen = all[0];
	}

	Log fLog;
	BWindow* fWindow = NULL;
	QuitRecordingWindow* fQuitRecording = NULL;
	RecordingView* fView = NULL;
	XdndSourceProcess fSource;
	TempFolder fFolder{"/tmp"};
};

} // namespace


TEST_F(X11BackendTest, WindowShowsItsPixelsAtItsFrame)
{
	xcb_window_t window = ShowWindow("pixels");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	EXPECT_EQ((X11Geometry{100, 100, 200, 150}), fClient.Geometry(window));

	EXPECT_EQ(0xff0000u, fClient.ReadPixel(window, 10, 10));
	EXPECT_EQ(0xff0000u, fClient.ReadPixel(window, 109, 109));
	EXPECT_NE(0xff0000u, fClient.ReadPixel(window, 110, 109));
	EXPECT_NE(0xff0000u, fClient.ReadPixel(window, 9, 10));

	// Seen from the root too: the pixels are on the screen.
	EXPECT_EQ(0xff0000u, fClient.ReadPixel(fClient.Root(), 150, 150));

	// A change of title, frame and contents reaches the server.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetTitle("renamed");
	fWindow->MoveTo(300, 200);
	fView->MoveTo(50, 50);
	fWindow->Unlock();
	EXPECT_EQ(window, fClient.WaitForWindow("renamed", 10000));
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		X11Geometry geometry = fClient.Geometry(window);
		return geometry.x == 300 && geometry.y == 200;
	}));
	// (140, 140) is only covered at the view's new place.
	EXPECT_TRUE(fClient.WaitForPixel(window, 140, 140, 0xff0000, 10000));
	EXPECT_TRUE(wait_until(
		[&]() { return fClient.ReadPixel(window, 20, 20) != 0xff0000u; }));
}


TEST_F(X11BackendTest, PointerPressAndReleaseReachTheView)
{
	xcb_window_t window = ShowWindow("pointer");
	ASSERT_NE(XCB_WINDOW_NONE, window);

	fClient.MovePointer(150, 130);
	fClient.PressButton(1);
	ASSERT_TRUE(fLog.WaitFor("down"));
	// Still held: moves far outside the window keep coming to the view.
	fClient.MovePointer(600, 500);
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		for (const Seen& seen : fLog.Of("moved")) {
			if (seen.where == BPoint(600 - 110, 500 - 110))
				return true;
		}
		return false;
	}));
	fClient.ReleaseButton(1);
	ASSERT_TRUE(fLog.WaitFor("up"));

	Seen down, up;
	ASSERT_NO_FATAL_FAILURE(TheOnly("down", &down));
	EXPECT_EQ(BPoint(40, 20), down.where);
	EXPECT_EQ((uint32)B_PRIMARY_MOUSE_BUTTON, down.buttons);
	ASSERT_NO_FATAL_FAILURE(TheOnly("up", &up));
	EXPECT_EQ(BPoint(490, 390), up.where);
}


TEST_F(X11BackendTest, KeysReachTheFocusView)
{
	xcb_window_t window = ShowWindow("keys");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	ASSERT_TRUE(fWindow->Lock());
	fView->MakeFocus(true);
	fWindow->Unlock();
	// Without a window manager the keyboard follows the pointer.
	fClient.MovePointer(150, 150);

	ASSERT_TRUE(fClient.TypeKey(0xff1b)); // Escape
	ASSERT_TRUE(fClient.TypeKey(0xff0d)); // Return
	ASSERT_TRUE(fClient.TypeKey('a'));
	ASSERT_TRUE(fLog.WaitFor("key", 3));
	std::vector<Seen> keys = fLog.Of("key");
	ASSERT_EQ(3u, keys.size());
	EXPECT_EQ("\x1b", keys[0].bytes);
	EXPECT_EQ("\n", keys[1].bytes);
	EXPECT_EQ("a", keys[2].bytes);
}


// The server's layout, as setxkbmap sets it, through to the view: the
// letters it puts on a key, AltGr's third level and a second group.
TEST_F(X11BackendTest, KeysFollowTheServersLayout)
{
	struct Case {
		const char* layouts;
		const char* option; // "": none
		uint8_t groupKey; // pressed before (and after) the key; 0: none
		uint8_t modifier; // held; 0: none
		uint8_t key;
		const char* bytes;
	};
	// Evdev key codes: q, y, ; (the key right of L), Shift, AltGr, Caps Lock.
	const uint8_t kQ = 24, kY = 29, kSemicolon = 47, kShift = 50, kAltGr = 108,
				  kCapsLock = 66;
	const Case kCases[] = {
		{"us", "", 0, 0, kY, "y"},
		{"de", "", 0, 0, kY, "z"},
		{"de", "", 0, kShift, kSemicolon, "\xc3\x96"}, // Ö
		{"de", "", 0, kAltGr, kQ, "@"},
		{"us,ru", "grp:caps_toggle", kCapsLock, 0, kQ, "\xd0\xb9"}, // й
		{"us,ru", "grp:caps_toggle", 0, 0, kQ, "q"},
	};
	struct LayoutRestorer {
		~LayoutRestorer()
		{
			run_program({"/usr/bin/setxkbmap", "-layout", "us", "-option", ""});
		}
	} restorer;

	xcb_window_t window = ShowWindow("layouts");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	ASSERT_TRUE(fWindow->Lock());
	fView->MakeFocus(true);
	fWindow->Unlock();
	fClient.MovePointer(150, 150);

	size_t typed = 0;
	for (const Case& c : kCases) {
		SCOPED_TRACE(std::string(c.layouts) + " key " + std::to_string(c.key));
		// -option "" first: options add up otherwise.
		ASSERT_EQ(0,
			run_program({"/usr/bin/setxkbmap", "-layout", c.layouts, "-option",
				"", "-option", c.option}));
		if (c.groupKey != 0)
			fClient.TypeKeycode(c.groupKey);
		fClient.TypeKeycode(c.key, c.modifier);
		if (c.groupKey != 0)
			fClient.TypeKeycode(c.groupKey);
		typed++;
		ASSERT_TRUE(fLog.WaitFor("key", typed));
		std::vector<Seen> keys = fLog.Of("key");
		ASSERT_EQ(typed, keys.size());
		EXPECT_EQ(c.bytes, keys.back().bytes);
	}
}


TEST_F(X11BackendTest, CloseButtonAsksTheWindowToQuit)
{
	xcb_window_t window = ShowWindow("closing");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	fClient.SendDeleteWindow(window);
	ASSERT_TRUE(fLog.WaitFor("quit requested"));
	// It agreed, so it is gone from the server as well.
	EXPECT_TRUE(
		BTesting::WaitFor([&]() { return !fClient.IsViewable(window); }));
	fWindow = NULL;
}


// Another client (xdotool windowclose, a session tool) destroying the X
// window closes it for the user: the window is asked to quit, on its own
// thread, and agreeing, it is gone.
TEST_F(X11BackendTest, WindowDestroyedByAnotherClientIsAskedToQuit)
{
	xcb_window_t window = ShowWindow("destroyed");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	BMessenger messenger(fWindow);
	xcb_destroy_window(fClient.Connection(), window);
	fClient.Sync();
	ASSERT_TRUE(fLog.WaitFor("quit requested"));
	Seen quit;
	ASSERT_NO_FATAL_FAILURE(TheOnly("quit requested", &quit));
	EXPECT_TRUE(quit.onWindowThread);
	EXPECT_TRUE(BTesting::WaitFor([&]() { return !messenger.IsValid(); }));
	fWindow = NULL;
}


// One that says no stays off the screen until it is shown again, in a new X
// window that takes close requests as the first did.
TEST_F(X11BackendTest,
	WindowRefusingToQuitAfterItsDestructionComesBackWhenShown)
{
	xcb_window_t window = ShowWindow("refusing");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	fQuitRecording->fRefuses = true;
	xcb_destroy_window(fClient.Connection(), window);
	fClient.Sync();
	ASSERT_TRUE(fLog.WaitFor("quit requested"));

	// Its answer given, nothing stands for it on the server.
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(XCB_WINDOW_NONE, fClient.WaitForWindow("refusing", 0));
	fWindow->Hide();
	fWindow->Unlock();
	xcb_window_t again = ShowOnServer(fWindow, "refusing", 20, 20, 0xff0000);
	ASSERT_NE(XCB_WINDOW_NONE, again);
	EXPECT_NE(window, again);
	EXPECT_EQ((X11Geometry{100, 100, 200, 150}), fClient.Geometry(again));

	fQuitRecording->fRefuses = false;
	fClient.SendDeleteWindow(again);
	ASSERT_TRUE(fLog.WaitFor("quit requested", 2));
	EXPECT_TRUE(BTesting::WaitFor([&]() { return !fClient.Exists(again); }));
	fWindow = NULL;
}


TEST_F(X11BackendTest, FolderDroppedByAFileManagerArrivesAsRefs)
{
	xcb_window_t window = ShowWindow("drop");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	ASSERT_TRUE(fSource.Launch(window, {"--uri", "file://" + fFolder.Path()}));
	EXPECT_EQ("entered", fSource.Command("enter"));
	EXPECT_EQ("status accept=1 action=XdndActionCopy",
		fSource.Command("move 160 140"));
	EXPECT_EQ("finished accept=1 action=XdndActionCopy",
		fSource.Command("drop"));

	ASSERT_TRUE(fLog.WaitFor("message"));
	Seen message;
	ASSERT_NO_FATAL_FAILURE(TheOnly("message", &message));
	EXPECT_EQ((uint32)B_SIMPLE_DATA, message.what);
	EXPECT_TRUE(message.dropped);
	EXPECT_EQ(BPoint(160, 140), message.dropPoint);
	ASSERT_EQ(1u, message.refs.size());
	EXPECT_EQ(fFolder.Path(), message.refs[0]);
}


TEST_F(X11BackendTest, DragHoverEntersAndExitsTheView)
{
	xcb_window_t window = ShowWindow("hover");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	ASSERT_TRUE(fSource.Launch(window, {"--uri", "file://" + fFolder.Path()}));
	fSource.Command("enter");
	EXPECT_EQ("status accept=1 action=XdndActionCopy",
		fSource.Command("move 150 150"));
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		for (const Seen& seen : fLog.Of("moved")) {
			if (seen.transit == B_ENTERED_VIEW && seen.withDrag)
				return true;
		}
		return false;
	}));
	EXPECT_EQ("left", fSource.Command("leave"));
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		std::vector<Seen> moves = fLog.Of("moved");
		return !moves.empty() && moves.back().transit == B_EXITED_VIEW;
	}));

	std::vector<Seen> moves = fLog.Of("moved");
	EXPECT_EQ(B_ENTERED_VIEW, moves.front().transit);
	EXPECT_EQ((uint32)B_SIMPLE_DATA, moves.front().dragWhat);
	EXPECT_EQ(BPoint(40, 40), moves.front().where);
	EXPECT_TRUE(fLog.Of("message").empty());
}


TEST(X11BackendChoice, WithoutADisplayTheProgramSaysSoAndFails)
{
	struct {
		const char* display; // NULL: unset
		const char* expected;
	} const cases[] = {
		{NULL,
			"no display: set DISPLAY to run on X11, WAYLAND_DISPLAY to run on "
			"Wayland, or TUCKBOX_DISPLAY=headless"},
		{":9999",
			"x11_window_probe: cannot open the X display \":9999\" (DISPLAY)\n"},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.display != NULL ? test.display : "(unset)");
		ChildProcess probe;
		std::vector<std::string> arguments = {"/usr/bin/env", "-u",
			"TUCKBOX_DISPLAY", "-u", "WAYLAND_DISPLAY"};
		if (test.display == NULL)
			arguments.insert(arguments.end(), {"-u", "DISPLAY"});
		else
			arguments.push_back(std::string("DISPLAY=") + test.display);
		arguments.push_back(helper_path("x11_window_probe"));
		ASSERT_TRUE(probe.Start(arguments, true));
		std::string output = probe.ReadRest();
		EXPECT_NE(0, probe.Wait(20000));
		EXPECT_NE(std::string::npos, output.find(test.expected)) << output;
		EXPECT_EQ(std::string::npos, output.find("shown")) << output;
	}
}


// A session that names a compositor the program cannot use (here none is
// at the socket) and an X display as well: the X display takes the windows.
TEST(X11BackendChoice, AWaylandDisplayThatCannotBeUsedLeavesTheWindowsToX11)
{
	ChildProcess probe;
	ASSERT_TRUE(probe.Start({"/usr/bin/env", "-u", "TUCKBOX_DISPLAY",
								"WAYLAND_DISPLAY=/nonexistent/wayland-0",
								helper_path("display_settings_probe"), "open"},
		true));
	std::string output = probe.ReadRest();
	EXPECT_EQ(0, probe.Wait(20000)) << output;
	EXPECT_NE(std::string::npos, output.find("display wayland\n")) << output;
	EXPECT_NE(std::string::npos, output.find("opened x11\n")) << output;
}


TEST_F(X11BackendTest, WindowMovedByOthersKeepsItsFrameAndItsInput)
{
	xcb_window_t window = ShowWindow("moved");
	ASSERT_NE(XCB_WINDOW_NONE, window);

	// As a window manager would move it.
	uint32_t position[] = {400, 300};
	xcb_configure_window(fClient.Connection(), window,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
	fClient.Sync();
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		if (!fWindow->Lock())
			return false;
		BRect frame = fWindow->Frame();
		fWindow->Unlock();
		return frame == BRect(400, 300, 599, 449);
	}));

	fClient.Click(400 + 10 + 5, 300 + 10 + 7);
	ASSERT_TRUE(fLog.WaitFor("up"));
	Seen down;
	ASSERT_NO_FATAL_FAILURE(TheOnly("down", &down));
	EXPECT_EQ(BPoint(5, 7), down.where);
}


TEST_F(X11BackendTest, ModalWindowStandsCentredAsATransientDialog)
{
	xcb_window_t owner = ShowWindow("owner");
	ASSERT_NE(XCB_WINDOW_NONE, owner);
	fClient.Click(150, 150);
	ASSERT_TRUE(fLog.WaitFor("up"));

	BWindow* modal = new BWindow(BRect(0, 0, 199, 99), "modal", B_MODAL_WINDOW,
		B_NOT_RESIZABLE);
	modal->Show();
	xcb_window_t window = fClient.WaitForWindow("modal", 10000);
	ASSERT_NE(XCB_WINDOW_NONE, window);
	int x, y, width, height;
	ASSERT_TRUE(fClient.Geometry(window, &x, &y, &width, &height));
	EXPECT_EQ((1024 - 200) / 2, x);
	EXPECT_EQ((768 - 100) / 2, y);
	std::vector<uint32_t> transient = fClient.Property32(window,
		"WM_TRANSIENT_FOR");
	ASSERT_EQ(1u, transient.size());
	EXPECT_EQ(owner, transient[0]);
	// The window itself knows where it stands.
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		if (!modal->Lock())
			return false;
		BRect frame = modal->Frame();
		modal->Unlock();
		return frame.LeftTop() == BPoint(x, y);
	}));
	if (modal->Lock())
		modal->Quit();
}


TEST_F(X11BackendTest, SourceThatNeverAnswersFreezesNothing)
{
	xcb_window_t window = ShowWindow("silent source");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	ASSERT_TRUE(fSource.Launch(window,
		{"--uri", "file://" + fFolder.Path(), "--never-answer"}));
	fSource.Command("enter");
	EXPECT_EQ("status accept=1 action=XdndActionCopy",
		fSource.Command("move 150 150"));
	ASSERT_TRUE(fSource.WriteLine("drop"));

	// While the drop waits for its data, the window goes on working.
	fClient.Click(150, 150);
	ASSERT_TRUE(fLog.WaitFor("up"));

	// Then it gives up: the source learns that nothing was taken.
	std::string answer;
	ASSERT_TRUE(fSource.ReadLine(&answer, 20000));
	EXPECT_EQ("finished accept=0 action=None", answer);
	EXPECT_TRUE(fLog.Of("message").empty());
}


TEST_F(X11BackendTest, QuickMovesEndWhereTheLastOneAsked)
{
	xcb_window_t window = ShowWindow("quick moves");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	// The server's answers to the earlier moves come in after the later
	// ones were asked: they must not pull the window back.
	ASSERT_TRUE(fWindow->Lock());
	for (int i = 1; i <= 10; i++)
		fWindow->MoveTo(100 + 20 * i, 100 + 10 * i);
	fWindow->Unlock();

	int x, y, width, height;
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		return fClient.Geometry(window, &x, &y, &width, &height) && x == 300
			&& y == 200;
	}));
	ASSERT_TRUE(BTesting::WaitForIdle());
	ASSERT_TRUE(fClient.Geometry(window, &x, &y, &width, &height));
	EXPECT_EQ(300, x);
	EXPECT_EQ(200, y);
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(BPoint(300, 200), fWindow->Frame().LeftTop());
	fWindow->Unlock();
}
