/*
 * Checks which choice a pop-up menu reports, where it opens and that it is gone in time for the
 * next press. An asynchronous Go() returns at once and the choice arrives as a message at the
 * items' target; such menus are set to delete themselves. A synchronous Go() blocks until the menu
 * closes, so it runs on a second thread while the test clicks or types, and the caller deletes the
 * menu afterwards. Points to click are worked out from the item frames before the menu is shown.
 */
#include "WidgetFixture.h"

#include <MenuItem.h>
#include <PopUpMenu.h>

#include "display/Desktop.h"

#include <atomic>
#include <future>

namespace {

// Twenty seconds in microseconds. It is an upper limit, not a delay: the waits end as soon as
// their condition holds.
const bigtime_t kLong = 20000000;
const uint32 kAbout = 'abou';
const uint32 kRemove = 'remo';

BPopUpMenu*
make_menu(BHandler* target)
{
	BPopUpMenu* menu = new BPopUpMenu("menu", false, false);
	menu->AddItem(new BMenuItem("About", new BMessage(kAbout)));
	// The separator takes an index too, so "About" is item 0 and "Remove replicant" is item 2.
	menu->AddSeparatorItem();
	menu->AddItem(new BMenuItem("Remove replicant", new BMessage(kRemove)));
	if (target != NULL)
		menu->SetTargetForItems(target);
	return menu;
}

// Opens an asynchronous menu where it is pressed with the secondary button,
// as a shelf or a desktop does, and counts those presses.
class MenuOwnerView : public BView {
public:
	MenuOwnerView(BRect frame) :
		BView(frame, "owner", B_FOLLOW_ALL, 0)
	{
	}

	void MouseDown(BPoint where) override
	{
		// The buttons are read from the message being handled, as the hook passes only the point.
		// Without a message or a "buttons" field the press is ignored.
		BMessage* current = Window()->CurrentMessage();
		if (current == NULL
			|| (current->GetInt32("buttons", 0) & B_SECONDARY_MOUSE_BUTTON)
				== 0)
			return;
		fPresses++;
		BPopUpMenu* menu = make_menu(this);
		menu->SetAsyncAutoDestruct(true);
		// Go() takes a screen point. The last argument makes it asynchronous, so this hook returns
		// and the window's thread stays free to receive kRemove and further presses.
		menu->Go(ConvertToScreen(where), true, false, true);
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == kRemove)
			fChoices++;
		else
			BView::MessageReceived(message);
	}

	// Counted on the window's thread and read on the test's, hence atomic.
	std::atomic<int32> fPresses{0};
	std::atomic<int32> fChoices{0};
};


// Screen input posted at once, without waiting for the windows between two
// events, as a quick user (or a loaded machine) gives it.
void
post_button(bool down, uint32 buttons, BPoint where)
{
	BPrivate::DisplayInputEvent event
		= BPrivate::DisplayInputEvent::OnScreen(down
				? BPrivate::DisplayInputEvent::BUTTON_DOWN
				: BPrivate::DisplayInputEvent::BUTTON_UP,
			where);
	// A release reports no button as held, whichever button was passed in.
	event.buttons = down ? buttons : 0;
	BPrivate::Desktop::Get()->Post(event);
}


void
post_click(BPoint where, uint32 buttons)
{
	post_button(true, buttons, where);
	post_button(false, buttons, where);
}


class PopUpMenuTest : public WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		fTarget = ShowWindow(
			new RecordingWindow(BRect(0, 0, 99, 99), "Target"));
	}

	// The screen point of an item of the menu shown at where.
	static BPoint ItemPoint(BPopUpMenu* menu, int32 index, BPoint where)
	{
		// The frame is in the menu's coordinates, so its centre is added to the point where the
		// menu opens: (0, 20, 80, 40) shown at (200, 150) gives (240, 180). This holds only while
		// the menu's corner is at that point, not where the screen's edge moves it.
		BRect frame = menu->ItemAt(index)->Frame();
		return where
			+ BPoint((frame.left + frame.right) / 2,
				(frame.top + frame.bottom) / 2);
	}

	RecordingWindow* fTarget = NULL;
};

} // namespace


