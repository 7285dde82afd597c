// The shelf host on a user's X desktop (Xvfb with openbox): the desktop
// layer, the plain window that remembers its frame, and a second shelf host
// on the same file bringing the first one's window up.

#include "ShelfHostProcess.h"
#include "TestEnvironment.h"

#include "ChildProcess.h"
#include "X11TestClient.h"
#include "XvfbEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <string>
#include <vector>

namespace {

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new XvfbEnvironment(true));

class ShelfHostX11Test : public ::testing::Test {
protected:
	std::filesystem::path fHome;
	std::string fShelfPath;
	X11TestClient fClient;
	ShelfHostProcess fHost;

	void SetUp() override
	{
		char pattern[] = "/tmp/shelfhost_x11_test_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fHome = pattern;
		for (const char* name : {"runtime", "config", "data", "work"}) {
			std::filesystem::create_directories(fHome / name);
			std::filesystem::permissions(fHome / name,
				std::filesystem::perms::owner_all);
		}
		use_private_home(fHome);
		fShelfPath = fHome / "config" / "shelf";
		ASSERT_TRUE(fClient.Connect());
		ASSERT_TRUE(fClient.WaitForWindowManager(10000));
	}

	void TearDown() override
	{
		fHost.Kill(SIGKILL);
		fHost.Wait();
		std::error_code ignored;
		std::filesystem::remove_all(fHome, ignored);
	}

	xcb_window_t StartShelf(const std::vector<std::string>& arguments)
	{
		if (!fHost.Start(arguments, fHome / "work"))
			return XCB_WINDOW_NONE;
		xcb_window_t window = fClient.WaitForWindow("Shelf", 20000);
		if (window != XCB_WINDOW_NONE)
			wait_until([&]() { return fClient.IsViewable(window); });
		return window;
	}

	// Where window stands among the clients, bottom (0) to top.
	int StackingIndex(xcb_window_t window)
	{
		std::vector<xcb_window_t> stacking = fClient.Stacking();
		auto found = std::find(stacking.begin(), stacking.end(), window);
		return found == stacking.end() ? -1 : (int)(found - stacking.begin());
	}

	// Opens the shelf's menu in one mode, switches the handles and quits.
	void CheckShelfMenu(bool desktop)
	{
		SCOPED_TRACE(desktop ? "desktop" : "plain");
		xcb_window_t shelf = StartShelf(desktop
				? std::vector<std::string>{"--desktop", fShelfPath}
				: std::vector<std::string>{fShelfPath});
		ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
		auto choose = [&](int item) { Choose(shelf, item); };

		// "Hide handles" (or "Show handles"): the user's setting, kept for
		// every program.
		std::string setting = fHome / "config" / "tuckbox" / "draggers";
		std::string expected = desktop ? "shown" : "hidden";
		ASSERT_NO_FATAL_FAILURE(choose(0));
		EXPECT_TRUE(wait_until([&]() {
			std::ifstream file(setting);
			std::string word;
			return (file >> word) && word == expected;
		}));

		// "Quit" (below the mode): saved and ended, as with the close
		// button.
		ASSERT_NO_FATAL_FAILURE(choose(2));
		EXPECT_EQ(fHost.Wait(), 0);
		EXPECT_TRUE(std::filesystem::exists(fShelfPath));
	}

	// Item i of the menu opened by a right click on the shelf: 0 the
	// handles, 1 the mode, 2 "Quit". Call with ASSERT_NO_FATAL_FAILURE.
	void Choose(xcb_window_t shelf, int item)
	{
		int x, y, width, height;
		ASSERT_TRUE(fClient.Geometry(shelf, &x, &y, &width, &height));
		fClient.MovePointer(x + 50, y + 50);
		fClient.PressButton(3);
		fClient.ReleaseButton(3);
		xcb_window_t menu = fClient.WaitForWindow("menu", 10000);
		ASSERT_NE(menu, (xcb_window_t)XCB_WINDOW_NONE);
		int mx, my, mw, mh;
		ASSERT_TRUE(wait_until([&]() {
			return fClient.IsViewable(menu)
				&& fClient.Geometry(menu, &mx, &my, &mw, &mh);
		}));
		fClient.Click(mx + 10, my + 16 * item + 8);
		// No manager frames the menu, so nothing of it stands once its
		// window went.
		ASSERT_TRUE(wait_until([&]() { return !fClient.IsViewable(menu); }));
	}

