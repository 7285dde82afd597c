// Windows: settings, life, quitting, the hooks their views get.

#include "InterfaceFixture.h"
#include "TestEnvironment.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>

namespace {

// A window whose answer to a close request is a flag held by the test, so one window can refuse
// first and agree later. Its title is always "Refusing", which is what the tests look it up by.
class RefusingWindow : public BWindow {
public:
	RefusingWindow(std::atomic<bool>* allow, std::atomic<int32>* asked) :
		BWindow(BRect(10, 10, 109, 59), "Refusing", B_TITLED_WINDOW, 0),
		fAllow(allow),
		fAsked(asked)
	{
	}

	// Counts before answering, so a refused request counts too. The window's own thread runs this
	// while the test reads the counter and sets the flag, hence the atomics.
	bool QuitRequested() override
	{
		(*fAsked)++;
		return *fAllow;
	}

	// Both pointers are borrowed: the test's variables have to outlive the window.
	std::atomic<bool>* fAllow;
	std::atomic<int32>* fAsked;
};

// Logs every hook under the view's name and then runs what the test has hung on it, so a test can
// change the view tree from inside a hook.
class HookView : public BView {
public:
	HookView(const char* name, EventLog* log) :
		BView(BRect(0, 0, 9, 9), name, B_FOLLOW_NONE, 0),
		fLog(log)
	{
	}
	// This body runs before the base destructor, so Name() still answers, and a parent logs its
	// end before its children are deleted with it.
	~HookView() override { _Add("deleted"); }

	void AttachedToWindow() override
	{
		// Logged before fOnAttach runs, so whatever that function adds or deletes appears later in
		// the log. An empty std::function tests false and is skipped; calling it would throw.
		_Add(Window() != NULL ? "attached" : "attached without window");
		if (fOnAttach)
			fOnAttach(this);
	}
	void AllAttached() override { _Add("all attached"); }
	void DetachedFromWindow() override
	{
		_Add("detached");
		if (fOnDetach)
			fOnDetach(this);
	}

	// What the hooks do besides recording, as views that rebuild their
	// children or drop their siblings there do.
	std::function<void(HookView*)> fOnAttach;
	std::function<void(HookView*)> fOnDetach;

private:
	// Joins name and event into one string, such as "parent:attached". The view needs a name, as a
	// std::string cannot be made from a null pointer.
	void _Add(const char* what)
	{
		ViewEvent event;
		event.kind = std::string(Name()) + ":" + what;
		fLog->Add(event);
	}

	// Not owned. The destructor writes here too, so the log must last until the view is deleted.
	EventLog* fLog;
};

// Keeps the order of the log, so a single comparison checks both which hooks ran and in what
// sequence.
std::vector<std::string>
kinds(const EventLog& log)
{
	std::vector<std::string> result;
	for (const ViewEvent& event : log.Events())
		result.push_back(event.kind);
	return result;
}

} // namespace

