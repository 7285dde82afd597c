/*
 * Drives a BButton with simulated pointer input and checks which messages reach its window and
 * which pixels it draws. The fixture builds a fresh window and button for each test, and the
 * RecordingWindow keeps what it receives for Received() to return. The button's state is read or
 * changed under the window's lock, but input is sent with the lock released, since the window's
 * thread needs it to handle events.
 */
#include "WidgetFixture.h"

#include <Button.h>

namespace {

const uint32 kPressed = 'prsd';

class ButtonTest : public WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		fWindow = ShowWindow(
			new RecordingWindow(BRect(100, 100, 299, 199), "Buttons"));
		BMessage* message = new BMessage(kPressed);
		message->AddString("name", "ok");
		// The button takes ownership of the message, so nothing here deletes it.
		fButton = new BButton(BRect(20, 20, 99, 44), "ok", "OK", message);
		ASSERT_TRUE(fWindow->Lock());
		fWindow->AddChild(fButton);
		fWindow->Unlock();
		ASSERT_TRUE(BTesting::WaitForIdle());
	}

	RecordingWindow* fWindow = NULL;
	BButton* fButton = NULL;
};

} // namespace


TEST_F(ButtonTest, AClickInvokesItsMessageOnItsWindow)
{
	ASSERT_TRUE(BTesting::Click(ScreenCentre(fWindow, fButton)));
	std::vector<BMessage> received = fWindow->Received(kPressed);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_STREQ(received[0].FindString("name"), "ok");
	void* source = NULL;
	EXPECT_EQ(received[0].FindPointer("source", &source), B_OK);
	EXPECT_EQ(source, fButton);
	// The button's own message is untouched by what invoking adds.
	ASSERT_TRUE(fWindow->Lock());
	EXPECT_FALSE(fButton->Message()->HasData("source"));
	EXPECT_EQ(fButton->Value(), B_CONTROL_OFF);
	fWindow->Unlock();
}


TEST_F(ButtonTest, ReleasingOutsideOrWhileDisabledInvokesNothing)
{
	BPoint centre = ScreenCentre(fWindow, fButton);
	// The release lands beside the button but still inside the window.
	ASSERT_TRUE(BTesting::Drag(centre, centre + BPoint(100, 50)));
	EXPECT_TRUE(fWindow->Received(kPressed).empty());

	// Back inside before the release counts again.
	ASSERT_TRUE(BTesting::MovePointer(centre));
	ASSERT_TRUE(BTesting::PressButton());
	ASSERT_TRUE(BTesting::MovePointer(centre + BPoint(100, 0)));
	ASSERT_TRUE(BTesting::MovePointer(centre + BPoint(2, 1)));
	ASSERT_TRUE(BTesting::ReleaseButton());
	// Received() covers the whole test, so the count stays at 1 if the disabled button ignores the
	// click below.
	EXPECT_EQ(fWindow->Received(kPressed).size(), 1u);

	ASSERT_TRUE(fWindow->Lock());
	fButton->SetEnabled(false);
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::Click(centre));
	EXPECT_EQ(fWindow->Received(kPressed).size(), 1u);
}


TEST_F(ButtonTest, DrawsItsLabelInsideItsFrame)
{
	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
	int32 dark = 0;
	for (int32 y = 0; y < pixels.Height(); y++) {
		for (int32 x = 0; x < pixels.Width(); x++) {
			rgb_color c = pixels.ColorAt(x, y);
			if (c.red >= 100)
				continue;
			// Only the frame and the label are dark, all inside the button.
			EXPECT_TRUE(x >= 20 && x <= 99 && y >= 20 && y <= 44)
				<< x << "," << y;
			// Leaves out the outer three pixels on each side, so that the frame cannot be counted
			// as label.
			if (x > 22 && x < 97 && y > 22 && y < 42)
				dark++;
		}
	}
	EXPECT_GT(dark, 10) << "no label drawn";
}