	// The shelf's window once one of the type given ("DESKTOP", "NORMAL")
	// is shown, or none.
	xcb_window_t WaitForShelfOfType(const char* type)
	{
		std::vector<uint32_t> wanted = {
			fClient.Atom((std::string("_NET_WM_WINDOW_TYPE_") + type).c_str())};
		xcb_window_t found = XCB_WINDOW_NONE;
		wait_until([&]() {
			for (xcb_window_t window : fClient.Stacking()) {
				if (fClient.Title(window) == "Shelf"
					&& fClient.IsViewable(window)
					&& fClient.Property32(window, "_NET_WM_WINDOW_TYPE")
						== wanted) {
					found = window;
					return true;
				}
			}
			return false;
		});
		return found;
	}

	bool WaitForGeometry(xcb_window_t window, int x, int y, int width,
		int height)
	{
		return wait_until([&]() {
			int gx, gy, gw, gh;
			return fClient.Geometry(window, &gx, &gy, &gw, &gh) && gx == x
				&& gy == y && gw == width && gh == height;
		});
	}
};

} // namespace

TEST_F(ShelfHostX11Test, DesktopShelfIsADesktopLayerBelowEveryWindow)
{
	xcb_window_t shelf = StartShelf({"--desktop", "--shelf", fShelfPath});
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);

	EXPECT_EQ(fClient.Property32(shelf, "_NET_WM_WINDOW_TYPE"),
		std::vector<uint32_t>{fClient.Atom("_NET_WM_WINDOW_TYPE_DESKTOP")});
	EXPECT_EQ(fClient.Property32(shelf, "_NET_WM_DESKTOP"),
		std::vector<uint32_t>{0xffffffff});
	// Over the work area, which openbox keeps in _NET_WORKAREA.
	std::vector<uint32_t> area = fClient.Property32(fClient.Root(),
		"_NET_WORKAREA");
	ASSERT_GE(area.size(), 4u);
	EXPECT_TRUE(WaitForGeometry(shelf, area[0], area[1], area[2], area[3]));

	// A normal window opened later stands above it, and stays there when
	// the shelf is activated, as a click on the desktop does.
	ChildProcess other;
	ASSERT_TRUE(other.Start({helper_path("tuckbox")}));
	xcb_window_t creator = fClient.WaitForWindow("Tuck box", 20000);
	ASSERT_NE(creator, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_TRUE(wait_until([&]() {
		return StackingIndex(shelf) >= 0
			&& StackingIndex(shelf) < StackingIndex(creator);
	}));
	fClient.Activate(shelf);
	fClient.Sync();
	EXPECT_TRUE(wait_until(
		[&]() { return StackingIndex(shelf) < StackingIndex(creator); }));

	// A panel that appears later (a dock keeping 30 pixels at the top)
	// makes the work area smaller: the shelf follows it.
	xcb_connection_t* c = fClient.Connection();
	xcb_window_t panel = xcb_generate_id(c);
	xcb_create_window(c, XCB_COPY_FROM_PARENT, panel, fClient.Root(), 0, 0,
		1024, 30, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0,
		NULL);
	xcb_atom_t dock = fClient.Atom("_NET_WM_WINDOW_TYPE_DOCK");
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel,
		fClient.Atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &dock);
	uint32_t strut[12] = {0, 0, 30, 0, 0, 0, 0, 0, 0, 1023, 0, 0};
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, panel,
		fClient.Atom("_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL, 32, 12,
		strut);
	xcb_map_window(c, panel);
	fClient.Sync();
	ASSERT_TRUE(wait_until([&]() {
		area = fClient.Property32(fClient.Root(), "_NET_WORKAREA");
		return area.size() >= 4 && area[1] == 30;
	}));
	EXPECT_TRUE(WaitForGeometry(shelf, area[0], area[1], area[2], area[3]));
	xcb_destroy_window(c, panel);
	fClient.Sync();

	// The session's end (SIGTERM) saves the shelf and ends it cleanly.
	fHost.Kill(SIGTERM);
	EXPECT_EQ(fHost.Wait(), 0);
	EXPECT_TRUE(std::filesystem::exists(fShelfPath));
	other.Wait(0);
}

