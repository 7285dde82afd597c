// Platform windows under a real window manager (openbox) on an Xvfb of the
// test process's own: input goes to the window the user sees, as the
// manager stacks, raises and minimises them, whatever order the windows
// were shown in.

#include "FilledView.h"
#include "LockedList.h"
#include "PlatformWindowTest.h"
#include "TempFolder.h"
#include "XdndSourceProcess.h"
#include "XvfbEnvironment.h"

#include "testing/Harness.h"

#include <Bitmap.h>
#include <Entry.h>
#include <Message.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new XvfbEnvironment(true));

const uint32 kDragWhat = 'TDRG';

struct Seen {
	std::string window;
	std::string kind; // "down", "moved", "dragged over", "dropped"
	BPoint where;
	uint32 what = 0;
};


class Log : public LockedList<Seen> {
public:
	std::vector<Seen> Of(const std::string& window, const char* kind) const
	{
		return Where([&](const Seen& seen) {
			return seen.window == window && seen.kind == kind;
		});
	}

	size_t Count(const std::string& window) const
	{
		return Where([&](const Seen& seen) {
			return seen.window == window;
		}).size();
	}
};


// Covers its window in one colour and records what reaches it; a press
// that moves starts a drag of kDragWhat.
class RecordingView : public FilledView {
public:
	RecordingView(BRect frame, const char* window, rgb_color color, Log* log) :
		FilledView(frame, "recording", B_FOLLOW_ALL, color),
		fWindow(window),
		fLog(log)
	{
	}

	void MouseDown(BPoint where) override
	{
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		fPressed = true;
		fDragging = false;
		fPress = where;
		Record("down", where);
	}

	void MouseUp(BPoint) override { fPressed = false; }

	void MouseMoved(BPoint where, uint32, const BMessage* drag) override
	{
		if (drag != NULL)
			Record("dragged over", where);
		if (fPressed && !fDragging) {
			fDragging = true;
			BMessage message(kDragWhat);
			if (fWithBitmap) {
				// 12 x 8 of green, the pointer 3 pixels into it.
				BBitmap* bitmap = new BBitmap(BRect(0, 0, 11, 7), B_RGBA32);
				uint32* bits = (uint32*)bitmap->Bits();
				for (int32 i = 0; i < 12 * 8; i++)
					bits[i] = 0xff00c000;
				DragMessage(&message, bitmap, BPoint(3, 3));
			} else {
				// Held where the button went down.
				DragMessage(&message,
					BRect(fPress.x - 5, fPress.y - 5, fPress.x + 4,
						fPress.y + 4));
			}
		}
	}

	// Drags show a bitmap rather than their rectangle's outline.
	std::atomic<bool> fWithBitmap{false};
	BPoint fPress;

	void MessageReceived(BMessage* message) override
	{
		if (message->WasDropped()) {
			Seen seen;
			seen.window = fWindow;
			seen.kind = "dropped";
			seen.where = ConvertFromScreen(message->DropPoint());
			seen.what = message->what;
			fLog->Add(seen);
			return;
		}
		BView::MessageReceived(message);
	}

private:
	void Record(const char* kind, BPoint where)
	{
		Seen seen;
		seen.window = fWindow;
		seen.kind = kind;
		seen.where = where;
		fLog->Add(seen);
	}

	std::string fWindow;
	Log* fLog;
	bool fPressed = false;
	bool fDragging = false;
};


