// The file a row's drag stands for, found above the backends for a device
// that hands drags to other programs itself: the entry of the drag's clip
// name in the folder that the reply handler or a view around it watches.

#include "interface/DragFile.h"

#include "TempFolder.h"

#include <AppDefs.h>
#include <Directory.h>
#include <Looper.h>
#include <Message.h>
#include <NodeMonitor.h>
#include <View.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace {

class DragFileTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fFolder.IsValid());
		ASSERT_TRUE(fFolder.MakeFile("a"));
		ASSERT_EQ(0, symlink("nowhere", (fFolder / "link").c_str()));
		ASSERT_TRUE(fFolder.MakeFolder("sub"));
		ASSERT_TRUE(fFolder.MakeFile("sub/deeper"));
		// A folder view with a row in it, in a looper: the folder view
		// watches the folder, the row does not.
		fLooper = new BLooper("drag file test");
		fLooper->Run();
		fLooper->Lock();
		fFolderView = new BView(BRect(0, 0, 99, 99), "folder", 0, 0);
		fRow = new BView(BRect(0, 0, 99, 18), "row", 0, 0);
		fFolderView->AddChild(fRow);
		fLooper->AddHandler(fFolderView);
		fLooper->Unlock();
		BDirectory folder(fFolder.Path().c_str());
		node_ref ref;
		ASSERT_EQ(B_OK, folder.GetNodeRef(&ref));
		ASSERT_EQ(B_OK,
			watch_node(&ref, B_WATCH_DIRECTORY, BMessenger(fFolderView)));
	}

	void TearDown() override
	{
		stop_watching(BMessenger(fFolderView));
		fLooper->Lock();
		fLooper->RemoveHandler(fFolderView);
		delete fFolderView;
		fLooper->Quit();
	}

	static BMessage RowDrag(const char* name, bool move = true)
	{
		BMessage drag(B_SIMPLE_DATA);
		drag.AddInt32("be:actions", move ? B_MOVE_TARGET : B_COPY_TARGET);
		if (name != NULL)
			drag.AddString("be:clip_name", name);
		return drag;
	}

	TempFolder fFolder;
	BLooper* fLooper = NULL;
	BView* fFolderView = NULL;
	BView* fRow = NULL;
};

} // namespace


TEST_F(DragFileTest, RowOfAWatchedFolderStandsForItsEntry)
{
	EXPECT_EQ(fFolder / "a", BPrivate::drag_file_path(RowDrag("a"), fRow));
	EXPECT_EQ(fFolder / "a",
		BPrivate::drag_file_path(RowDrag("a"), fFolderView));
	// A link is the entry itself, followed or not.
	EXPECT_EQ(fFolder / "link",
		BPrivate::drag_file_path(RowDrag("link"), fRow));
}


TEST_F(DragFileTest, DragsThatNameNoEntryOfTheFolderStandForNone)
{
	struct Case {
		const char* what;
		BMessage drag;
	};
	const Case kCases[] = {
		{"no clip name", RowDrag(NULL)},
		{"empty", RowDrag("")},
		{"gone", RowDrag("b")},
		{"a path", RowDrag("sub/deeper")},
		{"the folder", RowDrag(".")},
		{"its parent", RowDrag("..")},
		{"no move", RowDrag("a", false)},
	};
	for (const Case& each : kCases) {
		SCOPED_TRACE(each.what);
		EXPECT_EQ("", BPrivate::drag_file_path(each.drag, fRow));
	}
}


TEST_F(DragFileTest, HandlerThatWatchesNoFolderFindsNone)
{
	BView stray(BRect(0, 0, 9, 9), "stray", 0, 0);
	EXPECT_EQ("", BPrivate::drag_file_path(RowDrag("a"), &stray));
	EXPECT_EQ("", BPrivate::drag_file_path(RowDrag("a"), NULL));
	stop_watching(BMessenger(fFolderView));
	EXPECT_EQ("", BPrivate::drag_file_path(RowDrag("a"), fRow));
}
