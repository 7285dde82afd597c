// Pointer and key routing from the screen to views.

#include "InterfaceFixture.h"

#include <InterfaceDefs.h>

#include <atomic>

using BTesting::Click;
using BTesting::MovePointer;
using BTesting::PressButton;
using BTesting::ReleaseButton;

namespace {

// Hands its presses on to its parent, as a row's label does.
class HandOnView : public RecordingView {
public:
	using RecordingView::RecordingView;

	void MouseDown(BPoint where) override
	{
		// Records the press itself instead of calling RecordingView::MouseDown, then calls the
		// parent directly with the point converted: (3, 4) in a label at (17, 1) becomes (20, 5)
		// in the row.
		_Add("down", where);
		Parent()->MouseDown(ConvertToParent(where));
	}
};

class KeyWindow : public BWindow {
public:
	KeyWindow(EventLog* log) :
		BWindow(BRect(100, 100, 299, 199), "Keys", B_TITLED_WINDOW, 0),
		fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// Logs only the keys that arrive as messages to the window, then lets BWindow handle them
		// as usual.
		if (message->what == B_KEY_DOWN) {
			ViewEvent event;
			event.kind = "window:key";
			event.text = message->GetString("bytes", "");
			fLog->Add(event);
		}
		BWindow::MessageReceived(message);
	}

	EventLog* fLog;
};

// The window is at (100, 100); "outer" at (10, 10) in it, 100 x 80;
// "inner" at (20, 20) in outer, 40 x 30.
class EventTest : public InterfaceTest {
protected:
	EventLog fLog;
	BWindow* fWindow = NULL;
	RecordingView* fOuter = NULL;
	RecordingView* fInner = NULL;

	// Tests that use the common layout call this first. outerMasks decides whether outer keeps
	// getting pointer events once a press has left it; inner never does.
	void Build(bool outerMasks)
	{
		fWindow = ShowWindow(new BWindow(BRect(100, 100, 299, 199), "Events",
			B_TITLED_WINDOW, 0));
		fOuter = new RecordingView(BRect(10, 10, 109, 89), "outer", &fLog,
			outerMasks);
		fInner = new RecordingView(BRect(20, 20, 59, 49), "inner", &fLog);
		// Joined before outer goes into the window, so one Add attaches both.
		fOuter->AddChild(fInner);
		Add(fWindow, fOuter);
		// Drops whatever was logged during setup, so the tests can count events from zero.
		fLog.Clear();
	}
};

// Reduces events to their transit codes, so that one comparison checks both their number and their
// order.
std::vector<uint32>
transits(const std::vector<ViewEvent>& events)
{
	std::vector<uint32> result;
	for (const ViewEvent& event : events)
		result.push_back(event.transit);
	return result;
}

} // namespace

TEST_F(EventTest, PressGoesToTheDeepestViewInItsCoordinates)
{
	Build(false);
	BPoint point = BTesting::ToScreen(fInner, BPoint(5, 7));
	EXPECT_EQ(point, BPoint(100 + 10 + 20 + 5, 100 + 10 + 20 + 7));
	ASSERT_TRUE(Click(point));

	std::vector<ViewEvent> downs = fLog.Events("inner:down");
	ASSERT_EQ(downs.size(), 1u);
	EXPECT_EQ(downs[0].where, BPoint(5, 7));
	EXPECT_TRUE(downs[0].onWindowThread);
	ASSERT_EQ(fLog.Events("inner:up").size(), 1u);
	EXPECT_EQ(fLog.Events("inner:up")[0].where, BPoint(5, 7));
	// A press on inner is not passed up to outer on its own.
	EXPECT_TRUE(fLog.Events("outer:down").empty());

	// Outside inner but inside outer, the press is outer's.
	ASSERT_TRUE(Click(BPoint(100 + 10 + 2, 100 + 10 + 3)));
	ASSERT_EQ(fLog.Events("outer:down").size(), 1u);
	EXPECT_EQ(fLog.Events("outer:down")[0].where, BPoint(2, 3));
}

TEST_F(EventTest, TransitsOfAPointerCrossingAView)
{
	// Inner covers y 30 to 59 of the window, so a path along y = 60 passes just below it and outer
	// gets the moves.
	Build(false);
	// Left to right along y = 60 of the window: top view, outer (twice),
	// past outer's right edge.
	for (float x : {5.0f, 15.0f, 25.0f, 150.0f})
		ASSERT_TRUE(MovePointer(BPoint(100 + x, 100 + 60)));

	std::vector<ViewEvent> moves = fLog.Events("outer:moved");
	EXPECT_EQ(transits(moves),
		(std::vector<uint32>{B_ENTERED_VIEW, B_INSIDE_VIEW, B_EXITED_VIEW}));
	ASSERT_EQ(moves.size(), 3u);
	EXPECT_EQ(moves[0].where, BPoint(5, 50));
	// The exit carries the new position, 150 - 10 = 140, although outer is only 100 wide.
	EXPECT_EQ(moves[2].where, BPoint(140, 50));
	EXPECT_FALSE(moves[0].withDrag);

	// Into inner and out of the window: inner enters, then exits.
	ASSERT_TRUE(MovePointer(BPoint(100 + 40, 100 + 40)));
	ASSERT_TRUE(MovePointer(BPoint(20, 20)));
	EXPECT_EQ(transits(fLog.Events("inner:moved")),
		(std::vector<uint32>{B_ENTERED_VIEW, B_EXITED_VIEW}));
}

