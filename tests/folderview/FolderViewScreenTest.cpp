// The folder view on the headless screen: its pixels, the toggle box, moving
// it by its body, the drag highlight and the about box.

#include "FolderViewFixture.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>

#include "render/FrameBuffer.h"

#include <cmath>

namespace {

const rgb_color kWhite = make_color(255, 255, 255);
const rgb_color kBlack = make_color(0, 0, 0);
const rgb_color kRed = make_color(255, 0, 0);

// Starts a drag of an empty message at each press.
class DragSource : public BView {
public:
	DragSource(BRect frame)
		:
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

class FolderViewScreenTest : public FolderViewTest {
protected:
	FrameBuffer Pixels()
	{
		FrameBuffer pixels;
		EXPECT_TRUE(BTesting::WaitForIdle());
		EXPECT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
		return pixels;
	}

	// The toggle box's left and top, as pixel columns and rows.
	BPoint ToggleBox()
	{
		BRect bounds = ViewBounds();
		return BPoint(std::lround(bounds.right - 11), 3);
	}

	BPoint ToggleCentreOnScreen()
	{
		BRect bounds = ViewBounds();
		return OnScreen(BPoint(bounds.right - 7, 7));
	}

	// Outline, separator, toggle box and sign in colour; the sign is a plus
	// when collapsed.
	void ExpectFrame(const FrameBuffer& pixels, bool expanded, rgb_color colour)
	{
		BRect bounds = ViewBounds();
		int32 bottom = std::lround(bounds.bottom);
		BPoint box = ToggleBox();
		int32 l = (int32)box.x;
		EXPECT_EQ(bottom, expanded ? 18 : 14);
		// The dragger covers the top left corner (0, 0, 7, 7).
		EXPECT_EQ(pixels.ColorAt(0, 10), colour);
		EXPECT_EQ(pixels.ColorAt(10, 0), colour);
		EXPECT_EQ(pixels.ColorAt(5, 14), colour) << "separator";
		EXPECT_EQ(pixels.ColorAt(5, bottom), colour);
		EXPECT_EQ(pixels.ColorAt(std::lround(bounds.right), 10), colour);
		EXPECT_EQ(pixels.ColorAt(5, 12), kWhite);
		EXPECT_EQ(pixels.ColorAt(l, 7), colour) << "toggle box, left";
		EXPECT_EQ(pixels.ColorAt(l + 8, 7), colour) << "toggle box, right";
		EXPECT_EQ(pixels.ColorAt(l + 4, 3), colour) << "toggle box, top";
		EXPECT_EQ(pixels.ColorAt(l + 4, 11), colour) << "toggle box, bottom";
		EXPECT_EQ(pixels.ColorAt(l + 1, 7), kWhite);
		EXPECT_EQ(pixels.ColorAt(l + 3, 7), colour) << "minus sign";
		EXPECT_EQ(pixels.ColorAt(l + 4, 5), expanded ? kWhite : colour)
			<< "vertical of the plus sign";
		if (expanded) {
			EXPECT_EQ(pixels.ColorAt(5, 16), kWhite);
		}
		// The title, somewhere in the strip left of the toggle box.
		bool title = false;
		for (int32 y = 2; y < 14 && !title; y++) {
			for (int32 x = 3; x < l - 1 && !title; x++)
				title = pixels.ColorAt(x, y) == colour;
		}
		EXPECT_TRUE(title);
	}
};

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