TEST_F(InterfaceTest, WindowSettingsFrameAndBounds)
{
	BWindow* window = new BWindow(BRect(50, 50, 220, 70), "Tuck box",
		B_TITLED_WINDOW,
		B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS);
	EXPECT_EQ(window->Frame(), BRect(50, 50, 220, 70));
	// Bounds start at (0, 0) and BRect edges are inclusive: 220 - 50 = 170 and 70 - 50 = 20, which
	// makes 171 x 21 pixels.
	EXPECT_EQ(window->Bounds(), BRect(0, 0, 170, 20));
	EXPECT_EQ(window->Flags(), 0x80042u);
	EXPECT_EQ(window->Type(), B_TITLED_WINDOW);
	EXPECT_EQ(window->Look(), B_TITLED_WINDOW_LOOK);
	EXPECT_EQ(window->Feel(), B_NORMAL_WINDOW_FEEL);
	EXPECT_EQ(window->Workspaces(), B_CURRENT_WORKSPACE);
	// Drops the bit 0x2 and keeps the rest. A SetFlags that only added bits would fail the next
	// check.
	EXPECT_EQ(window->SetFlags(0x80040u), B_OK);
	EXPECT_EQ(window->Flags(), 0x80040u);
	window->SetFlags(0x80042u);
	// Made by look and feel, a window takes the type they describe.
	BWindow* modal = new BWindow(BRect(0, 0, 9, 9), "Modal",
		B_MODAL_WINDOW_LOOK, B_MODAL_APP_WINDOW_FEEL, 0);
	fWindows.push_back(modal);
	EXPECT_EQ(modal->Type(), B_MODAL_WINDOW);
	EXPECT_EQ(modal->Look(), B_MODAL_WINDOW_LOOK);
	EXPECT_EQ(modal->Feel(), B_MODAL_APP_WINDOW_FEEL);
	// A window starts hidden, and until it is shown a search by its title finds nothing.
	EXPECT_TRUE(window->IsHidden());
	EXPECT_EQ(BTesting::FindWindow("Tuck box"), nullptr);

	ShowWindow(window);
	EXPECT_EQ(BTesting::FindWindow("Tuck box"), window);
	EXPECT_EQ(BTesting::WindowFrame(window), BRect(50, 50, 220, 70));

	// Once shown, the window runs in a thread of its own, so changing it from the test's thread
	// needs its lock.
	ASSERT_TRUE(window->Lock());
	window->MoveTo(60, 70);
	window->ResizeTo(100, 40);
	window->SetTitle("Renamed");
	window->Unlock();
	// The changes reach the screen some time after the calls return; without this wait the old
	// frame could be read.
	ASSERT_TRUE(BTesting::WaitForIdle());
	// Moving keeps the size and resizing keeps the left top corner: 60 + 100 = 160 and 70 + 40 =
	// 110. With inclusive edges that is 101 x 41 pixels, as read back below.
	EXPECT_EQ(BTesting::WindowFrame(window), BRect(60, 70, 160, 110));
	EXPECT_EQ(BTesting::FindWindow("Renamed"), window);
	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(window, &pixels), B_OK);
	EXPECT_EQ(pixels.Width(), 101);
	EXPECT_EQ(pixels.Height(), 41);
}

TEST_F(InterfaceTest, QuitRequestedDecidesWhetherACloseRequestClosesTheWindow)
{
	std::atomic<bool> allow{false};
	std::atomic<int32> asked{0};
	BWindow* window = new RefusingWindow(&allow, &asked);
	window->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());

	// True here does not mean that the window closed: the refused request returns true as well,
	// and the window is still found afterwards.
	ASSERT_TRUE(BTesting::CloseWindow(window));
	EXPECT_EQ(asked, 1);
	EXPECT_EQ(BTesting::FindWindow("Refusing"), window);

	allow = true;
	ASSERT_TRUE(BTesting::CloseWindow(window));
	EXPECT_EQ(asked, 2);
	EXPECT_TRUE(BTesting::WaitForNoWindow("Refusing"));
}

TEST_F(InterfaceTest, ViewsAreAttachedAndGoWithTheirWindow)
{
	EventLog log;
	BWindow* window = new BWindow(BRect(10, 10, 109, 59), "Hooks",
		B_TITLED_WINDOW, 0);
	HookView* parent = new HookView("parent", &log);
	// The parent is in no window yet, so this logs nothing. Both views get their hooks when the
	// parent joins the window.
	parent->AddChild(new HookView("child", &log));
	window->AddChild(parent);
	// "attached" goes down the tree, parent first; "all attached" comes back up, children first.
	EXPECT_EQ(kinds(log),
		(std::vector<std::string>{"parent:attached", "child:attached",
			"child:all attached", "parent:all attached"}));
	EXPECT_EQ(parent->Window(), window);
	// A view added directly to the window has no parent view, only a window.
	EXPECT_EQ(parent->Parent(), nullptr);
	EXPECT_EQ(window->ChildAt(0), parent);
	EXPECT_EQ(window->FindView("child"), parent->ChildAt(0));

	window->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());
	log.Clear();
	BTesting::CloseWindow(window);
	ASSERT_TRUE(BTesting::WaitForNoWindow("Hooks"));
	// The views may still be going when the window can no longer be found, so wait for all four
	// events: two detached and two deleted.
	ASSERT_TRUE(BTesting::WaitFor([&]() { return log.Events().size() >= 4; }));
	// The whole tree is detached before any view in it is deleted.
	EXPECT_EQ(kinds(log),
		(std::vector<std::string>{"parent:detached", "child:detached",
			"parent:deleted", "child:deleted"}));
}

