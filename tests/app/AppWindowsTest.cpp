// The application's windows in the test's own process, on the headless
// screen: drops on the creator window, the alert, and quitting.

#include "App.h"
#include "AppTestSupport.h"
#include "ReplicantView.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Window.h>

#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using apptest::WindowLock;

const char* kHost = "Replicant holder";

// Each test gets its own App and private folder. SetUp returns only once the creator window is up
// and idle, so a test can drop on it straight away.
class AppWindowsTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		// The environment has to be in place before the App below is created, as the App runs
		// inside this process.
		apptest::use_private_environment(fFolder);
		ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
		fRunner.reset(new BTesting::AppRunner([] { return new App(); }));
		fCreator = BTesting::WaitForWindow("Tuck box");
		ASSERT_NE(fCreator, nullptr);
		ASSERT_TRUE(BTesting::WaitForIdle());
	}

	void TearDown() override
	{
		// A test that lowered the timeout may have left through a failed ASSERT before restoring
		// it, and quitting needs the long one.
		BTesting::SetSettleTimeout(10000000);
		// Null when SetUp failed before creating it, since TearDown still runs then, or when the
		// test has reset it.
		if (fRunner) {
			EXPECT_TRUE(fRunner->Quit());
		}
	}

	// An existing folder is no error, so a test may ask for the same name twice.
	std::string Folder(const char* name)
	{
		std::string path = fFolder / name;
		std::filesystem::create_directories(path);
		return path;
	}

	BPoint CreatorPoint()
	{
		// With the creator window at (50, 50) this gives (70, 60), well inside its 170 by 20
		// frame.
		return BTesting::WindowFrame(fCreator).LeftTop() + BPoint(20, 10);
	}

	// Declared before fRunner and so destroyed after it: the folder outlasts the application that
	// uses it.
	TempFolder fFolder;
	std::unique_ptr<BTesting::AppRunner> fRunner;
	BWindow* fCreator = NULL;
};

TEST_F(AppWindowsTest, CreatorWindowSettings)
{
	EXPECT_EQ(BTesting::WindowFrame(fCreator), BRect(50, 50, 220, 70));
	WindowLock lock(fCreator);
	EXPECT_EQ(fCreator->Flags(), 0x80042u);
	EXPECT_EQ(fCreator->CountChildren(), 1);
	BView* text = fCreator->ChildAt(0);
	EXPECT_STREQ(text->Name(), "text");
	EXPECT_EQ(text->Frame(), BRect(0, 0, 170, 20));
}

TEST_F(AppWindowsTest, EveryDroppedFolderGetsAHostWindow)
{
	std::vector<entry_ref> refs = {apptest::ref_for(Folder("one")),
		apptest::ref_for(Folder("two")), apptest::ref_for(Folder("three"))};
	// One folder has an entry and the other two are empty, so the views differ in content.
	write_file(fFolder / "one/file", "x");

	ASSERT_TRUE(BTesting::DropRefs(CreatorPoint(), refs));
	ASSERT_TRUE(
		BTesting::WaitFor([] { return BTesting::CountWindows(kHost) == 3; }));
	std::vector<std::string> shown;
	for (BWindow* window : BTesting::Windows()) {
		// The list also holds the creator window.
		if (strcmp(window->Title(), kHost) != 0)
			continue;
		// Host windows all open at the same place; they are not staggered.
		EXPECT_EQ(BTesting::WindowFrame(window), BRect(100, 100, 300, 300));
		WindowLock lock(window);
		EXPECT_EQ(window->Flags(), 0x80042u);
		ASSERT_EQ(window->CountChildren(), 1);
		ReplicantView* view = dynamic_cast<ReplicantView*>(window->ChildAt(0));
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(view->Frame().LeftTop(), BPoint(0, 0));
		// The view's folder is read back from the "path" field of its archive.
		BMessage archive;
		view->Archive(&archive, false);
		shown.push_back(archive.GetString("path", ""));
	}
	// Windows need not be listed in drop order, so names are compared sorted: "three" comes before
	// "two".
	std::sort(shown.begin(), shown.end());
	EXPECT_EQ(shown,
		(std::vector<std::string>{fFolder / "one", fFolder / "three",
			fFolder / "two"}));
}

