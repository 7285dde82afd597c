// Platform windows on the Wayland backend, on a headless sway of the test
// process's own: toplevels as sway lists them, pixels read back by
// screenshots, input from the tests' virtual pointer and keyboard, close
// requests as sway sends them.

#include "ChildProcess.h"
#include "FilledView.h"
#include "RecordedHooks.h"
#include "SwayEnvironment.h"
#include "TempFolder.h"
#include "WaylandDragSource.h"

#include "display/Desktop.h"
#include "testing/Harness.h"

#include <Entry.h>
#include <InterfaceDefs.h>
#include <MenuItem.h>
#include <PopUpMenu.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

namespace {

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new SwayEnvironment);

const uint32_t kRed = 0xff0000;


// A red view that records its hooks.
class RecordingView : public FilledView {
public:
	RecordingView(BRect frame, Log* log) :
		FilledView(frame, "recording", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			make_color(255, 0, 0)),
		fLog(log)
	{
	}

	void MouseDown(BPoint where) override { Record("down", where); }
	void MouseUp(BPoint where) override { Record("up", where); }

	void KeyDown(const char* bytes, int32 numBytes) override
	{
		Seen seen;
		seen.kind = "key";
		seen.bytes.assign(bytes, numBytes);
		Window()->CurrentMessage()->FindInt32("modifiers",
			(int32*)&seen.modifiers);
		fLog->Add(seen);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_SIMPLE_DATA || !message->WasDropped()) {
			FilledView::MessageReceived(message);
			return;
		}
		Seen seen;
		seen.kind = "drop";
		seen.where = ConvertFromScreen(message->DropPoint());
		seen.refs = ref_paths(message);
		fLog->Add(seen);
	}

private:
	void Record(const char* kind, BPoint where)
	{
		Seen seen;
		seen.kind = kind;
		seen.where = where;
		Window()->CurrentMessage()->FindInt32("buttons", (int32*)&seen.buttons);
		fLog->Add(seen);
	}

	Log* fLog;
};


// A red view that opens a menu of two items where it is pressed and
// records the item chosen.
class MenuView : public FilledView {
public:
	MenuView(BRect frame, Log* log) :
		FilledView(frame, "menu", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			make_color(255, 0, 0)),
		fLog(log)
	{
	}

	void MouseDown(BPoint where) override
	{
		BPopUpMenu* menu = new BPopUpMenu("menu", false, false);
		menu->AddItem(new BMenuItem("First", new BMessage('frst')));
		menu->AddItem(new BMenuItem("Second", new BMessage('scnd')));
		menu->SetTargetForItems(this);
		menu->SetAsyncAutoDestruct(true);
		fMenu = menu;
		menu->Go(ConvertToScreen(where), true, true, true);
	}

	// The frame of the menu's window while it is shown; false while none
	// is (before it opens, once an item of it is chosen).
	bool MenuFrame(BRect* frame)
	{
		BPopUpMenu* menu = fMenu;
		BWindow* window = menu != NULL ? menu->Window() : NULL;
		if (window == NULL || !window->Lock())
			return false;
		*frame = window->Frame();
		bool shown = !window->IsHidden();
		window->Unlock();
		return shown;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'frst' && message->what != 'scnd') {
			FilledView::MessageReceived(message);
			return;
		}
		fMenu = NULL;
		Seen seen;
		seen.kind = message->what == 'frst' ? "first" : "second";
		fLog->Add(seen);
	}

private:
	Log* fLog;
	// The menu opened last, until an item of it is chosen.
	std::atomic<BPopUpMenu*> fMenu{NULL};
};


class WaylandBackendTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fServer = SwayEnvironment::Server();
		fInput = SwayEnvironment::Input();
		ASSERT_NE(nullptr, fServer);
		ASSERT_NE(nullptr, fInput);
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
		fWindow = NULL;
	}

	// A window of 200 x 150 with a red view at (10, 10) - (109, 109) of
	// it, shown; how sway shows it. Call with ASSERT_NO_FATAL_FAILURE.
	void ShowWindow(const char* title, SwayServer::Toplevel* toplevel)
	{
		fWindow = new QuitRecordingWindow(BRect(100, 100, 299, 249), title,
			&fLog);
		fView = new RecordingView(BRect(10, 10, 109, 109), &fLog);
		fWindow->AddChild(fView);
		fWindow->Show();
		ASSERT_TRUE(fServer->WaitForToplevel(title, toplevel));
		ASSERT_TRUE(WaitForPixel(*toplevel, 20, 20, kRed));
	}

	// Waits until the window's point (x, y) shows color on the screen.
	bool WaitForPixel(const SwayServer::Toplevel& toplevel, int x, int y,
		uint32_t color)
	{
		return fServer->WaitForPixel(toplevel, x, y, color);
	}

	SwayServer* fServer = NULL;
	WaylandInput* fInput = NULL;
	Log fLog;
	QuitRecordingWindow* fWindow = NULL;
	RecordingView* fView = NULL;
};

} // namespace