// Hooks that add, remove and delete views while the window walks the tree:
// no deleted view is touched (ASan builds check that), a view added during a
// hook attaches once, and every view still in the tree gets its hooks.
TEST_F(InterfaceTest, HooksMayAddRemoveAndDeleteViewsDuringTheWalk)
{
	EventLog log;
	// Compares whole strings, so "list:all attached" does not count as "list:attached".
	auto count = [&](const std::string& kind) {
		std::vector<std::string> all = kinds(log);
		return std::count(all.begin(), all.end(), kind);
	};
	BWindow* window = new BWindow(BRect(10, 10, 109, 59), "Rebuilding",
		B_TITLED_WINDOW, 0);

	// A parent that replaces its children when attached, as a list that
	// catches up with its folder does.
	HookView* list = new HookView("list", &log);
	for (const char* name : {"old1", "old2", "old3"})
		list->AddChild(new HookView(name, &log));
	// Runs before the walk reaches the old children, so they must never be attached. Deleting a
	// view takes it out of its parent, which is why ChildAt(0) moves on and the loop ends. The
	// list already has a window, so the new children attach as they are added and the walk must
	// not attach them again.
	list->fOnAttach = [&log](HookView* self) {
		while (self->CountChildren() > 0)
			delete self->ChildAt(0);
		self->AddChild(new HookView("new1", &log));
		self->AddChild(new HookView("new2", &log));
	};
	window->AddChild(list);

	// A child that deletes the siblings on both sides and adds one.
	HookView* row = new HookView("row", &log);
	for (const char* name : {"a", "b", "c", "d"})
		row->AddChild(new HookView(name, &log));
	HookView* b = static_cast<HookView*>(row->ChildAt(1));
	// When this runs, "a" has had its hook and "c" has not, so one view vanishes behind the walk
	// and one ahead of it. "e" lands at the end, where the walk has yet to come.
	b->fOnAttach = [&log](HookView* self) {
		BView* parent = self->Parent();
		delete parent->FindView("a");
		delete parent->FindView("c");
		parent->AddChild(new HookView("e", &log));
	};
	window->AddChild(row);

	for (const char* name : {"old1", "old2", "old3", "c"})
		EXPECT_EQ(count(std::string(name) + ":attached"), 0) << name;
	for (const char* name : {"list", "new1", "new2", "row", "a", "b", "d", "e"})
		EXPECT_EQ(count(std::string(name) + ":attached"), 1) << name;
	// The list went from three children to none to two; the row had four, lost two and gained one.
	EXPECT_EQ(list->CountChildren(), 2);
	EXPECT_EQ(row->CountChildren(), 3);
	for (const char* name : {"b", "d", "e"})
		EXPECT_EQ(window->FindView(name)->Window(), window) << name;

	// Detaching: a view that deletes its next sibling on its way out.
	HookView* d = static_cast<HookView*>(window->FindView("d"));
	b->fOnDetach = [d](HookView*) { delete d; };
	window->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());
	log.Clear();
	BTesting::CloseWindow(window);
	ASSERT_TRUE(BTesting::WaitForNoWindow("Rebuilding"));
	ASSERT_TRUE(BTesting::WaitFor([&]() { return count("row:deleted") == 1; }));
	EXPECT_EQ(count("d:detached"), 0); // its destructor has run
	// The hook of "b" deleted it, and the window must not delete it again with the rest of the
	// tree.
	EXPECT_EQ(count("d:deleted"), 1);
	for (const char* name : {"list", "new1", "new2", "row", "b", "e"})
		EXPECT_EQ(count(std::string(name) + ":detached"), 1) << name;
}

