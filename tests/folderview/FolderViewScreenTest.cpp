// The folder view on the headless screen: its pixels, the toggle box, moving
// it by its body, the drag highlight and the about box.

#include "FolderViewPixels.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

namespace {

// Starts a drag of an empty message at each press.
class DragSource : public BView {
public:
	DragSource(BRect frame) :
		BView(frame, "source", B_FOLLOW_ALL, B_WILL_DRAW)
	{
	}

	void MouseDown(BPoint where) override
	{
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		BMessage drag(B_SIMPLE_DATA);
		drag.AddString("be:clip_name", "nothing");
		DragMessage(&drag, BRect(0, 0, 10, 10), this);
	}
};

class FolderViewScreenTest : public FolderViewPixelTest {};

TEST_F(FolderViewScreenTest, DrawsAndTogglesByClick)
{
	ShowView(fPath);
	ExpectFrame(Pixels(), true, kBlack);

	ASSERT_TRUE(BTesting::Click(ToggleCentreOnScreen()));
	EXPECT_EQ(ViewBounds().Height(), 14);
	ExpectFrame(Pixels(), false, kBlack);
	EXPECT_EQ(ViewFrame().LeftTop(), BPoint(0, 0));

	ASSERT_TRUE(BTesting::Click(ToggleCentreOnScreen()));
	EXPECT_EQ(ViewBounds().Height(), 18);
	ExpectFrame(Pixels(), true, kBlack);
}

TEST_F(FolderViewScreenTest, PressDragReleaseOnTheToggleBoxMovesAndToggles)
{
	ShowView(fPath);
	BPoint from = ToggleCentreOnScreen();
	ASSERT_TRUE(BTesting::Drag(from, from + BPoint(-40, 30)));
	EXPECT_EQ(ViewFrame().LeftTop(), BPoint(-40, 30));
	EXPECT_EQ(ViewBounds().Height(), 14);
}

TEST_F(FolderViewScreenTest, DraggingTheBodyMovesTheView)
{
	Create({"a"});
	ShowView(fPath);
	BPoint from = OnScreen(BPoint(20, 7));
	ASSERT_TRUE(BTesting::Drag(from, from + BPoint(30, 50)));
	EXPECT_EQ(ViewFrame().LeftTop(), BPoint(30, 50));
	EXPECT_EQ(ViewBounds().Height(), 18 + 19);
	// The view went along: a second drag starts from where it is now.
	ASSERT_TRUE(BTesting::Drag(from + BPoint(30, 50), from + BPoint(10, 60)));
	EXPECT_EQ(ViewFrame().LeftTop(), BPoint(10, 60));
}

TEST_F(FolderViewScreenTest, PressOnARowMovesNotTheView)
{
	Create({"a"});
	ShowView(fPath);
	// The row's label, at (2 + 17 + 3, 16 + 8) in the view: the press starts
	// the row's drag, which is dropped on the view and moves nothing.
	BPoint from = OnScreen(BPoint(22, 24));
	ASSERT_TRUE(BTesting::Drag(from, from + BPoint(30, 40)));
	EXPECT_EQ(ViewFrame().LeftTop(), BPoint(0, 0));
	EXPECT_EQ(ShownRows(), std::vector<std::string>{"a"});
	EXPECT_TRUE(std::filesystem::exists(In("a")));
}

TEST_F(FolderViewScreenTest, CollapsedViewTurnsRedWhileADragHovers)
{
	ShowView(fPath);
	ASSERT_TRUE(BTesting::Click(ToggleCentreOnScreen()));

	BWindow* sourceWindow = new BWindow(BRect(400, 100, 499, 199), "source",
		B_TITLED_WINDOW, 0);
	sourceWindow->AddChild(new DragSource(sourceWindow->Bounds()));
	sourceWindow->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());

	ASSERT_TRUE(BTesting::MovePointer(BPoint(450, 150)));
	ASSERT_TRUE(BTesting::PressButton());
	ASSERT_TRUE(BTesting::MovePointer(BPoint(430, 150)));
	ASSERT_TRUE(BTesting::MovePointer(OnScreen(BPoint(10, 6))));
	ASSERT_TRUE(BTesting::MovePointer(OnScreen(BPoint(12, 7))));
	ExpectFrame(Pixels(), false, kRed);

	ASSERT_TRUE(BTesting::MovePointer(OnScreen(BPoint(12, 100))));
	ExpectFrame(Pixels(), false, kBlack);
	ASSERT_TRUE(BTesting::MovePointer(BPoint(450, 150)));
	ASSERT_TRUE(BTesting::ReleaseButton());
	if (sourceWindow->Lock())
		sourceWindow->Quit();
}

TEST_F(FolderViewScreenTest, AboutBoxClosesOnEscape)
{
	ShowView(fPath);
	// The host window waits in the alert until it is dismissed.
	BTesting::SetSettleTimeout(500000);
	ASSERT_EQ(BMessenger(fView).SendMessage(B_ABOUT_REQUESTED), B_OK);
	BWindow* alert = BTesting::WaitForWindow("Tuck box");
	ASSERT_NE(alert, nullptr);
	BTesting::TypeKey("\x1b");
	EXPECT_TRUE(BTesting::WaitForNoWindow("Tuck box"));
	BTesting::SetSettleTimeout(10000000);
	EXPECT_TRUE(BTesting::WaitForIdle());
	// The host window is free again.
	EXPECT_TRUE(BTesting::Click(ToggleCentreOnScreen()));
	EXPECT_EQ(ViewBounds().Height(), 14);
}

} // namespace