TEST_F(WaylandBackendTest, WindowIsAToplevelThatShowsItsPixels)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("pixels", &toplevel));
	EXPECT_STREQ("wayland", BPrivate::Desktop::Get()->Backend()->Name());
	EXPECT_EQ("wayland_backend_tests", toplevel.appId);
	// A window the user cannot resize floats at its own size.
	EXPECT_TRUE(toplevel.floating);
	EXPECT_EQ(200, toplevel.width);
	EXPECT_EQ(150, toplevel.height);

	std::vector<uint32_t> view = fServer->Screenshot(toplevel.x + 9,
		toplevel.y + 9, 102, 102);
	ASSERT_EQ(102u * 102u, view.size());
	EXPECT_EQ(kRed, view[1 * 102 + 1]);
	EXPECT_EQ(kRed, view[100 * 102 + 100]);
	EXPECT_NE(kRed, view[0]);
	EXPECT_NE(kRed, view[101 * 102 + 101]);

	// A new title and new contents reach the screen; only the damage is
	// sent, and what it leaves stays.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->SetTitle("renamed");
	fView->MoveTo(60, 30);
	fWindow->Unlock();
	SwayServer::Toplevel renamed;
	EXPECT_TRUE(fServer->WaitForToplevel("renamed", &renamed));
	EXPECT_TRUE(WaitForPixel(toplevel, 150, 120, kRed));
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		std::vector<uint32_t> pixel = fServer->Screenshot(toplevel.x + 20,
			toplevel.y + 20, 1, 1);
		return !pixel.empty() && pixel[0] != kRed;
	}));
}


// sway draws the title bar and borders of a window with a border
// (xdg-decoration); a borderless look asks it for none.
TEST_F(WaylandBackendTest, CompositorDecoratesWindowsWithABorder)
{
	struct Case {
		window_look look;
		const char* title;
		bool clientSide;
	};
	const Case kCases[] = {
		{B_TITLED_WINDOW_LOOK, "titled", false},
		{B_MODAL_WINDOW_LOOK, "modal look", false},
		{B_NO_BORDER_WINDOW_LOOK, "borderless", true},
	};
	for (const Case& c : kCases) {
		SCOPED_TRACE(c.title);
		BWindow* window = new BWindow(BRect(100, 100, 299, 249), c.title,
			c.look, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE);
		window->Show();
		// Sway lists the window before the decoration's mode is agreed on.
		SwayServer::Toplevel toplevel;
		EXPECT_TRUE(BTesting::WaitFor(
			[&]() {
				return fServer->WaitForToplevel(c.title, &toplevel)
					&& (toplevel.border == "csd") == c.clientSide;
			},
			20000000))
			<< toplevel.border;
		if (window->Lock())
			window->Quit();
	}
}