TEST_F(InterfaceTest, ApplicationQuitsOnlyWhenEveryWindowAgrees)
{
	use_private_runtime();

	BTesting::AppRunner app([]() {
		return new BApplication("application/x-vnd.tuckbox-windowtest");
	});
	ASSERT_NE(app.Application(), nullptr);
	std::atomic<bool> allow{false};
	std::atomic<int32> asked{0};
	(new RefusingWindow(&allow, &asked))->Show();
	// A plain BWindow agrees to quit by default, so only the other window holds the application
	// back.
	ShowWindow(
		new BWindow(BRect(200, 10, 299, 59), "Agreeing", B_TITLED_WINDOW, 0));
	fWindows.clear(); // the application quits them

	BTesting::RunningApplication().SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(BTesting::WaitFor([&]() { return asked >= 1; }));
	// A second request, answered after the first: the application is still
	// there to say no, its window too.
	BMessage again(B_QUIT_REQUESTED);
	BMessage verdict;
	// Waits for the reply. Messages are handled in order, so the first request has been dealt with
	// by then.
	ASSERT_EQ(BTesting::RunningApplication().SendMessage(&again, &verdict),
		B_OK);
	EXPECT_EQ(verdict.what, (uint32)B_REPLY);
	// The default is true, so a reply without "result" fails here instead of passing as a refusal.
	EXPECT_FALSE(verdict.GetBool("result", true));
	EXPECT_EQ(asked.load(), 2);
	EXPECT_NE(BTesting::FindWindow("Refusing"), nullptr);

	allow = true;
	EXPECT_TRUE(app.Quit());
	EXPECT_EQ(BTesting::CountWindows("Refusing"), 0);
	EXPECT_EQ(BTesting::CountWindows("Agreeing"), 0);
}

TEST_F(InterfaceTest, MalformedScreenMessagesAreIgnored)
{
	EventLog log;
	BWindow* window = ShowWindow(
		new BWindow(BRect(10, 10, 109, 59), "Sturdy", B_TITLED_WINDOW, 0));
	Add(window, new RecordingView(BRect(0, 0, 99, 49), "view", &log));

	// Each message is broken in its own way: no fields at all, an int32 where a point belongs, or
	// a string for "be:drop" beside a good point.
	BMessage noWhere(B_MOUSE_DOWN);
	BMessage wrongType(B_MOUSE_MOVED);
	wrongType.AddInt32("where", 5);
	BMessage emptyDrop('_DRP');
	BMessage badDrop('_DRP');
	badDrop.AddString("be:drop", "not a message");
	badDrop.AddPoint("where", BPoint(5, 5));
	BMessage noFrame('_FRC');
	for (BMessage* message :
		{&noWhere, &wrongType, &emptyDrop, &badDrop, &noFrame})
		ASSERT_EQ(window->PostMessage(message), B_OK);
	// Lets the window handle all five first; otherwise the log would be empty merely because
	// nothing had arrived.
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_TRUE(log.Events().empty());

	// The window still works.
	ASSERT_TRUE(BTesting::Click(BPoint(20, 20)));
	EXPECT_EQ(log.Events("view:down").size(), 1u);
	EXPECT_EQ(BTesting::WindowFrame(window), BRect(10, 10, 109, 59));
}

TEST_F(InterfaceTest, KeysFollowTheFocusWhenTheFrontWindowGoes)
{
	EventLog log;
	BWindow* back = ShowWindow(
		new BWindow(BRect(10, 10, 109, 59), "Back", B_TITLED_WINDOW, 0));
	RecordingView* field = new RecordingView(BRect(0, 0, 50, 50), "back", &log);
	Add(back, field);
	ASSERT_TRUE(back->Lock());
	field->MakeFocus();
	back->Unlock();

	BWindow* front = new BWindow(BRect(200, 10, 299, 59), "Front",
		B_TITLED_WINDOW, 0);
	front->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_FALSE(back->IsActive());
	ASSERT_TRUE(BTesting::TypeKey("x"));
	// The front window has no focus view, yet the key must not fall through to the one behind.
	EXPECT_TRUE(log.Events("back:key").empty());

	ASSERT_TRUE(BTesting::CloseWindow(front));
	ASSERT_TRUE(BTesting::WaitForNoWindow("Front"));
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_TRUE(back->IsActive());
	ASSERT_TRUE(BTesting::TypeKey("y"));
	// Exactly one: the "x" typed earlier must not turn up late. It is an assertion because the
	// next line reads the first element.
	ASSERT_EQ(log.Events("back:key").size(), 1u);
	EXPECT_EQ(log.Events("back:key")[0].text, "y");
}

