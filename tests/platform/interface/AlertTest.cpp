#include "WidgetFixture.h"

#include <Alert.h>
#include <Button.h>
#include <Invoker.h>

#include <atomic>
#include <functional>
#include <future>
#include <thread>

namespace {

const bigtime_t kLong = 20000000;

// Builds an alert and runs its Go on a thread of its own, as a window's
// thread would, so that the test can answer it. (A new window is locked by
// the thread that built it until it is shown, so both happen there.)
class AlertRun {
public:
	explicit AlertRun(std::function<BAlert*()> make) :
		fFuture(
			std::async(std::launch::async, [make]() { return make()->Go(); }))
	{
	}

	bool Returned(bigtime_t timeout = 0)
	{
		return fFuture.wait_for(std::chrono::microseconds(timeout))
			== std::future_status::ready;
	}
	int32 Result() { return fFuture.get(); }

private:
	std::future<int32> fFuture;
};

class AlertTest : public WidgetTest {
protected:
	// The alert's window once it is up and drawn, or NULL.
	BWindow* WaitForAlert()
	{
		BWindow* window = BTesting::WaitForWindow("title", kLong);
		EXPECT_NE(window, nullptr);
		if (window == NULL)
			return NULL;
		// Its icon strip, left of the text, shows once it has drawn.
		EXPECT_TRUE(BTesting::WaitFor(
			[&]() {
				FrameBuffer pixels;
				return BTesting::ReadPixels(window, &pixels) == B_OK
					&& pixels.ColorAt(2, 2) == make_color(184, 184, 184);
			},
			kLong));
		return window;
	}

	BPoint ButtonCentre(BWindow* window, int32 index)
	{
		BAlert* alert = dynamic_cast<BAlert*>(window);
		EXPECT_NE(alert, nullptr);
		return ScreenCentre(window, alert->ButtonAt(index));
	}
};

} // namespace


TEST_F(AlertTest, GoBlocksUntilEscapeOnASingleButtonAlert)
{
	AlertRun run([]() {
		return new BAlert("title", "Not a directory", "Ok", NULL, NULL,
			B_WIDTH_AS_USUAL, B_INFO_ALERT);
	});
	BWindow* window = WaitForAlert();
	ASSERT_NE(window, nullptr);
	EXPECT_FALSE(run.Returned()) << "Go returned before any answer";

	// The text is drawn right of the icon strip, above the button.
	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(window, &pixels), B_OK);
	int32 textInk = 0;
	for (int32 y = 0; y < 30; y++)
		for (int32 x = 60; x < pixels.Width(); x++)
			textInk += pixels.ColorAt(x, y).red < 100;
	EXPECT_GT(textInk, 20);

	ASSERT_TRUE(BTesting::TypeKey("\x1b"));
	ASSERT_TRUE(run.Returned(kLong));
	EXPECT_EQ(run.Result(), 0);
	// It has deleted itself.
	EXPECT_TRUE(BTesting::WaitForNoWindow("title", kLong));
}


TEST_F(AlertTest, KeysAndClicksPickTheirButtons)
{
	struct Case {
		const char* key; // typed, or NULL: click button clickIndex
		int32 clickIndex;
		char shortcut0;
		int32 expected;
	} cases[] = {
		{"\n", 0, 0, 2}, // Enter: the rightmost, default button
		{"c", 0, 'c', 0}, // a shortcut
		{"C", 0, 'c', 0}, // letters in either case
		{NULL, 1, 0, 1}, // a click
	};
	for (const Case& c : cases) {
		AlertRun run([&c]() {
			BAlert* alert = new BAlert("title", "Save the changes?", "Cancel",
				"Don't save", "Save", B_WIDTH_FROM_WIDEST, B_WARNING_ALERT);
			if (c.shortcut0 != 0)
				alert->SetShortcut(0, c.shortcut0);
			return alert;
		});
		BWindow* window = WaitForAlert();
		ASSERT_NE(window, nullptr);
		if (c.key != NULL)
			ASSERT_TRUE(BTesting::TypeKey(c.key));
		else
			ASSERT_TRUE(BTesting::Click(ButtonCentre(window, c.clickIndex)));
		ASSERT_TRUE(run.Returned(kLong)) << (c.key ? c.key : "click");
		EXPECT_EQ(run.Result(), c.expected) << (c.key ? c.key : "click");
		ASSERT_TRUE(BTesting::WaitForNoWindow("title", kLong));
	}
}


TEST_F(AlertTest, EscapeWithoutAShortcutLeavesASeveralButtonAlertUp)
{
	AlertRun run([]() { return new BAlert("title", "Really?", "No", "Yes"); });
	BWindow* window = WaitForAlert();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(BTesting::TypeKey("\x1b"));
	EXPECT_FALSE(run.Returned(200000));
	EXPECT_NE(BTesting::FindWindow("title"), nullptr);

	ASSERT_TRUE(BTesting::Click(ButtonCentre(window, 0)));
	ASSERT_TRUE(run.Returned(kLong));
	EXPECT_EQ(run.Result(), 0);
}


TEST_F(AlertTest, ButtonsSitLeftToRightWithTheDefaultRightmost)
{
	BAlert* alert = new BAlert("title",
		"A rather long text that does not fit on a "
		"single line of the alert and is wrapped at its spaces instead.",
		"One", "Two", "Three");
	ASSERT_TRUE(alert->Lock());
	BRect frames[3];
	for (int32 i = 0; i < 3; i++)
		frames[i] = alert->ButtonAt(i)->Frame();
	EXPECT_EQ(alert->ButtonAt(3), nullptr);
	EXPECT_TRUE(alert->ButtonAt(2)->IsDefault());
	EXPECT_FALSE(alert->ButtonAt(0)->IsDefault());
	BRect bounds = alert->Bounds();
	alert->Quit();

	EXPECT_LT(frames[0].right, frames[1].left);
	EXPECT_LT(frames[1].right, frames[2].left);
	EXPECT_LE(frames[2].right, bounds.right);
	EXPECT_LE(frames[2].bottom, bounds.bottom);
}


TEST_F(AlertTest, AsynchronousGoSendsWhichToTheInvoker)
{
	RecordingWindow* target = ShowWindow(
		new RecordingWindow(BRect(0, 0, 50, 50), "Target"));
	BAlert* alert = new BAlert("title", "Choose", "Left", "Right");
	ASSERT_EQ(alert->Go(new BInvoker(new BMessage('chos'), target)), B_OK);
	BWindow* window = WaitForAlert();
	ASSERT_NE(window, nullptr);
	ASSERT_TRUE(BTesting::Click(ButtonCentre(window, 1)));
	ASSERT_TRUE(BTesting::WaitForNoWindow("title", kLong));
	ASSERT_TRUE(
		BTesting::WaitFor([&]() { return !target->Received('chos').empty(); }));
	std::vector<BMessage> received = target->Received('chos');
	ASSERT_EQ(received.size(), 1u);
	EXPECT_EQ(received[0].FindInt32("which"), 1);
}
