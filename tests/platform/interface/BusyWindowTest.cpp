// A window whose thread is held in a handler: what the screen and other
// senders do while its queue fills.

#include "InterfaceFixture.h"

#include <Looper.h>
#include <Messenger.h>

#include "HandlerGate.h"
#include "display/Desktop.h"

#include <memory>

namespace {

// Its thread waits in 'hold' until the gate opens; it counts the 'fill'
// messages it gets.
class HeldWindow : public BWindow {
public:
	HeldWindow() :
		BWindow(BRect(100, 100, 299, 199), "Held", B_TITLED_WINDOW, 0)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'hold')
			fGate.Hold();
		else if (message->what == 'fill')
			fFilled++;
		else
			BWindow::MessageReceived(message);
	}

	HandlerGate fGate;
	int32 fFilled = 0;
};

// Records the buttons of each motion in "what".
class ButtonsView : public RecordingView {
public:
	using RecordingView::RecordingView;

	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		ViewEvent event = _Make("moved", where);
		event.transit = transit;
		event.withDrag = drag != NULL;
		event.what = (uint32)Window()->CurrentMessage()->GetInt32("buttons",
			-1);
		fLog->Add(event);
	}
};

// Input as the device gives it, without waiting for the windows.
void
post_motion(BPoint where, uint32 buttons, std::shared_ptr<BMessage> drag = NULL)
{
	BPrivate::DisplayInputEvent event
		= BPrivate::DisplayInputEvent::OnScreen(drag
				? BPrivate::DisplayInputEvent::EXTERNAL_DRAG_MOVED
				: BPrivate::DisplayInputEvent::POINTER_MOVED,
			where);
	event.buttons = buttons;
	event.message = drag;
	BPrivate::Desktop::Get()->Post(event);
}

// The window at (100, 100); "pad" at (10, 10) in it, 180 x 80.
class BusyWindowTest : public InterfaceTest {
protected:
	void SetUp() override
	{
		InterfaceTest::SetUp();
		fWindow = ShowWindow(new HeldWindow);
		fPad = new ButtonsView(BRect(10, 10, 189, 89), "pad", &fLog);
		Add(fWindow, fPad);
		ASSERT_TRUE(BTesting::MovePointer(BPoint(120, 120)));
		fLog.Clear();
	}

	void TearDown() override
	{
		fWindow->fGate.Open();
		InterfaceTest::TearDown();
	}

	EventLog fLog;
	HeldWindow* fWindow = NULL;
	ButtonsView* fPad = NULL;
};

} // namespace

// While the window is busy with a full queue, the screen neither waits for
// it nor loses what it sends: consecutive motions merge into the newest,
// and a change of the buttons, a drag or leaving the window starts a motion
// of its own.
TEST_F(BusyWindowTest, ScreenNeverWaitsAndMotionsMergeIntoTheNewest)
{
	ASSERT_EQ(fWindow->PostMessage('hold'), B_OK);
	ASSERT_TRUE(fWindow->fGate.WaitUntilHeld());
	BMessenger window(fWindow);
	BMessage fill('fill');
	int32 queued = 0;
	while (
		queued < 1000 && window.SendMessage(&fill, (BHandler*)NULL, 0) == B_OK)
		queued++;
	EXPECT_EQ(queued, B_LOOPER_PORT_DEFAULT_CAPACITY);

	auto drag = std::make_shared<BMessage>(B_SIMPLE_DATA);
	for (int i = 0; i < 10; i++)
		post_motion(BPoint(130 + i, 130), 0);
	for (int i = 0; i < 10; i++)
		post_motion(BPoint(140 + i, 140), B_PRIMARY_MOUSE_BUTTON);
	for (int i = 0; i < 10; i++)
		post_motion(BPoint(150 + i, 150), 0, drag);
	// Outside, the window hears of the pointer only as it leaves.
	post_motion(BPoint(20, 20), 0);
	post_motion(BPoint(10, 10), 0);
	ASSERT_TRUE(BPrivate::Desktop::Get()->WaitUntilIdle(10000000));

	fWindow->fGate.Open();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(fWindow->fFilled, queued);
	std::vector<ViewEvent> moves = fLog.Events("pad:moved");
	ASSERT_EQ(moves.size(), 4u);
	EXPECT_EQ(moves[0].where, BPoint(29, 20));
	EXPECT_EQ(moves[0].what, 0u);
	EXPECT_EQ(moves[0].transit, (uint32)B_INSIDE_VIEW);
	EXPECT_EQ(moves[1].where, BPoint(39, 30));
	EXPECT_EQ(moves[1].what, (uint32)B_PRIMARY_MOUSE_BUTTON);
	EXPECT_EQ(moves[2].where, BPoint(49, 40));
	EXPECT_TRUE(moves[2].withDrag);
	EXPECT_FALSE(moves[1].withDrag);
	EXPECT_EQ(moves[3].where, BPoint(-90, -90));
	EXPECT_EQ(moves[3].transit, (uint32)B_EXITED_VIEW);
}