// Where the compositor leaves decorations to the window (sway's "border
// csd", GNOME always), the window draws a title bar of its own above its
// contents: its title, a bar that moves the window, a close button that
// asks the window to quit. The contents keep their coordinates.
TEST_F(WaylandBackendTest, WindowDrawsItsOwnTitleBarWhereTheCompositorDrawsNone)
{
	const int kBar = 24;
	const uint32_t kTab = 0xffcb00;
	ASSERT_TRUE(fServer->Command("for_window [title=\"own bar\"] border csd"));
	fWindow = new QuitRecordingWindow(BRect(100, 100, 299, 249), "own bar",
		&fLog);
	fView = new RecordingView(BRect(10, 10, 109, 109), &fLog);
	fWindow->AddChild(fView);
	fWindow->Show();
	// What sway shows of the window is the bar and the contents below it.
	SwayServer::Toplevel toplevel;
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		return fServer->WaitForToplevel("own bar", &toplevel)
			&& toplevel.border == "csd" && toplevel.height == 150 + kBar;
	})) << toplevel.border
		<< " " << toplevel.height;
	EXPECT_EQ(200, toplevel.width);
	ASSERT_TRUE(WaitForPixel(toplevel, 2, 2, kTab));
	ASSERT_TRUE(WaitForPixel(toplevel, 20, kBar + 20, kRed));
	// The view starts 10 below the contents' top, not the bar's.
	std::vector<uint32_t> above = fServer->Screenshot(toplevel.x + 20,
		toplevel.y + kBar + 5, 1, 1);
	ASSERT_EQ(1u, above.size());
	EXPECT_NE(kRed, above[0]);
	// The title is written on the bar.
	std::vector<uint32_t> title = fServer->Screenshot(toplevel.x + 8,
		toplevel.y + 4, 60, kBar - 8);
	ASSERT_FALSE(title.empty());
	EXPECT_NE(title.end(),
		std::find_if(title.begin(), title.end(),
			[](uint32_t pixel) {
				return (pixel & 0xff) < 0x40 && ((pixel >> 16) & 0xff) < 0x40;
			}))
		<< "no dark pixel of the title";

	// A press in the contents is the view's, in its own coordinates.
	ASSERT_TRUE(fInput->Click(toplevel.x + 50, toplevel.y + kBar + 30));
	ASSERT_TRUE(fLog.WaitFor("up"));
	EXPECT_EQ(BPoint(40, 20), fLog.Of("down")[0].where);

	// Dragging the bar moves the window: once the compositor has begun the
	// move, the window follows the pointer.
	int x = toplevel.x + 80;
	int y = toplevel.y + 10;
	ASSERT_TRUE(fInput->MoveTo(x, y));
	ASSERT_TRUE(fInput->Command("press"));
	SwayServer::Toplevel moving;
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		fInput->MoveTo(++x, ++y);
		return fServer->WaitForToplevel("own bar", &moving)
			&& moving.x != toplevel.x;
	}));
	ASSERT_TRUE(fInput->MoveTo(x + 60, y + 50));
	ASSERT_TRUE(fInput->Command("release"));
	SwayServer::Toplevel moved;
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		return fServer->WaitForToplevel("own bar", &moved)
			&& moved.x == moving.x + 60 && moved.y == moving.y + 50;
	})) << moved.x - moving.x
		<< ", " << moved.y - moving.y;
	EXPECT_EQ(1u, fLog.Of("down").size());

	// A click on the close button asks the window to quit, on its thread.
	ASSERT_TRUE(fInput->Click(moved.x + 200 - 12, moved.y + 12));
	ASSERT_TRUE(fLog.WaitFor("quit requested"));
	EXPECT_TRUE(fLog.Of("quit requested")[0].onWindowThread);
	fWindow = NULL;
}


// A window the user may resize is tiled by sway: it takes the size sway
// gives it and draws at that size.
TEST_F(WaylandBackendTest, ResizableWindowTakesTheSizeTheCompositorAsks)
{
	BWindow* window = new BWindow(BRect(100, 100, 299, 249), "tiled",
		B_TITLED_WINDOW, 0);
	// Keeps to the window's bottom right corner.
	window->AddChild(new FilledView(BRect(150, 100, 199, 149), "corner",
		B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM, make_color(255, 0, 0)));
	window->Show();
	SwayServer::Toplevel toplevel;
	ASSERT_TRUE(fServer->WaitForToplevel("tiled", &toplevel));
	EXPECT_FALSE(toplevel.floating);
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		if (!fServer->WaitForToplevel("tiled", &toplevel)
			|| toplevel.width <= 200)
			return false;
		BRect frame = BTesting::WindowFrame(window);
		return frame.Width() + 1 == toplevel.width
			&& frame.Height() + 1 == toplevel.height;
	}));
	EXPECT_TRUE(WaitForPixel(toplevel, toplevel.width - 10,
		toplevel.height - 10, kRed));
	if (window->Lock())
		window->Quit();
}