// B_AVOID_FOCUS: such a window takes the focus neither when it is shown nor
// when it is clicked; keys stay with the window that has it.
TEST_F(InterfaceTest, WindowThatAvoidsTheFocusNeverTakesIt)
{
	EventLog log;
	BWindow* focused = ShowWindow(
		new BWindow(BRect(10, 10, 109, 59), "Focused", B_TITLED_WINDOW, 0));
	RecordingView* field = new RecordingView(BRect(0, 0, 50, 50), "focused",
		&log);
	Add(focused, field);
	ASSERT_TRUE(focused->Lock());
	field->MakeFocus();
	focused->Unlock();

	BWindow* avoiding = new BWindow(BRect(200, 10, 299, 59), "Avoiding",
		B_TITLED_WINDOW, B_AVOID_FOCUS);
	avoiding->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_TRUE(focused->IsActive());
	EXPECT_FALSE(avoiding->IsActive());

	// Inside the avoiding window, which spans 200 to 299 across and 10 to 59 down.
	ASSERT_TRUE(BTesting::Click(BPoint(220, 20)));
	EXPECT_TRUE(focused->IsActive());
	EXPECT_FALSE(avoiding->IsActive());
	ASSERT_TRUE(BTesting::TypeKey("x"));
	ASSERT_EQ(log.Events("focused:key").size(), 1u);
	EXPECT_EQ(log.Events("focused:key")[0].text, "x");
}

// The command key's shortcuts come before the focus view: W asks a closable
// window to quit, Q the application; anything else, and W on a window that
// cannot close, goes to the focus view.
TEST_F(InterfaceTest, CommandWClosesTheWindowAndCommandQQuitsTheApplication)
{
	use_private_runtime();
	BTesting::AppRunner app([]() {
		return new BApplication("application/x-vnd.tuckbox-shortcuttest");
	});
	ASSERT_NE(app.Application(), nullptr);

	EventLog log;
	std::atomic<bool> allow{true};
	std::atomic<int32> asked{0};
	// It agrees from the start here and is used for its counter, which shows that the shortcut
	// goes through QuitRequested.
	BWindow* closable = new RefusingWindow(&allow, &asked);
	closable->Show();
	RecordingView* field = new RecordingView(BRect(0, 0, 50, 50), "field",
		&log);
	Add(closable, field);
	ASSERT_TRUE(closable->Lock());
	field->MakeFocus();
	closable->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());

	ASSERT_TRUE(BTesting::TypeKey("x", B_COMMAND_KEY));
	ASSERT_TRUE(BTesting::TypeKey("w", B_CONTROL_KEY));
	// Command with another letter and W with another modifier are both ordinary keys. This count
	// of two must stand after the real shortcut, which the view never sees.
	ASSERT_EQ(log.Events("field:key").size(), 2u);
	ASSERT_TRUE(BTesting::TypeKey("w", B_COMMAND_KEY));
	EXPECT_TRUE(BTesting::WaitForNoWindow("Refusing"));
	EXPECT_EQ(asked, 1);
	EXPECT_EQ(log.Events("field:key").size(), 2u);

	BWindow* fixed = ShowWindow(new BWindow(BRect(10, 10, 109, 59), "Fixed",
		B_TITLED_WINDOW, B_NOT_CLOSABLE));
	RecordingView* other = new RecordingView(BRect(0, 0, 50, 50), "other",
		&log);
	Add(fixed, other);
	ASSERT_TRUE(fixed->Lock());
	other->MakeFocus();
	fixed->Unlock();
	ASSERT_TRUE(BTesting::TypeKey("w", B_COMMAND_KEY));
	EXPECT_EQ(log.Events("other:key").size(), 1u);
	EXPECT_NE(BTesting::FindWindow("Fixed"), nullptr);

	fWindows.clear(); // the application quits them
	// A capital Q with shift held still has to count as the shortcut.
	ASSERT_TRUE(BTesting::TypeKey("Q", B_COMMAND_KEY | B_SHIFT_KEY));
	EXPECT_TRUE(app.WaitForExit(10000000));
	EXPECT_EQ(log.Events("other:key").size(), 1u);
	// B_NOT_CLOSABLE stops the W shortcut, but does not keep the window when the application
	// quits.
	EXPECT_EQ(BTesting::CountWindows("Fixed"), 0);
}