TEST_F(ShelfHostX11Test, PlainShelfRemembersItsFrameAndSecondHostRaisesIt)
{
	xcb_window_t shelf = StartShelf({fShelfPath});
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_EQ(fClient.Property32(shelf, "_NET_WM_WINDOW_TYPE"),
		std::vector<uint32_t>{fClient.Atom("_NET_WM_WINDOW_TYPE_NORMAL")});
	int x, y, width, height;
	ASSERT_TRUE(fClient.Geometry(shelf, &x, &y, &width, &height));
	EXPECT_EQ(width, 400);
	EXPECT_EQ(height, 300);
	// Empty, it says what to do: grey text in the middle rows of the white.
	EXPECT_TRUE(wait_until([&]() {
		std::vector<uint32_t> middle = fClient.ReadPixels(shelf, 0,
			height / 2 - 8, width, 16);
		return std::count_if(middle.begin(), middle.end(), [](uint32_t pixel) {
			uint32_t red = pixel >> 16 & 0xff;
			return red < 200 && red == (pixel & 0xff);
		}) > 20;
	}));

	// Another window on top, then a second shelf host on the file: it ends
	// at once and the first one's window comes up.
	ChildProcess other;
	ASSERT_TRUE(other.Start({helper_path("tuckbox")}));
	xcb_window_t creator = fClient.WaitForWindow("Tuck box", 20000);
	ASSERT_NE(creator, (xcb_window_t)XCB_WINDOW_NONE);
	ASSERT_TRUE(wait_until(
		[&]() { return StackingIndex(creator) > StackingIndex(shelf); }));
	ShelfHostProcess second;
	ASSERT_TRUE(second.Start({"--shelf", fShelfPath}, fHome / "work"));
	EXPECT_EQ(second.Wait(), 0);
	EXPECT_NE(second.Errors().find("open already"), std::string::npos);
	EXPECT_TRUE(wait_until(
		[&]() { return StackingIndex(shelf) > StackingIndex(creator); }));
	other.Wait(0);

	// Resized and moved by the user (here as a client asks the manager),
	// closed, started again: the window comes back where it was.
	uint32_t values[] = {150, 120, 500, 350};
	xcb_configure_window(fClient.Connection(), shelf,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
			| XCB_CONFIG_WINDOW_HEIGHT,
		values);
	fClient.Sync();
	ASSERT_TRUE(wait_until([&]() {
		return fClient.Geometry(shelf, &x, &y, &width, &height) && width == 500
			&& height == 350;
	}));
	fClient.SendDeleteWindow(shelf);
	ASSERT_EQ(fHost.Wait(), 0);

	shelf = StartShelf({fShelfPath});
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_TRUE(WaitForGeometry(shelf, x, y, 500, 350));
}

TEST_F(ShelfHostX11Test, ShelfMenuHidesTheHandlesAndQuits)
{
	for (bool desktop : {false, true})
		ASSERT_NO_FATAL_FAILURE(CheckShelfMenu(desktop));
}