TEST_F(WaylandBackendTest, PressAndReleaseReachTheViewInItsCoordinates)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("pointer", &toplevel));

	ASSERT_TRUE(fInput->MoveTo(toplevel.x + 50, toplevel.y + 30));
	ASSERT_TRUE(fInput->Command("press"));
	ASSERT_TRUE(fLog.WaitFor("down"));
	ASSERT_TRUE(fInput->Command("release"));
	ASSERT_TRUE(fLog.WaitFor("up"));

	Seen down = fLog.Of("down")[0];
	EXPECT_EQ(BPoint(40, 20), down.where);
	EXPECT_EQ((uint32)B_PRIMARY_MOUSE_BUTTON, down.buttons);
	EXPECT_EQ(BPoint(40, 20), fLog.Of("up")[0].where);

	// The right button is the secondary one.
	ASSERT_TRUE(fInput->Command("press right"));
	ASSERT_TRUE(fLog.WaitFor("down", 2));
	EXPECT_EQ((uint32)B_SECONDARY_MOUSE_BUTTON, fLog.Of("down")[1].buttons);
	ASSERT_TRUE(fInput->Command("release right"));
}


TEST_F(WaylandBackendTest, KeysReachTheFocusedViewThroughTheKeymap)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("keys", &toplevel));
	ASSERT_TRUE(fWindow->Lock());
	fView->MakeFocus(true);
	fWindow->Unlock();

	struct Case {
		const char* key;
		const char* modifier;
		std::string bytes;
		uint32 modifiers;
	};
	const Case kCases[] = {
		{"a", "", "a", 0},
		{"a", "shift", "A", B_SHIFT_KEY},
		{"Escape", "", std::string(1, B_ESCAPE), 0},
		{"Left", "", std::string(1, B_LEFT_ARROW), 0},
		{"5", "alt", "5", B_CONTROL_KEY},
	};
	size_t count = 0;
	for (const Case& c : kCases) {
		ASSERT_TRUE(fInput->Key(c.key, c.modifier));
		ASSERT_TRUE(fLog.WaitFor("key", ++count)) << c.key;
		Seen seen = fLog.Of("key")[count - 1];
		EXPECT_EQ(c.bytes, seen.bytes) << c.key << " " << c.modifier;
		EXPECT_EQ(c.modifiers,
			seen.modifiers
				& (B_SHIFT_KEY | B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY))
			<< c.key << " " << c.modifier;
	}
}


// A key held repeats at the compositor's pace until it is released; a key
// pressed after it does not repeat the one before.
TEST_F(WaylandBackendTest, HeldKeyRepeatsUntilReleased)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("repeat", &toplevel));
	ASSERT_TRUE(fWindow->Lock());
	fView->MakeFocus(true);
	fWindow->Unlock();

	ASSERT_TRUE(fInput->Command("hold a"));
	ASSERT_TRUE(fLog.WaitFor("key", 3));
	ASSERT_TRUE(fInput->Command("lift a"));
	ASSERT_TRUE(fInput->Key("b"));
	ASSERT_TRUE(fInput->Key("c"));
	ASSERT_TRUE(fLog.WaitFor("key", 5));
	std::vector<Seen> keys = fLog.Of("key");
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		keys = fLog.Of("key");
		return keys.back().bytes == "c";
	}));
	size_t b = 0;
	while (b < keys.size() && keys[b].bytes != "b")
		b++;
	ASSERT_LT(b, keys.size());
	for (size_t i = 0; i < b; i++)
		EXPECT_EQ("a", keys[i].bytes) << i;
	EXPECT_EQ(b + 2, keys.size());
}


TEST_F(WaylandBackendTest, CloseRequestAsksTheWindowOnItsThread)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("closing", &toplevel));
	fWindow->fRefuses = true;
	ASSERT_TRUE(fServer->Command("[title=\"closing\"] kill"));
	ASSERT_TRUE(fLog.WaitFor("quit requested"));
	EXPECT_TRUE(fLog.Of("quit requested")[0].onWindowThread);

	// It refused and stays; the next request closes it.
	fWindow->fRefuses = false;
	ASSERT_TRUE(fServer->Command("[title=\"closing\"] kill"));
	ASSERT_TRUE(fLog.WaitFor("quit requested", 2));
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		for (const SwayServer::Toplevel& shown : fServer->Toplevels()) {
			if (shown.title == "closing")
				return false;
		}
		return true;
	}));
	fWindow = NULL;
}