TEST_F(PopUpMenuTest, AsynchronousChoiceSendsTheItemsMessage)
{
	BPopUpMenu* menu = make_menu(fTarget);
	EXPECT_FALSE(menu->AsyncAutoDestruct());
	menu->SetAsyncAutoDestruct(true);
	EXPECT_TRUE(menu->AsyncAutoDestruct());
	const BPoint where(200, 150);
	BPoint remove = ItemPoint(menu, 2, where);
	// No item can be returned yet, since the call does not wait for the choice.
	EXPECT_EQ(menu->Go(where, true, false, true), nullptr);
	ASSERT_NE(BTesting::WaitForWindow("menu", kLong), nullptr);
	ASSERT_TRUE(BTesting::Click(remove));
	ASSERT_TRUE(BTesting::WaitFor(
		[&]() { return !fTarget->Received(kRemove).empty(); }));
	EXPECT_TRUE(fTarget->Received(kAbout).empty());
	EXPECT_TRUE(BTesting::WaitForNoWindow("menu", kLong));
}


TEST_F(PopUpMenuTest, SynchronousGoReturnsTheItemOrNull)
{
	struct Case {
		bool choose;
		bool deliver;
	} cases[] = {
		{true, false},
		{true, true},
		{false, false},
	};
	// The target keeps its messages from round to round, so the expected count is a running one:
	// 0, 1, 1.
	size_t delivered = 0;
	for (const Case& c : cases) {
		BPopUpMenu* menu = make_menu(fTarget);
		const BPoint where(300, 40);
		BPoint about = ItemPoint(menu, 0, where);
		// The lambda holds references to this round's locals, so the round must collect the result
		// before it ends.
		std::future<BMenuItem*> chosen = std::async(std::launch::async,
			[&]() { return menu->Go(where, c.deliver); });
		ASSERT_NE(BTesting::WaitForWindow("menu", kLong), nullptr);
		ASSERT_TRUE(BTesting::WaitForIdle());
		// Escape closes the menu without a choice, and Go() then returns nullptr.
		if (c.choose)
			ASSERT_TRUE(BTesting::Click(about));
		else
			ASSERT_TRUE(BTesting::TypeKey("\x1b"));
		ASSERT_EQ(chosen.wait_for(std::chrono::microseconds(kLong)),
			std::future_status::ready);
		BMenuItem* item = chosen.get();
		EXPECT_EQ(item, c.choose ? menu->ItemAt(0) : nullptr);
		ASSERT_TRUE(BTesting::WaitForNoWindow("menu", kLong));
		ASSERT_TRUE(BTesting::WaitForIdle());
		if (c.deliver)
			delivered++;
		EXPECT_EQ(fTarget->Received(kAbout).size(), delivered);
		// The menu is the caller's again, out of any window.
		EXPECT_EQ(menu->Window(), nullptr);
		delete menu;
	}
}


// In radio mode the chosen item becomes the one marked, whether the menu
// delivers its message or only hands it back.
TEST_F(PopUpMenuTest, RadioMenuMarksOnlyTheChosenItem)
{
	for (bool deliver : {false, true}) {
		SCOPED_TRACE(deliver ? "delivered" : "handed back");
		BPopUpMenu* menu = new BPopUpMenu("menu", true, true);
		for (const char* label : {"Name", "Size", "Date"})
			menu->AddItem(new BMenuItem(label, new BMessage(kAbout)));
		menu->SetTargetForItems(fTarget);
		EXPECT_TRUE(menu->IsRadioMode());
		EXPECT_TRUE(menu->IsLabelFromMarked());
		EXPECT_EQ(menu->FindMarked(), nullptr);
		// Marked beforehand, so the choice of "Date" has a mark to take away.
		menu->ItemAt(0)->SetMarked(true);
		EXPECT_EQ(menu->FindMarked(), menu->ItemAt(0));

		const BPoint where(300, 40);
		BPoint date = ItemPoint(menu, 2, where);
		std::future<BMenuItem*> chosen = std::async(std::launch::async,
			[&]() { return menu->Go(where, deliver); });
		ASSERT_NE(BTesting::WaitForWindow("menu", kLong), nullptr);
		ASSERT_TRUE(BTesting::WaitForIdle());
		ASSERT_TRUE(BTesting::Click(date));
		ASSERT_EQ(chosen.wait_for(std::chrono::microseconds(kLong)),
			std::future_status::ready);
		EXPECT_EQ(chosen.get(), menu->ItemAt(2));
		ASSERT_TRUE(BTesting::WaitForNoWindow("menu", kLong));
		EXPECT_EQ(menu->FindMarked(), menu->ItemAt(2));
		EXPECT_FALSE(menu->ItemAt(0)->IsMarked());
		delete menu;
	}
}