class WindowManagerTest : public PlatformWindowTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(PlatformWindowTest::SetUp());
		// "lower" first, "upper" over its lower right part: the shared area
		// is (200, 150) - (299, 299) on the screen.
		ASSERT_NO_FATAL_FAILURE(
			fLower = Show("lower", BRect(100, 100, 299, 299), 255, 0, 0));
		ASSERT_NO_FATAL_FAILURE(
			fUpper = Show("upper", BRect(200, 150, 399, 349), 0, 0, 255));
		ASSERT_TRUE(wait_until([&]() { return IsOnTop(fUpper); }));
	}

	void TearDown() override
	{
		for (BWindow* window : fWindows) {
			if (window->Lock())
				window->Quit();
		}
	}

	xcb_window_t Show(const char* title, BRect frame, uint8 red, uint8 green,
		uint8 blue)
	{
		BWindow* window = new BWindow(frame, title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
		RecordingView* view = new RecordingView(window->Bounds(), title,
			make_color(red, green, blue), &fLog);
		window->AddChild(view);
		fViews.push_back(view);
		fWindows.push_back(window);
		return ShowOnServer(window, title, 5, 5,
			(uint32)red << 16 | (uint32)green << 8 | blue);
	}

	bool IsOnTop(xcb_window_t window)
	{
		std::vector<xcb_window_t> stacking = fClient.Stacking();
		return !stacking.empty() && stacking.back() == window;
	}

	// Raises window through the manager, as a task bar does.
	void Raise(xcb_window_t window)
	{
		fClient.Activate(window);
		ASSERT_TRUE(wait_until([&]() {
			return IsOnTop(window) && fClient.ActiveWindow() == window;
		}));
	}

	void Minimise(xcb_window_t window)
	{
		fClient.Iconify(window);
		ASSERT_TRUE(wait_until([&]() {
			return fClient.HasState(window, "_NET_WM_STATE_HIDDEN")
				&& !fClient.IsViewable(window);
		}));
	}

	// Moves the pointer to (x, y), with the button held, until the drag's
	// picture stands at (left, top) with that size; the picture's window.
	xcb_window_t WaitForPicture(int x, int y, int left, int top, int width,
		int height)
	{
		xcb_window_t picture = XCB_WINDOW_NONE;
		int nudge = 0;
		bool placed = wait_until([&]() {
			int step = nudge++ % 2;
			fClient.MovePointer(x, y + step);
			std::vector<xcb_window_t> shown = fClient.TopLevelsOfType(
				"_NET_WM_WINDOW_TYPE_DND");
			picture = shown.empty() ? (xcb_window_t)XCB_WINDOW_NONE : shown[0];
			int pictureX, pictureY, pictureWidth, pictureHeight;
			return picture != XCB_WINDOW_NONE
				&& fClient.Geometry(picture, &pictureX, &pictureY,
					&pictureWidth, &pictureHeight)
				&& pictureX == left && pictureY == top + step
				&& pictureWidth == width && pictureHeight == height;
		});
		return placed ? picture : (xcb_window_t)XCB_WINDOW_NONE;
	}

	bool WaitFor(const char* window, const char* kind)
	{
		return BTesting::WaitFor(
			[&]() { return !fLog.Of(window, kind).empty(); });
	}

	Log fLog;
	std::vector<BWindow*> fWindows;
	std::vector<RecordingView*> fViews;
	xcb_window_t fLower = XCB_WINDOW_NONE;
	xcb_window_t fUpper = XCB_WINDOW_NONE;
};

} // namespace


TEST_F(WindowManagerTest, ClickReachesTheWindowTheManagerRaised)
{
	ASSERT_NO_FATAL_FAILURE(Raise(fLower));
	fClient.Click(250, 200);
	ASSERT_TRUE(WaitFor("lower", "down"));
	EXPECT_EQ(BPoint(150, 100), fLog.Of("lower", "down")[0].where);

	// And back: the window raised again takes the next click there.
	ASSERT_NO_FATAL_FAILURE(Raise(fUpper));
	fClient.Click(250, 200);
	ASSERT_TRUE(WaitFor("upper", "down"));
	EXPECT_EQ(BPoint(50, 50), fLog.Of("upper", "down")[0].where);
	EXPECT_EQ(1u, fLog.Of("lower", "down").size());
}


TEST_F(WindowManagerTest, MinimisedWindowGetsNoInput)
{
	ASSERT_NO_FATAL_FAILURE(Minimise(fUpper));

	// A drag from the lower window over where the minimised one stood: the
	// lower window is what shows there, so it takes the hover and the drop.
	fClient.MovePointer(150, 150);
	fClient.PressButton(1);
	ASSERT_TRUE(WaitFor("lower", "down"));
	for (int step = 1; step <= 5; step++)
		fClient.MovePointer(150 + step * 20, 150 + step * 10);
	// The moves may all be queued before the first one starts the drag;
	// nudging keeps them coming until the drag's hover has been seen there.
	ASSERT_TRUE(wait_until([&]() {
		fClient.MovePointer(249, 200);
		fClient.MovePointer(250, 200);
		BTesting::WaitForIdle();
		for (const Seen& seen : fLog.Of("lower", "dragged over")) {
			if (seen.where == BPoint(150, 100))
				return true;
		}
		return false;
	}));
	fClient.ReleaseButton(1);
	ASSERT_TRUE(WaitFor("lower", "dropped"));
	EXPECT_EQ(BPoint(150, 100), fLog.Of("lower", "dropped")[0].where);
	EXPECT_EQ(kDragWhat, fLog.Of("lower", "dropped")[0].what);

	// Where only the minimised window stood there is none of ours: the
	// drag goes out to other programs (X owns its selection), and let go
	// there it reaches no window of ours.
	fClient.MovePointer(150, 150);
	fClient.PressButton(1);
	int nudge = 0;
	ASSERT_TRUE(wait_until([&]() {
		fClient.MovePointer(350 + nudge++ % 2, 300);
		return fClient.SelectionOwner("XdndSelection") != XCB_WINDOW_NONE;
	}));
	fClient.ReleaseButton(1);
	ASSERT_TRUE(wait_until([&]() {
		return fClient.SelectionOwner("XdndSelection") == XCB_WINDOW_NONE;
	}));
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(1u, fLog.Of("lower", "dropped").size());
	EXPECT_EQ(0u, fLog.Count("upper"));
}


