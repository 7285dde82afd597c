// A platform drag that leaves our windows is taken over by the X11 screen:
// when it comes back and ends over one of our windows, it is dropped there
// as any drag among our own windows is.

#include "LockedList.h"
#include "X11TestClient.h"
#include "XvfbEnvironment.h"

#include "testing/Harness.h"

#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

namespace {

// One server for the whole process: the screen is made once per process.
::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

const uint32 kDragWhat = 'tDRG';


struct Drop {
	uint32 what;
	bool dropped;
	BPoint point;
	int32 payload;
};


// Starts one drag of a kDragWhat message at the first move of a press.
class DraggingView : public BView {
public:
	DraggingView(BRect frame) :
		BView(frame, "dragging", B_FOLLOW_NONE, B_WILL_DRAW)
	{
		SetViewColor(make_color(0, 0, 255));
	}

	void MouseDown(BPoint) override
	{
		SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		fPressed = true;
	}

	void MouseMoved(BPoint, uint32, const BMessage*) override
	{
		if (!fPressed)
			return;
		fPressed = false;
		BMessage drag(kDragWhat);
		drag.AddInt32("payload", 42);
		DragMessage(&drag, Bounds(), this);
	}

	void MouseUp(BPoint) override { fPressed = false; }

private:
	bool fPressed = false;
};


class DropView : public BView {
public:
	DropView(BRect frame) :
		BView(frame, "drops", B_FOLLOW_NONE, B_WILL_DRAW)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		Drop drop = {message->what, message->WasDropped(),
			message->WasDropped() ? message->DropPoint() : BPoint(),
			message->GetInt32("payload", 0)};
		fDrops.Add(drop);
	}

	std::vector<Drop> Drops() const { return fDrops.Items(); }

private:
	LockedList<Drop> fDrops;
};


xcb_window_t
selection_owner(X11TestClient& client)
{
	return client.SelectionOwner("XdndSelection");
}

} // namespace


TEST(DragOutBackend, DragThatLeavesAndComesBackIsDroppedOnOurWindow)
{
	X11TestClient client;
	ASSERT_TRUE(client.Connect());
	client.MovePointer(1000, 740);

	BWindow* source = new BWindow(BRect(100, 100, 199, 199), "drag source",
		B_TITLED_WINDOW, 0);
	source->AddChild(new DraggingView(BRect(0, 0, 99, 99)));
	source->Show();
	BWindow* target = new BWindow(BRect(400, 100, 499, 199), "drop target",
		B_TITLED_WINDOW, 0);
	DropView* drops = new DropView(BRect(0, 0, 99, 99));
	target->AddChild(drops);
	target->Show();
	ASSERT_NE(XCB_WINDOW_NONE, client.WaitForWindow("drag source", 10000));
	ASSERT_NE(XCB_WINDOW_NONE, client.WaitForWindow("drop target", 10000));

	client.MovePointer(150, 150);
	short_pause();
	client.PressButton(1);
	short_pause();
	client.MovePointer(155, 150);
	short_pause();
	// Out over the bare screen: the drag goes over to X, which owns the
	// drag's selection from then on.
	int nudge = 0;
	ASSERT_TRUE(wait_until([&]() {
		client.MovePointer(300 + nudge++ % 2, 400);
		return selection_owner(client) != XCB_WINDOW_NONE;
	}));

	client.MovePointer(440, 160);
	short_pause();
	client.MovePointer(450, 160);
	short_pause();
	client.ReleaseButton(1);

	ASSERT_TRUE(wait_until([&]() { return !drops->Drops().empty(); }));
	std::vector<Drop> seen = drops->Drops();
	ASSERT_EQ(1u, seen.size());
	EXPECT_EQ(kDragWhat, seen[0].what);
	EXPECT_TRUE(seen[0].dropped);
	EXPECT_EQ(BPoint(450, 160), seen[0].point);
	EXPECT_EQ(42, seen[0].payload);
	EXPECT_TRUE(wait_until(
		[&]() { return selection_owner(client) == XCB_WINDOW_NONE; }));

	for (BWindow* window : {source, target}) {
		if (window->Lock())
			window->Quit();
	}
}
