// Drag and drop between windows of the process, with replies both ways.

#include "InterfaceFixture.h"

#include <InterfaceDefs.h>

namespace {

const uint32 kDragged = 'Tdrg';
const uint32 kTargetReply = 'Trp1';
const uint32 kSourceReply = 'Trp2';

// Starts a drag on the first move of a press.
class SourceView : public RecordingView {
public:
	SourceView(BRect frame, EventLog* log) :
		RecordingView(frame, "source", log, true)
	{
	}

	void MouseDown(BPoint where) override
	{
		// The base call masks pointer events, as the constructor passes true for maskOnPress. The
		// view relies on that to hear the moves and the release that fall outside its small frame.
		RecordingView::MouseDown(where);
		fPressed = true;
		fDragged = false;
	}

	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		RecordingView::MouseMoved(where, transit, drag);
		if (!fPressed || fDragged)
			return;
		// Set before the drag starts, so later moves of the same press are recorded but start no
		// second drag. The next press clears it.
		fDragged = true;
		BMessage message(kDragged);
		message.AddString("payload", "carried");
		// The last argument names this view as the one that replies go to, which is how
		// kTargetReply comes back to MessageReceived() here.
		DragMessage(&message, Bounds(), this);
	}

	void MouseUp(BPoint where) override
	{
		RecordingView::MouseUp(where);
		fPressed = false;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kTargetReply) {
			_Add("reply", BPoint());
			BMessage answer(kSourceReply);
			// Goes to the target view, which named itself as reply handler when it sent
			// kTargetReply.
			message->SendReply(&answer);
			return;
		}
		RecordingView::MessageReceived(message);
	}

private:
	bool fPressed = false;
	bool fDragged = false;
};

class TargetView : public RecordingView {
public:
	using RecordingView::RecordingView;

	// Messages end here, as the base class is not called. Only kDragged is answered and
	// kSourceReply is just logged, so the exchange stops after three messages instead of going
	// round for ever.
	void MessageReceived(BMessage* message) override
	{
		ViewEvent event = _Make("message", BPoint());
		event.what = message->what;
		event.dropped = message->WasDropped();
		event.dropPoint = message->DropPoint(&event.dropOffset);
		event.text = message->GetString("payload", "");
		fLog->Add(event);
		if (message->what == kDragged) {
			BMessage reply(kTargetReply);
			message->SendReply(&reply, this);
		}
	}
};

class DropWindow : public BWindow {
public:
	DropWindow(EventLog* log) :
		BWindow(BRect(300, 50, 499, 149), "Drops", B_TITLED_WINDOW, 0),
		fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		ViewEvent event;
		// A fixed kind, so a test can tell a message that came through to the window from one that
		// a view took.
		event.kind = "window:message";
		event.what = message->what;
		event.dropped = message->WasDropped();
		event.dropPoint = message->DropPoint();
		fLog->Add(event);
		BWindow::MessageReceived(message);
	}

	EventLog* fLog;
};

} // namespace

TEST_F(InterfaceTest, DragBetweenWindowsWithAReplyRoundTrip)
{
	EventLog log;
	BWindow* from = ShowWindow(
		new BWindow(BRect(50, 50, 249, 149), "From", B_TITLED_WINDOW, 0));
	BWindow* to = ShowWindow(new DropWindow(&log));
	Add(from, new SourceView(BRect(10, 10, 59, 29), &log));
	Add(to, new TargetView(BRect(20, 20, 119, 79), "target", &log));

	// The source view's corner is at (50 + 10, 50 + 10) = (60, 60) on the screen, so the press
	// lands at (5, 5) in it. The end, (350, 100), is (50, 50) in the other window and (30, 30) in
	// the target view.
	ASSERT_TRUE(BTesting::Drag(BPoint(65, 65), BPoint(350, 100), 6));

	// The hover reached the target with the drag message.
	std::vector<ViewEvent> hovers = log.Events("target:moved");
	ASSERT_FALSE(hovers.empty());
	EXPECT_EQ(hovers[0].transit, (uint32)B_ENTERED_VIEW);
	EXPECT_TRUE(hovers[0].withDrag);
	EXPECT_EQ(hovers[0].what, kDragged);

	// The drop, then the replies both ways.
	std::vector<ViewEvent> messages = log.Events("target:message");
	// Two at least: the drop itself and the source's answer to the target's reply.
	ASSERT_GE(messages.size(), 2u);
	EXPECT_EQ(messages[0].what, kDragged);
	EXPECT_TRUE(messages[0].dropped);
	EXPECT_EQ(messages[0].dropPoint, BPoint(350, 100));
	EXPECT_EQ(messages[0].text, "carried");
	EXPECT_EQ(log.Events("source:reply").size(), 1u);
	EXPECT_EQ(messages[1].what, kSourceReply);
	EXPECT_FALSE(messages[1].dropped);

	// The source still had its release.
	ASSERT_EQ(log.Events("source:up").size(), 1u);
	// The release comes in the view's own coordinates although it is far outside: (290, 40)
	// against bounds that end at (49, 19).
	EXPECT_EQ(log.Events("source:up")[0].where, BPoint(350 - 60, 100 - 60));
}