// The menu is the program's own pop-up: no manager frames, places or focuses
// it, it stands where the click was, over the shelf, and the right click
// that follows its closing reaches the shelf again (no frame of the manager
// left standing there to take it).
TEST_F(ShelfHostX11Test, ShelfMenuIsAnUnmanagedPopUp)
{
	xcb_window_t shelf = StartShelf({fShelfPath});
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
	int x, y, width, height;
	ASSERT_TRUE(fClient.Geometry(shelf, &x, &y, &width, &height));

	auto open = [&]() {
		fClient.MovePointer(x + 50, y + 50);
		fClient.PressButton(3);
		fClient.ReleaseButton(3);
		return fClient.WaitForWindow("menu", 10000);
	};
	xcb_window_t menu = open();
	ASSERT_NE(menu, (xcb_window_t)XCB_WINDOW_NONE);

	xcb_connection_t* c = fClient.Connection();
	xcb_get_window_attributes_reply_t* attributes
		= xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, menu),
			NULL);
	ASSERT_NE(attributes, nullptr);
	EXPECT_TRUE(attributes->override_redirect);
	free(attributes);
	EXPECT_EQ(fClient.Property32(menu, "_NET_WM_WINDOW_TYPE"),
		std::vector<uint32_t>{fClient.Atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")});
	EXPECT_EQ(fClient.TopLevel(menu), menu);
	int mx, my, mw, mh;
	ASSERT_TRUE(fClient.Geometry(menu, &mx, &my, &mw, &mh));
	EXPECT_EQ(mx, x + 50);
	EXPECT_EQ(my, y + 50);
	EXPECT_EQ(fClient.TopLevelAt(mx + 5, my + 5), menu);
	EXPECT_NE(fClient.InputFocus(), menu);

	// Escape reaches the menu, which never had the X focus.
	ASSERT_TRUE(fClient.TypeKey(0xff1b));
	ASSERT_TRUE(wait_until([&]() { return !fClient.IsViewable(menu); }));

	xcb_window_t again = open();
	ASSERT_NE(again, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_NE(again, menu);
	// A press beside the menu, on the shelf, closes it.
	fClient.Click(x + 20, y + 20);
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(again); }));
}

// The desktop ends through its menu alone: the command keys that end a
// window do nothing there. The menu switches between the desktop and a
// window, and the shelf started again without --desktop comes back as the
// user left it.
TEST_F(ShelfHostX11Test,
	DesktopShelfOutlivesTheCommandKeysAndComesBackInItsMode)
{
	// A frame file of an earlier version: the frame alone.
	std::filesystem::create_directories(fHome / "config");
	std::ofstream(fShelfPath + ".frame") << "150 120 649 469\n";

	xcb_window_t shelf = StartShelf({"--desktop", fShelfPath});
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
	fClient.Activate(shelf);
	ASSERT_TRUE(wait_until([&]() { return fClient.InputFocus() == shelf; }));
	const uint32_t kControl = 0xffe3;
	ASSERT_TRUE(fClient.TypeKey('q', kControl));
	ASSERT_TRUE(fClient.TypeKey('w', kControl));

	// Chosen after the keys, the menu's mode item finds the program still
	// there, and shows the shelf in a window of the frame kept.
	ASSERT_NO_FATAL_FAILURE(Choose(shelf, 1));
	xcb_window_t window = WaitForShelfOfType("NORMAL");
	ASSERT_NE(window, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_FALSE(fClient.IsViewable(shelf));
	int x, y, width, height;
	EXPECT_TRUE(wait_until([&]() {
		return fClient.Geometry(window, &x, &y, &width, &height) && width == 500
			&& height == 350;
	}));

	// Ended by the session, started from the menu entry (no --desktop): a
	// window again. Switched to the desktop, it comes back as the desktop.
	fHost.Kill(SIGTERM);
	ASSERT_EQ(fHost.Wait(), 0);
	window = StartShelf({fShelfPath});
	ASSERT_NE(window, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_EQ(WaitForShelfOfType("NORMAL"), window);
	ASSERT_NO_FATAL_FAILURE(Choose(window, 1));
	shelf = WaitForShelfOfType("DESKTOP");
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
	fHost.Kill(SIGTERM);
	ASSERT_EQ(fHost.Wait(), 0);

	shelf = StartShelf({fShelfPath});
	ASSERT_NE(shelf, (xcb_window_t)XCB_WINDOW_NONE);
	EXPECT_EQ(WaitForShelfOfType("DESKTOP"), shelf);
	// Its menu's "Quit" is the way out.
	ASSERT_NO_FATAL_FAILURE(Choose(shelf, 2));
	EXPECT_EQ(fHost.Wait(), 0);
}