// The dragged rectangle (10 x 10, the pointer 5 pixels into it) follows the
// pointer over our windows and out over the desktop, and goes at the
// release.
TEST_F(WindowManagerTest, DragShowsItsRectangleUnderThePointer)
{
	fClient.MovePointer(350, 300);
	fClient.PressButton(1);
	ASSERT_TRUE(WaitFor("upper", "down"));
	xcb_window_t picture = XCB_WINDOW_NONE;
	struct Place {
		int x, y;
	} const places[] = {{360, 310}, {250, 200}, {700, 500}};
	for (const Place& place : places) {
		SCOPED_TRACE(std::to_string(place.x) + ", " + std::to_string(place.y));
		picture = WaitForPicture(place.x, place.y, place.x - 5, place.y - 5, 10,
			10);
		EXPECT_NE(XCB_WINDOW_NONE, picture);
	}
	fClient.ReleaseButton(1);
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(picture); }));
	// The picture stood between the pointer and the upper window, which got
	// the hover all the same.
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		for (const Seen& seen : fLog.Of("upper", "dragged over")) {
			if (seen.where.x == 50 && seen.where.y >= 50 && seen.where.y <= 51)
				return true;
		}
		return false;
	}));
}


// A drag with a bitmap shows the bitmap itself.
TEST_F(WindowManagerTest, DragWithABitmapShowsIt)
{
	fViews[1]->fWithBitmap = true;
	fClient.MovePointer(350, 300);
	fClient.PressButton(1);
	ASSERT_TRUE(WaitFor("upper", "down"));
	xcb_window_t picture = WaitForPicture(600, 500, 597, 497, 12, 8);
	ASSERT_NE(XCB_WINDOW_NONE, picture);
	EXPECT_TRUE(fClient.WaitForPixel(picture, 6, 4, 0x00c000, 10000));
	fClient.ReleaseButton(1);
	EXPECT_TRUE(wait_until([&]() { return !fClient.IsViewable(picture); }));
}


TEST_F(WindowManagerTest, DropFromAnotherProgramLandsInTheWindowOnTop)
{
	ASSERT_NO_FATAL_FAILURE(Raise(fLower));
	TempFolder folder("/tmp");
	ASSERT_TRUE(folder.IsValid());

	// A file manager finds the window under the pointer itself and sends
	// it the drag: that is the raised one.
	XdndSourceProcess source;
	ASSERT_TRUE(source.Launch(fLower, {"--uri", "file://" + folder.Path()}));
	ASSERT_NE("no answer", source.Command("enter"));
	ASSERT_EQ("status accept=1 action=XdndActionCopy",
		source.Command("move 250 200"));
	ASSERT_TRUE(WaitFor("lower", "dragged over"));
	EXPECT_EQ(BPoint(150, 100), fLog.Of("lower", "dragged over")[0].where);
	ASSERT_EQ("finished accept=1 action=XdndActionCopy",
		source.Command("drop"));
	source.WriteLine("quit");
	source.Wait(10000);

	ASSERT_TRUE(WaitFor("lower", "dropped"));
	EXPECT_EQ(BPoint(150, 100), fLog.Of("lower", "dropped")[0].where);
	EXPECT_EQ((uint32)B_SIMPLE_DATA, fLog.Of("lower", "dropped")[0].what);
	EXPECT_EQ(0u, fLog.Count("upper"));
}