TEST_F(PopUpMenuTest, SeparatorsAndDisabledItemsAreNotChosen)
{
	BPopUpMenu* menu = make_menu(fTarget);
	menu->ItemAt(0)->SetEnabled(false);
	menu->SetAsyncAutoDestruct(true);
	const BPoint where(200, 150);
	BPoint about = ItemPoint(menu, 0, where);
	BPoint separator = ItemPoint(menu, 1, where);
	BPoint remove = ItemPoint(menu, 2, where);
	menu->Go(where, true, false, true);
	ASSERT_NE(BTesting::WaitForWindow("menu", kLong), nullptr);
	ASSERT_TRUE(BTesting::Click(about));
	ASSERT_TRUE(BTesting::Click(separator));
	// Neither the disabled item nor the separator may close the menu, or the click on "Remove
	// replicant" would have nothing to hit.
	EXPECT_NE(BTesting::FindWindow("menu"), nullptr) << "the menu is still up";
	ASSERT_TRUE(BTesting::Click(remove));
	ASSERT_TRUE(BTesting::WaitFor(
		[&]() { return !fTarget->Received(kRemove).empty(); }));
	EXPECT_TRUE(fTarget->Received(kAbout).empty());
}


TEST_F(PopUpMenuTest, NearTheScreensCornerItOpensUpAndLeftOfThePoint)
{
	BRect screen = BPrivate::Desktop::Get()->Frame();
	const BPoint where(screen.right - 5, screen.bottom - 5);
	BPopUpMenu* menu = make_menu(fTarget);
	menu->SetAsyncAutoDestruct(true);
	menu->Go(where, true, false, true);
	BWindow* window = BTesting::WaitForWindow("menu", kLong);
	ASSERT_NE(window, nullptr);
	BRect frame = BTesting::WindowFrame(window);
	EXPECT_TRUE(screen.Contains(frame))
		<< frame.left << "," << frame.top << " - " << frame.right << ","
		<< frame.bottom;
	// Fitting on the screen is not enough: a menu merely pushed back to the edge could end up to 5
	// pixels past the point. It must lie wholly up and left of it.
	EXPECT_LT(frame.right, where.x);
	EXPECT_LT(frame.bottom, where.y);
	ASSERT_TRUE(BTesting::TypeKey("\x1b"));
	EXPECT_TRUE(BTesting::WaitForNoWindow("menu", kLong));
}


// A press right after a menu closed, where the menu was, belongs to the
// window under it: the closing menu must not swallow it, whether it closed
// by a choice or by a press elsewhere.
TEST_F(PopUpMenuTest, PressRightAfterTheMenuClosesReachesTheWindowBelow)
{
	BWindow* owner = ShowWindow(new BWindow(BRect(200, 200, 399, 399), "Owner",
		B_TITLED_WINDOW, B_NOT_RESIZABLE));
	MenuOwnerView* view = new MenuOwnerView(BRect(0, 0, 199, 199));
	ASSERT_TRUE(owner->Lock());
	owner->AddChild(view);
	owner->Unlock();

	const BPoint where(250, 250);
	// The view builds its own menus, so this one is never shown and serves only to measure where
	// their items will be.
	BPopUpMenu* sample = make_menu(NULL);
	BPoint remove = ItemPoint(sample, 2, where);
	delete sample;
	const BPoint outside(380, 380);
	// Opens the menu for round 0. After that, the secondary press of each round opens the menu for
	// the next.
	ASSERT_TRUE(BTesting::Click(where, B_SECONDARY_MOUSE_BUTTON));
	int32 lost = 0;
	const int32 kRounds = 200;
	for (int32 round = 0; round < kRounds; round++) {
		ASSERT_NE(BTesting::WaitForWindow("menu", kLong), nullptr);
		ASSERT_TRUE(BTesting::WaitForIdle());
		int32 before = view->fPresses;
		// Even rounds close the menu by a choice, odd ones by a press beside it. The secondary
		// click follows with no wait between, so it meets the menu while it is closing. The view
		// does not count the primary press, so fPresses grows only if the second one arrives.
		post_click(round % 2 == 0 ? remove : outside, B_PRIMARY_MOUSE_BUTTON);
		post_click(where, B_SECONDARY_MOUSE_BUTTON);
		ASSERT_TRUE(BTesting::WaitForIdle());
		if (view->fPresses == before) {
			// Lost: open the next round's menu as the user would, again.
			lost++;
			ASSERT_TRUE(BTesting::WaitForNoWindow("menu", kLong));
			ASSERT_TRUE(BTesting::Click(where, B_SECONDARY_MOUSE_BUTTON));
		}
	}
	EXPECT_EQ(lost, 0) << "of " << kRounds;
	ASSERT_TRUE(BTesting::TypeKey("\x1b"));
	EXPECT_TRUE(BTesting::WaitForNoWindow("menu", kLong));
	// Of 200 rounds the 100 even ones chose "Remove replicant"; the last menu was closed with
	// Escape and adds none.
	EXPECT_EQ(view->fChoices, kRounds / 2);
}