TEST_F(AppWindowsTest, FileGetsTheAlertBeforeTheNextFolderOpens)
{
	write_file(fFolder / "file", "x");
	std::vector<entry_ref> refs = {apptest::ref_for(fFolder / "file"),
		apptest::ref_for(Folder("folder"))};
	// The creator window waits in the alert: the drop does not settle.
	BTesting::SetSettleTimeout(300000);
	// The result is left unchecked because the open alert keeps the drop from settling.
	BTesting::DropRefs(CreatorPoint(), refs);
	BWindow* alert = BTesting::WaitForWindow("title");
	ASSERT_NE(alert, nullptr);
	// The file comes first in the drop, so the folder after it must still be waiting for the alert
	// to be answered.
	EXPECT_EQ(BTesting::CountWindows(kHost), 0);

	BTesting::TypeKey("\n");
	EXPECT_NE(BTesting::WaitForWindow(kHost), nullptr);
	EXPECT_TRUE(BTesting::WaitForNoWindow("title"));
	BTesting::SetSettleTimeout(10000000);
	EXPECT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(BTesting::CountWindows(kHost), 1);
}

TEST_F(AppWindowsTest, DropsWithoutRefsDoNothing)
{
	BMessage plain(B_SIMPLE_DATA);
	plain.AddString("be:clip_name", "nothing");
	ASSERT_TRUE(BTesting::DropMessage(CreatorPoint(), plain));
	EXPECT_EQ(BTesting::CountWindows(kHost), 0);

	// A row dragged out of a folder view onto the creator window.
	std::string folder = Folder("folder");
	write_file(folder + "/entry", "x");
	ASSERT_TRUE(BTesting::DropRefs(CreatorPoint(), {apptest::ref_for(folder)}));
	BWindow* host = BTesting::WaitForWindow(kHost);
	ASSERT_NE(host, nullptr);
	ASSERT_TRUE(BTesting::WaitForIdle());
	// All windows are counted, not just hosts, so that an alert would show up too.
	size_t windows = BTesting::Windows().size();
	// A host at (100, 100) puts this at (130, 124), on the view's only row.
	BPoint row = BTesting::WindowFrame(host).LeftTop() + BPoint(30, 24);
	ASSERT_TRUE(BTesting::Drag(row, CreatorPoint()));
	EXPECT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(BTesting::Windows().size(), windows);
	// The row's entry moves only on a move request in answer to its drag, and the creator window
	// sends none.
	EXPECT_TRUE(std::filesystem::exists(folder + "/entry"));
}

TEST_F(AppWindowsTest, ClosingHostWindowsLeavesTheApplicationRunning)
{
	ASSERT_TRUE(BTesting::DropRefs(CreatorPoint(),
		{apptest::ref_for(Folder("a")), apptest::ref_for(Folder("b"))}));
	ASSERT_TRUE(
		BTesting::WaitFor([] { return BTesting::CountWindows(kHost) == 2; }));
	for (BWindow* window : BTesting::Windows()) {
		if (strcmp(window->Title(), kHost) == 0)
			BMessenger(window).SendMessage(B_QUIT_REQUESTED);
	}
	EXPECT_TRUE(BTesting::WaitForNoWindow(kHost));
	// The same window object as in SetUp, not a new one with that title.
	EXPECT_EQ(BTesting::FindWindow("Tuck box"), fCreator);
	// It still takes drops: a quit the closing asked for would have come
	// before this one's window.
	ASSERT_TRUE(
		BTesting::DropRefs(CreatorPoint(), {apptest::ref_for(Folder("a"))}));
	EXPECT_NE(BTesting::WaitForWindow(kHost), nullptr);
	EXPECT_TRUE(BTesting::WaitForIdle());
	// A zero wait just asks whether the application has ended by now.
	EXPECT_FALSE(fRunner->WaitForExit(0));
}

TEST_F(AppWindowsTest, ClosingTheCreatorWindowEndsEverything)
{
	ASSERT_TRUE(BTesting::DropRefs(CreatorPoint(),
		{apptest::ref_for(Folder("a")), apptest::ref_for(Folder("b"))}));
	ASSERT_TRUE(
		BTesting::WaitFor([] { return BTesting::CountWindows(kHost) == 2; }));
	BMessenger(fCreator).SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(fRunner->WaitForExit());
	EXPECT_TRUE(BTesting::WaitForNoWindow(kHost));
	EXPECT_TRUE(BTesting::Windows().empty());
	// The application has already ended, so TearDown must find no runner to quit.
	fRunner.reset();
}

} // namespace