TEST_F(EventTest, MaskedPressFollowsThePointerOutsideViewAndWindow)
{
	Build(true);
	// The press starts at (5, 5) in outer, clear of inner, which begins at (20, 20).
	ASSERT_TRUE(MovePointer(BPoint(115, 115)));
	ASSERT_TRUE(PressButton());
	ASSERT_TRUE(MovePointer(BPoint(250, 120))); // in the window, off outer
	ASSERT_TRUE(MovePointer(BPoint(500, 400))); // off the window
	ASSERT_TRUE(MovePointer(BPoint(600, 450)));
	ASSERT_TRUE(ReleaseButton());

	std::vector<ViewEvent> moves = fLog.Events("outer:moved");
	ASSERT_GE(moves.size(), 4u);
	// Leaving the view gives one exit; after that each move of the press is reported as outside,
	// even beyond the window.
	EXPECT_EQ(transits(moves),
		(std::vector<uint32>{B_ENTERED_VIEW, B_EXITED_VIEW, B_OUTSIDE_VIEW,
			B_OUTSIDE_VIEW}));
	EXPECT_EQ(moves.back().where, BPoint(600 - 110, 450 - 110));
	std::vector<ViewEvent> ups = fLog.Events("outer:up");
	ASSERT_EQ(ups.size(), 1u);
	// ReleaseButton takes no point, so the release happens where the last move ended.
	EXPECT_EQ(ups[0].where, BPoint(490, 340));

	// The mask lapsed with the release.
	fLog.Clear();
	ASSERT_TRUE(MovePointer(BPoint(650, 450)));
	// This click is in the window at (180, 80) but off outer, so only a mask still in force could
	// bring it there.
	ASSERT_TRUE(Click(BPoint(280, 180)));
	EXPECT_TRUE(fLog.Events("outer:moved").empty());
	EXPECT_TRUE(fLog.Events("outer:up").empty());
}

TEST_F(EventTest, PressHandedToTheParentBringsItTheRestOfThePress)
{
	fWindow = ShowWindow(
		new BWindow(BRect(100, 100, 299, 199), "Rows", B_TITLED_WINDOW, 0));
	// Only the row asks for the mask; the label just passes the press on.
	RecordingView* row = new RecordingView(BRect(10, 10, 109, 26), "row", &fLog,
		true);
	row->AddChild(new HandOnView(BRect(17, 1, 60, 16), "label", &fLog));
	Add(fWindow, row);

	ASSERT_TRUE(MovePointer(BPoint(100 + 10 + 17 + 3, 100 + 10 + 1 + 4)));
	ASSERT_TRUE(PressButton());
	ASSERT_TRUE(MovePointer(BPoint(400, 300)));
	ASSERT_TRUE(MovePointer(BPoint(420, 310)));
	ASSERT_TRUE(ReleaseButton());

	ASSERT_EQ(fLog.Events("label:down").size(), 1u);
	EXPECT_EQ(fLog.Events("label:down")[0].where, BPoint(3, 4));
	ASSERT_EQ(fLog.Events("row:down").size(), 1u);
	EXPECT_EQ(fLog.Events("row:down")[0].where, BPoint(20, 5));
	std::vector<ViewEvent> moves = fLog.Events("row:moved");
	// The pointer was over the label when the press began, so the row logs no entry before its
	// exit.
	EXPECT_EQ(transits(moves),
		(std::vector<uint32>{B_EXITED_VIEW, B_OUTSIDE_VIEW}));
	ASSERT_FALSE(moves.empty());
	EXPECT_EQ(moves.back().where, BPoint(420 - 110, 310 - 110));
	ASSERT_EQ(fLog.Events("row:up").size(), 1u);
	// Once the row has taken over the press, the release goes to it alone.
	EXPECT_TRUE(fLog.Events("label:up").empty());
}

TEST_F(EventTest, KeysGoToTheFocusViewElseToTheWindow)
{
	KeyWindow* window = new KeyWindow(&fLog);
	ShowWindow(window);
	RecordingView* view = new RecordingView(BRect(0, 0, 50, 50), "field",
		&fLog);
	Add(window, view);

	// No view has the focus yet, so the key falls through to the window.
	ASSERT_TRUE(BTesting::TypeKey("\x1b"));
	ASSERT_EQ(fLog.Events("window:key").size(), 1u);
	EXPECT_EQ(fLog.Events("window:key")[0].text, "\x1b");

	ASSERT_TRUE(window->Lock());
	view->MakeFocus(true);
	window->Unlock();
	// The newline arrives as a key of its own, so two events are expected.
	ASSERT_TRUE(BTesting::TypeText("a\n"));
	std::vector<ViewEvent> keys = fLog.Events("field:key");
	ASSERT_EQ(keys.size(), 2u);
	EXPECT_EQ(keys[0].text, "a");
	EXPECT_EQ(keys[1].text, "\n");
	EXPECT_TRUE(keys[0].onWindowThread);

	ASSERT_TRUE(window->Lock());
	EXPECT_TRUE(view->IsFocus());
	EXPECT_EQ(window->CurrentFocus(), view);
	view->MakeFocus(false);
	EXPECT_FALSE(view->IsFocus());
	// Giving up the focus leaves the window with no focus view instead of moving it to another.
	EXPECT_EQ(window->CurrentFocus(), nullptr);
	window->Unlock();
}