// A stand-in file manager drags a folder onto the view: the view gets it
// as a drop of refs at the point it was let go, and the source hears that
// the drop is done, copied.
TEST_F(WaylandBackendTest, FilesDraggedFromAnotherProgramDropAsRefs)
{
	TempFolder folder("/tmp");
	ASSERT_TRUE(folder.IsValid());
	SwayServer::Toplevel target;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("target", &target));
	WaylandDragSource source;
	ASSERT_NO_FATAL_FAILURE(source.Launch(*fServer,
		{"file://" + folder.Path(), "http://example.org/not-a-file"}));
	// Clear of the source, once sway shows it there.
	ASSERT_TRUE(fServer->Command("[title=\"target\"] move position 400 300"));
	target.x = 400;
	target.y = 300;
	ASSERT_TRUE(WaitForPixel(target, 20, 20, kRed));

	std::string outcome;
	ASSERT_NO_FATAL_FAILURE(source.DropAt(*fInput, 450, 340, &outcome));
	EXPECT_EQ("finished copy", outcome);

	ASSERT_TRUE(fLog.WaitFor("drop"));
	Seen drop = fLog.Of("drop")[0];
	EXPECT_EQ(std::vector<std::string>{folder.Path()}, drop.refs);
	EXPECT_EQ(BPoint(40, 30), drop.where);
}


// A pop-up menu shows where it was opened, in its window, takes the click
// on an item, and goes at a click elsewhere.
TEST_F(WaylandBackendTest, PopUpMenuOpensAtThePressAndAnswers)
{
	fWindow = new QuitRecordingWindow(BRect(100, 100, 299, 249), "menus",
		&fLog);
	fWindow->AddChild(new MenuView(BRect(0, 0, 199, 149), &fLog));
	fWindow->Show();
	SwayServer::Toplevel toplevel;
	ASSERT_TRUE(fServer->WaitForToplevel("menus", &toplevel));
	ASSERT_TRUE(WaitForPixel(toplevel, 60, 40, kRed));
	// headless sway draws the pointer into the output: it moves out of
	// the way before each look.
	auto menuShown = [&](bool shown) {
		return fInput->MoveTo(1000, 740) && BTesting::WaitFor([&]() {
			std::vector<uint32_t> pixel = fServer->Screenshot(toplevel.x + 60,
				toplevel.y + 40, 1, 1);
			return !pixel.empty() && (pixel[0] != kRed) == shown;
		});
	};

	ASSERT_TRUE(fInput->Click(toplevel.x + 50, toplevel.y + 30));
	ASSERT_TRUE(menuShown(true));
	// Not a window of its own in sway's tree: a pop-up of the window.
	for (const SwayServer::Toplevel& shown : fServer->Toplevels())
		EXPECT_NE("menu", shown.title);
	ASSERT_TRUE(fInput->Click(toplevel.x + 60, toplevel.y + 38));
	ASSERT_TRUE(fLog.WaitFor("first"));
	EXPECT_TRUE(menuShown(false));

	// A click outside every window of ours takes it away, and chooses
	// nothing.
	ASSERT_TRUE(fInput->Click(toplevel.x + 50, toplevel.y + 30));
	ASSERT_TRUE(menuShown(true));
	ASSERT_TRUE(fInput->Click(1000, 100));
	EXPECT_TRUE(menuShown(false));
	EXPECT_TRUE(fLog.Of("second").empty());
	EXPECT_EQ(1u, fLog.Of("first").size());
}