TEST_F(InterfaceTest, DragIsHeldWhereTheButtonWentDown)
{
	EventLog log;
	BWindow* from = ShowWindow(
		new BWindow(BRect(50, 50, 249, 149), "From", B_TITLED_WINDOW, 0));
	BWindow* to = ShowWindow(new DropWindow(&log));
	Add(from, new SourceView(BRect(10, 10, 59, 29), &log));
	Add(to, new TargetView(BRect(20, 20, 119, 79), "target", &log));

	// Pressed 5, 5 into the view; a fast first move takes the pointer 15
	// and 12 pixels on before the view hears of it and starts the drag.
	ASSERT_TRUE(BTesting::MovePointer(BPoint(65, 65)));
	ASSERT_TRUE(BTesting::PressButton());
	// This is (20, 17) in the view, still inside it. An offset taken from this move instead of the
	// press would be (20, 17).
	ASSERT_TRUE(BTesting::MovePointer(BPoint(80, 77)));
	ASSERT_TRUE(BTesting::MovePointer(BPoint(350, 100)));
	ASSERT_TRUE(BTesting::ReleaseButton());

	std::vector<ViewEvent> messages = log.Events("target:message");
	ASSERT_GE(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, kDragged);
	EXPECT_EQ(messages[0].dropPoint, BPoint(350, 100));
	// So the view dropped there lands with the press point under the
	// pointer, at (345, 95), not 15 and 12 pixels up and left of it.
	EXPECT_EQ(messages[0].dropOffset, BPoint(5, 5));
}

TEST_F(InterfaceTest, DropThatNoViewHandlesReachesTheWindow)
{
	EventLog log;
	BWindow* window = ShowWindow(new DropWindow(&log));
	// A plain BView has no handling of its own for the drop, which lands at (20, 20) in it, so the
	// message goes on to the window.
	Add(window, new BView(BRect(0, 0, 99, 99), "plain", B_FOLLOW_ALL, 0));

	BMessage message(B_SIMPLE_DATA);
	message.AddString("payload", "files");
	ASSERT_TRUE(BTesting::DropMessage(BPoint(320, 70), message));

	std::vector<ViewEvent> messages = log.Events("window:message");
	ASSERT_EQ(messages.size(), 1u);
	EXPECT_EQ(messages[0].what, (uint32)B_SIMPLE_DATA);
	EXPECT_TRUE(messages[0].dropped);
	EXPECT_EQ(messages[0].dropPoint, BPoint(320, 70));
}

TEST_F(InterfaceTest, DragReleasedOutsideEveryWindowDropsNothing)
{
	EventLog log;
	BWindow* from = ShowWindow(
		new BWindow(BRect(50, 50, 249, 149), "From", B_TITLED_WINDOW, 0));
	ShowWindow(new DropWindow(&log));
	Add(from, new SourceView(BRect(10, 10, 59, 29), &log));

	ASSERT_TRUE(BTesting::Drag(BPoint(65, 65), BPoint(700, 600), 3));
	EXPECT_TRUE(log.Events("window:message").empty());
	EXPECT_EQ(log.Events("source:up").size(), 1u);

	// The next press drags nothing along.
	ASSERT_TRUE(BTesting::Drag(BPoint(700, 600), BPoint(350, 100), 3));
	EXPECT_TRUE(log.Events("window:message").empty());
}

TEST_F(InterfaceTest, HoverFromAnotherProgramEntersAndLeavesViews)
{
	EventLog log;
	BWindow* window = ShowWindow(new DropWindow(&log));
	Add(window, new TargetView(BRect(20, 20, 119, 79), "target", &log));

	BMessage files(B_SIMPLE_DATA);
	// In the view this is (330 - 300 - 20, 80 - 50 - 20) = (10, 10).
	ASSERT_TRUE(BTesting::HoverMessage(BPoint(330, 80), files));
	ASSERT_TRUE(BTesting::HoverMessage(BPoint(340, 90), files));
	// Makes the third event: the end of the hover reaches the view as an exit that still carries
	// the message, with no drop.
	ASSERT_TRUE(BTesting::EndHover());

	std::vector<ViewEvent> moves = log.Events("target:moved");
	ASSERT_EQ(moves.size(), 3u);
	EXPECT_EQ(moves[0].transit, (uint32)B_ENTERED_VIEW);
	EXPECT_EQ(moves[0].where, BPoint(10, 10));
	EXPECT_EQ(moves[1].transit, (uint32)B_INSIDE_VIEW);
	EXPECT_EQ(moves[2].transit, (uint32)B_EXITED_VIEW);
	for (const ViewEvent& move : moves) {
		EXPECT_TRUE(move.withDrag);
		EXPECT_EQ(move.what, (uint32)B_SIMPLE_DATA);
	}
	EXPECT_TRUE(log.Events("target:message").empty());
}
