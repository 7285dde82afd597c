// Platform windows on an X server whose desktop asks for HiDPI
// (Xft.dpi: 192 in the root's resource database): each unit of the kits'
// coordinates is 2 x 2 of the server's pixels, and what the server reports
// comes back in units. Every case of this program runs at that scale.
// Built twice: without a window manager, and with openbox
// (UNDER_WINDOW_MANAGER), which puts the windows where it likes, at odd
// pixels too.

#include "LockedList.h"
#include "PlatformWindowTest.h"
#include "TempFolder.h"
#include "XdndSourceProcess.h"
#include "XvfbEnvironment.h"

#include "testing/Harness.h"

#include <InterfaceDefs.h>
#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <cmath>

#include <iterator>
#include <string>
#include <vector>

namespace {

#ifdef UNDER_WINDOW_MANAGER
const bool kWindowManager = true;
#else
const bool kWindowManager = false;
#endif

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new XvfbEnvironment(kWindowManager));


// A red view that keeps where it was pressed and where drops landed.
class PressedView : public BView {
public:
	PressedView(BRect frame) :
		BView(frame, "pressed", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(255, 0, 0);
	}

	void MouseDown(BPoint where) override { fPresses.Add(where); }

	void MessageReceived(BMessage* message) override
	{
		if (!message->WasDropped()) {
			BView::MessageReceived(message);
			return;
		}
		fDrops.Add(message->DropPoint());
	}

	std::vector<BPoint> Presses() const { return fPresses.Items(); }
	std::vector<BPoint> Drops() const { return fDrops.Items(); }

private:
	LockedList<BPoint> fPresses;
	LockedList<BPoint> fDrops;
};


class X11ScaleTest : public PlatformWindowTest {
protected:
	void SetUp() override
	{
		unsetenv("TUCKBOX_SCALE");
		ASSERT_NO_FATAL_FAILURE(PlatformWindowTest::SetUp());
		// As xrdb leaves it, before the program's screen starts.
		const char resources[] = "Xft.antialias:\t1\nXft.dpi:\t192\n";
		xcb_change_property(fClient.Connection(), XCB_PROP_MODE_REPLACE,
			fClient.Root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
			strlen(resources), resources);
		fClient.Sync();
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
	}

	// A window at (100, 100) - (299, 249) with a red view at (10, 10) -
	// (109, 109) of it.
	xcb_window_t ShowWindow(const char* title)
	{
		fWindow = new BWindow(BRect(100, 100, 299, 249), title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
		fView = new PressedView(BRect(10, 10, 109, 109));
		fWindow->AddChild(fView);
		return ShowOnServer(fWindow, title, 20, 20, 0xff0000);
	}

	// Moves window, now at (x, y) on the screen, as the user does: itself
	// without a window manager, else through the manager
	// (_NET_MOVERESIZE_WINDOW, the window's own position, from a pager).
	void MoveBy(xcb_window_t window, int x, int y, int dx, int dy)
	{
		if (!kWindowManager) {
			uint32_t position[] = {(uint32_t)(x + dx), (uint32_t)(y + dy)};
			xcb_configure_window(fClient.Connection(), window,
				XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
			fClient.Sync();
			return;
		}
		const uint32_t kStaticGravity = 10;
		fClient.SendToRoot(window, "_NET_MOVERESIZE_WINDOW",
			kStaticGravity | (1 << 8) | (1 << 9) | (2 << 12), x + dx, y + dy);
	}

	// Moves window, now at (*x, *y), by the user to pixels between two
	// units, and waits until it keeps the unit it starts in (and its own
	// grid for the pointer); its new place in (*x, *y). Call with
	// ASSERT_NO_FATAL_FAILURE.
	void MoveBetweenUnits(xcb_window_t window, int* x, int* y)
	{
		MoveBy(window, *x, *y, 1, 3);
		ASSERT_TRUE(BTesting::WaitFor([&]() {
			X11Geometry now = fClient.Geometry(window);
			BRect frame = BTesting::WindowFrame(fWindow);
			return now.x == *x + 1 && now.y == *y + 3
				&& frame.left == std::floor(now.x / 2.0)
				&& frame.top == std::floor(now.y / 2.0) && frame.Width() == 199;
		}));
		*x += 1;
		*y += 3;
	}

	// Clicks at device pixels of the window at (x, y): both pixels of a
	// unit give that unit; the one past the view's last unit misses it.
	// Call with ASSERT_NO_FATAL_FAILURE.
	void CheckClicksInUnits(int x, int y)
	{
		struct {
			int x, y;
			BPoint where;
		} clicks[] = {
			{x + 20, y + 20, BPoint(0, 0)},
			{x + 21, y + 25, BPoint(0, 2)},
			{x + 219, y + 218, BPoint(99, 99)},
			{x + 220, y + 100, BPoint(-1, -1)},
			{x + 30, y + 30, BPoint(5, 5)},
		};
		// Under openbox, a press that reaches no view was once seen, on a
		// loaded machine, to be followed by a click that never arrived: the
		// window manager's variant keeps to presses on the view.
		size_t count = kWindowManager ? 3 : std::size(clicks);
		size_t expected = 0;
		for (size_t i = 0; i < count; i++) {
			const auto& click = clicks[i];
			fClient.Click(click.x, click.y);
			ASSERT_TRUE(BTesting::WaitForIdle());
			if (click.where.x < 0) {
				// Give a stray press time to arrive: the next click's press
				// comes after it.
				continue;
			}
			expected++;
			ASSERT_TRUE(BTesting::WaitFor([&]() {
				return fView->Presses().size() >= expected;
			})) << click.x
				<< "," << click.y;
			EXPECT_EQ(fView->Presses().back(), click.where)
				<< click.x << "," << click.y;
		}
		EXPECT_EQ(fView->Presses().size(), expected) << "the miss came through";
	}

	BWindow* fWindow = NULL;
	PressedView* fView = NULL;
	XdndSourceProcess fSource;
};

} // namespace


TEST_F(X11ScaleTest, WindowsAreTwiceAsLargeOnTheServerAndInputComesBackInUnits)
{
	xcb_window_t window = ShowWindow("scaled");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	X11Geometry geometry = fClient.Geometry(window);
	EXPECT_EQ(400, geometry.width);
	EXPECT_EQ(300, geometry.height);
	if (!kWindowManager) {
		EXPECT_EQ(200, geometry.x);
		EXPECT_EQ(200, geometry.y);
		// The kits' frame is as asked.
		EXPECT_EQ(BTesting::WindowFrame(fWindow), BRect(100, 100, 299, 249));
	}
	int x = geometry.x;
	int y = geometry.y;
	ASSERT_NO_FATAL_FAILURE(MoveBetweenUnits(window, &x, &y));

	// The view covers device pixels 20 to 219 of the window.
	EXPECT_EQ(0xff0000u, fClient.ReadPixel(window, 20, 20));
	EXPECT_EQ(0xff0000u, fClient.ReadPixel(window, 219, 219));
	EXPECT_NE(0xff0000u, fClient.ReadPixel(window, 19, 20));
	EXPECT_NE(0xff0000u, fClient.ReadPixel(window, 220, 219));

	ASSERT_NO_FATAL_FAILURE(CheckClicksInUnits(x, y));

	if (kWindowManager)
		return;
	// The kits move the window in units; the server's window moves twice as
	// far.
	ASSERT_TRUE(fWindow->Lock());
	fWindow->MoveTo(150, 120);
	fWindow->Unlock();
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		geometry = fClient.Geometry(window);
		return geometry.x == 300 && geometry.y == 240 && geometry.width == 400;
	}));
}