// Pressed near the output's bottom, the menu has no room below the press:
// the compositor flips it above, and the menu's window takes the frame it
// is shown at, so that what is chosen is the item under the pointer.
TEST_F(WaylandBackendTest, PopUpMenuFlipsAboveAPressNearTheBottom)
{
	fWindow = new QuitRecordingWindow(BRect(100, 100, 299, 199), "low menus",
		&fLog);
	MenuView* view = new MenuView(BRect(0, 0, 199, 99), &fLog);
	fWindow->AddChild(view);
	fWindow->Show();
	SwayServer::Toplevel toplevel;
	ASSERT_TRUE(fServer->WaitForToplevel("low menus", &toplevel));
	ASSERT_TRUE(
		fServer->Command("[title=\"low menus\"] move position 400 668"));
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		return fServer->WaitForToplevel("low menus", &toplevel)
			&& toplevel.y >= 668 && toplevel.y < 700;
	}));
	ASSERT_TRUE(WaitForPixel(toplevel, 60, 40, kRed));

	// Pressed 10 above the output's bottom edge.
	int pressX = 50;
	int pressY = 768 - 10 - toplevel.y;
	ASSERT_TRUE(fInput->Click(toplevel.x + pressX, toplevel.y + pressY));
	BRect frame;
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		return view->MenuFrame(&frame) && frame.top < 100 + pressY;
	})) << "the menu stays at "
		<< frame.top - 100 << " in the window";
	EXPECT_EQ(100 + pressX, frame.left);
	EXPECT_LE(100 + pressY - 2, frame.bottom);
	EXPECT_GE(100 + pressY, frame.bottom);
	// Shown there: above the press the red view is covered.
	int menuTop = toplevel.y + (int)(frame.top - 100);
	ASSERT_TRUE(fInput->MoveTo(1000, 100));
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		std::vector<uint32_t> pixel = fServer->Screenshot(toplevel.x + pressX
				+ 20,
			menuTop + 2, 1, 1);
		return !pixel.empty() && pixel[0] != kRed;
	}));

	// The lower item, just above the press.
	int secondY = toplevel.y + (int)(frame.bottom - 100) - 5;
	ASSERT_TRUE(fInput->Click(toplevel.x + pressX + 20, secondY));
	ASSERT_TRUE(fLog.WaitFor("second"));
	EXPECT_TRUE(fLog.Of("first").empty());
}


// A menu of a window with a title bar of its own opens at the press, in
// the contents below the bar: the compositor counts pop-ups from the top of
// the bar.
TEST_F(WaylandBackendTest, PopUpMenuOfAWindowWithItsOwnTitleBarOpensAtThePress)
{
	const int kBar = 24;
	ASSERT_TRUE(
		fServer->Command("for_window [title=\"own bar menus\"] border csd"));
	fWindow = new QuitRecordingWindow(BRect(100, 100, 299, 249),
		"own bar menus", &fLog);
	MenuView* view = new MenuView(BRect(0, 0, 199, 149), &fLog);
	fWindow->AddChild(view);
	fWindow->Show();
	SwayServer::Toplevel toplevel;
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		return fServer->WaitForToplevel("own bar menus", &toplevel)
			&& toplevel.height == 150 + kBar;
	}));
	ASSERT_TRUE(WaitForPixel(toplevel, 60, kBar + 40, kRed));

	ASSERT_TRUE(fInput->Click(toplevel.x + 50, toplevel.y + kBar + 30));
	BRect frame;
	ASSERT_TRUE(BTesting::WaitFor([&]() { return view->MenuFrame(&frame); }));
	EXPECT_EQ(BPoint(150, 130), frame.LeftTop());
	// Shown there: the first item just below and right of the press.
	ASSERT_TRUE(fInput->MoveTo(1000, 740));
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		std::vector<uint32_t> pixel = fServer->Screenshot(toplevel.x + 60,
			toplevel.y + kBar + 34, 1, 1);
		return !pixel.empty() && pixel[0] != kRed;
	}));
	std::vector<uint32_t> above = fServer->Screenshot(toplevel.x + 60,
		toplevel.y + kBar + 26, 1, 1);
	ASSERT_EQ(1u, above.size());
	EXPECT_EQ(kRed, above[0]);
	ASSERT_TRUE(fInput->Click(toplevel.x + 60, toplevel.y + kBar + 38));
	ASSERT_TRUE(fLog.WaitFor("first"));
	EXPECT_TRUE(fLog.Of("second").empty());
}


// A session that names both displays: the compositor takes the windows,
// even where the X display named beside it is none.
TEST(WaylandBackendChoice, ASessionWithBothDisplaysOpensOnTheCompositor)
{
	ChildProcess probe;
	ASSERT_TRUE(probe.Start({"/usr/bin/env", "-u", "TUCKBOX_DISPLAY",
								"DISPLAY=:9999",
								helper_path("display_settings_probe"), "open"},
		true));
	std::string output = probe.ReadRest();
	EXPECT_EQ(0, probe.Wait(20000)) << output;
	EXPECT_NE(std::string::npos, output.find("opened wayland\n")) << output;
}