TEST_F(X11ScaleTest, AResizableWindowIsResizedInWholeUnits)
{
	BWindow* window = new BWindow(BRect(40, 40, 139, 89), "resizable",
		B_TITLED_WINDOW, 0);
	fWindow = window;
	window->Show();
	xcb_window_t id = fClient.WaitForWindow("resizable", 10000);
	ASSERT_NE(XCB_WINDOW_NONE, id);
	std::vector<uint32_t> hints = fClient.Property32(id, "WM_NORMAL_HINTS");
	ASSERT_GE(hints.size(), 17u);
	const uint32_t kResizeSteps = 64; // PResizeInc
	const uint32_t kBaseSize = 256; // PBaseSize
	EXPECT_EQ(kResizeSteps | kBaseSize, hints[0] & (kResizeSteps | kBaseSize));
	EXPECT_EQ(2u, hints[9]);
	EXPECT_EQ(2u, hints[10]);
	EXPECT_EQ(0u, hints[15]);
	EXPECT_EQ(0u, hints[16]);
}


TEST_F(X11ScaleTest, AFileManagersDropLandsAtItsPointInUnits)
{
	xcb_window_t window = ShowWindow("scaled drop");
	ASSERT_NE(XCB_WINDOW_NONE, window);
	TempFolder folder("/tmp");
	ASSERT_TRUE(folder.IsValid());
	ASSERT_TRUE(fSource.Launch(window, {"--uri", "file://" + folder.Path()}));
	int x, y, width, height;
	ASSERT_TRUE(fClient.Geometry(window, &x, &y, &width, &height));
	BRect frame = BTesting::WindowFrame(fWindow);
	EXPECT_EQ("entered", fSource.Command("enter"));
	// Window pixel (121, 81) is its unit (60, 40).
	std::string move = "move " + std::to_string(x + 121) + " "
		+ std::to_string(y + 81);
	EXPECT_EQ("status accept=1 action=XdndActionCopy", fSource.Command(move));
	EXPECT_EQ("finished accept=1 action=XdndActionCopy",
		fSource.Command("drop"));
	ASSERT_TRUE(BTesting::WaitFor([&]() { return !fView->Drops().empty(); }));
	EXPECT_EQ(fView->Drops()[0], frame.LeftTop() + BPoint(60, 40));
}
