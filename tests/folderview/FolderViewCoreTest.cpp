// The folder view apart from any window: its first reading, its layout and
// its replicant archive.

#include "FolderViewFixture.h"

#include <Directory.h>
#include <Message.h>
#include <Path.h>

#include <memory>
#include "CaseName.h"

namespace {

// Width of text in the font of a plain view that belongs to no window, so the expected sizes below
// are worked out from the font at hand rather than fixed in pixels.
float
text_width(const char* text)
{
	BView measure(BRect(0, 0, 1, 1), "measure", B_FOLLOW_NONE, 0);
	return measure.StringWidth(text);
}

// A view re-created from the archive of view, with "expanded" replaced (or
// removed when expanded is -1).
std::unique_ptr<ReplicantView>
recreate(ReplicantView* view, int expanded)
{
	// The archive carries the folder's path and the state, not the rows, so the re-created view
	// reads the folder again and lays itself out from scratch.
	BMessage archive;
	EXPECT_EQ(view->Archive(&archive, true), B_OK);
	// AddBool appends to a name that is already there, and a reader takes the first value, so the
	// archived one has to go before the new one is added.
	archive.RemoveName("expanded");
	if (expanded >= 0)
		archive.AddBool("expanded", expanded != 0);
	return std::unique_ptr<ReplicantView>(
		dynamic_cast<ReplicantView*>(ReplicantView::Instantiate(&archive)));
}

TEST_F(FolderViewTest, EmptyFolderSizesExpandedAndCollapsed)
{
	ReplicantView view(BRect(10, 20, 500, 500), fPath.c_str());
	float w = text_width("shown");
	// The frame passed in gives only the left top corner: its 490 by 480 size is replaced by the
	// title's width plus 29 and, with no rows, a height of 18.
	EXPECT_EQ(view.Bounds(), BRect(0, 0, w + 29, 18));
	EXPECT_EQ(view.Frame().LeftTop(), BPoint(10, 20));
	EXPECT_STREQ(view.Name(), "BoxTuck");
	EXPECT_EQ(view.ResizingMode(), (uint32)B_FOLLOW_ALL);
	EXPECT_EQ(view.ViewColor(), make_color(255, 255, 255, 255));
	int draggers = 0;
	EXPECT_TRUE(RowNames(&view, &draggers).empty());
	EXPECT_EQ(draggers, 1);

	// Collapsed, the same view keeps its width and is 14 high instead of 18.
	std::unique_ptr<ReplicantView> collapsed = recreate(&view, 0);
	ASSERT_NE(collapsed, nullptr);
	EXPECT_EQ(collapsed->Bounds(), BRect(0, 0, w + 29, 14));

	// Without "expanded" a re-created view is expanded.
	std::unique_ptr<ReplicantView> unknown = recreate(&view, -1);
	ASSERT_NE(unknown, nullptr);
	EXPECT_EQ(unknown->Bounds(), BRect(0, 0, w + 29, 18));
}

TEST_F(FolderViewTest, WidestRowSetsTheWidthInBothStates)
{
	std::string wide = "a name far wider than the title of the folder";
	Create({wide, "b"});
	ReplicantView view(BRect(0, 0, 10, 10), fPath.c_str());
	// A row is its name's width plus 19, and the view adds 4 around the widest row.
	float rowWidth = text_width(wide.c_str()) + 19;
	// The title alone asks for its width + 29, which is (width + 25) + 4. The row must exceed
	// width + 25, or the title would set the view's width and the test would prove nothing about
	// rows.
	ASSERT_GT(rowWidth, text_width("shown") + 25);
	EXPECT_EQ(view.Bounds(), BRect(0, 0, rowWidth + 4, 18 + 2 * 19));

	std::unique_ptr<ReplicantView> collapsed = recreate(&view, 0);
	EXPECT_EQ(collapsed->Bounds(), BRect(0, 0, rowWidth + 4, 14));
}

TEST_F(FolderViewTest, RowsStandInOneColumn)
{
	Create({"one", "three", "two"});
	ReplicantView view(BRect(0, 0, 10, 10), fPath.c_str());
	std::vector<BPoint> tops;
	for (int32 i = 0; BView* child = view.ChildAt(i); i++) {
		// The cast passes over children that are not rows, such as the dragger.
		if (FileView* row = dynamic_cast<FileView*>(child))
			tops.push_back(row->Frame().LeftTop());
	}
	// Sorted by height, so the check doesn't depend on the order in which the view holds its
	// children.
	std::sort(tops.begin(), tops.end(),
		[](BPoint a, BPoint b) { return a.y < b.y; });
	// Row k has its top at 16 + 19 * k, hence 16, 35 and 54; three rows make the view 18 + 3 * 19
	// = 75 high.
	EXPECT_EQ(tops,
		(std::vector<BPoint>{BPoint(2, 16), BPoint(2, 35), BPoint(2, 54)}));
	EXPECT_EQ(view.Bounds().Height(), 75);
	EXPECT_EQ(RowNames(&view),
		(std::vector<std::string>{"one", "three", "two"}));
}

// The entries to create, where a trailing slash asks for a folder, and the row names expected from
// top to bottom.
struct OrderCase {
	std::vector<std::string> names;
	std::vector<std::string> order;
};

class FolderViewOrderTest : public FolderViewTest,
							public testing::WithParamInterface<OrderCase> {};

TEST_P(FolderViewOrderTest, RowsFollowTheBytesOfTheirNames)
{
	Create(GetParam().names);
	ReplicantView view(BRect(0, 0, 10, 10), fPath.c_str());
	EXPECT_EQ(RowNames(&view), GetParam().order);
}

// Plain byte order, not alphabetical or numeric: "Z" (0x5a) comes before "a" (0x61), "file10"
// before "file2" because "1" is less than "2", and a prefix before the longer name. The accented
// name starts with byte 0xc3, which sorts after "z" (0x7a) only when bytes compare as unsigned.
INSTANTIATE_TEST_SUITE_P(Names, FolderViewOrderTest,
	testing::Values(OrderCase{{"alpha", "Zeta"}, {"Zeta", "alpha"}},
		OrderCase{{"abcd", "abc"}, {"abc", "abcd"}},
		OrderCase{{"file2", "file10", "file1"}, {"file1", "file10", "file2"}},
		OrderCase{{"\xc3\xa9t\xc3\xa9", "zzz", "Z"},
			{"Z", "zzz", "\xc3\xa9t\xc3\xa9"}},
		// Hidden entries and folders are rows like any other.
		OrderCase{{"sub/", ".hidden", "plain"}, {".hidden", "plain", "sub"}}),
	[](const testing::TestParamInfo<OrderCase>& info) {
		// Test names must be unique and hold only letters, digits and underscores, so the joined
		// names go through case_name together with the index.
		std::string names;
		for (const std::string& name : info.param.names)
			names += name + " ";
		return case_name(info.index, names);
	});

TEST_F(FolderViewTest, InitTracesEveryEntryInTheFoldersOwnOrder)
{
	Create({"c", "a", "b", "sub/"});
	// One line before the entries, one per entry and one after them. The entries come as the
	// directory yields them, unsorted, unlike the rows.
	std::vector<std::string> expected = {"ReplicantView::Init()"};
	BDirectory directory(fPath.c_str());
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK)
		expected.push_back("Path: " + fPath + "/" + ref.name);
	expected.push_back("Done fetching files");

	apptest::StdoutCapture capture(fFolder / "stdout");
	{
		// The inner scope destroys the view before the capture stops, so a line printed by its
		// destruction would count too.
		ReplicantView view(BRect(0, 0, 10, 10), fPath.c_str());
	}
	EXPECT_EQ(apptest::split_lines(capture.Stop()), expected);
}

TEST_F(FolderViewTest, ArchiveThenInstantiateReadsTheFolderAfresh)
{
	Create({"a", "b"});
	ReplicantView view(BRect(5, 6, 10, 10), fPath.c_str());
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive, true), B_OK);
	EXPECT_STREQ(archive.GetString("add_on", ""),
		"application/x-vnd.quenby.Tuckbox");
	EXPECT_STREQ(archive.GetString("path", ""), fPath.c_str());
	EXPECT_STREQ(archive.GetString("name", ""), "shown");
	EXPECT_TRUE(archive.GetBool("expanded", false));
	EXPECT_TRUE(validate_instantiation(&archive, "ReplicantView"));
	// No child is archived, deep or not.
	EXPECT_FALSE(archive.HasMessage("_views"));

	// The folder changes between archiving and instantiating: rows "b" and "c" show that the names
	// come from the disk, not from the archive.
	std::filesystem::remove(In("a"));
	Create({"c"});
	std::unique_ptr<BArchivable> object(ReplicantView::Instantiate(&archive));
	ReplicantView* copy = dynamic_cast<ReplicantView*>(object.get());
	ASSERT_NE(copy, nullptr);
	int draggers = 0;
	EXPECT_EQ(RowNames(copy, &draggers), (std::vector<std::string>{"b", "c"}));
	EXPECT_EQ(draggers, 1);
	EXPECT_EQ(copy->Frame().LeftTop(), BPoint(5, 6));

	// Archiving the copy shows that path, name and state survive a second round, here with a
	// shallow archive.
	BMessage again;
	ASSERT_EQ(copy->Archive(&again, false), B_OK);
	EXPECT_STREQ(again.GetString("path", ""), fPath.c_str());
	EXPECT_STREQ(again.GetString("name", ""), "shown");
	EXPECT_TRUE(again.GetBool("expanded", false));
}

TEST_F(FolderViewTest, ArchiveWithoutNameOrPath)
{
	Create({"a"});
	ReplicantView view(BRect(0, 0, 10, 10), fPath.c_str());
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive, false), B_OK);

	// Without "name": no title, the rows all the same.
	BMessage noName(archive);
	// Each case strips a copy, so the other still starts from the complete archive.
	noName.RemoveName("name");
	std::unique_ptr<BArchivable> untitled(ReplicantView::Instantiate(&noName));
	ReplicantView* view2 = dynamic_cast<ReplicantView*>(untitled.get());
	ASSERT_NE(view2, nullptr);
	EXPECT_EQ(RowNames(view2), (std::vector<std::string>{"a"}));
	BMessage archive2;
	view2->Archive(&archive2, false);
	// HasString tells an empty name that was stored from one left out, and the "?" default would
	// show up if it were missing.
	EXPECT_TRUE(archive2.HasString("name"));
	EXPECT_STREQ(archive2.GetString("name", "?"), "");

	// Without "path": nothing listed, the title strip alone, and "path"
	// archived as the empty string.
	BMessage noPath(archive);
	noPath.RemoveName("path");
	std::unique_ptr<BArchivable> empty(ReplicantView::Instantiate(&noPath));
	ReplicantView* view3 = dynamic_cast<ReplicantView*>(empty.get());
	ASSERT_NE(view3, nullptr);
	EXPECT_TRUE(RowNames(view3).empty());
	// 18 is the height of an expanded view without rows.
	EXPECT_EQ(view3->Bounds().Height(), 18);
	BMessage archive3;
	view3->Archive(&archive3, false);
	EXPECT_TRUE(archive3.HasString("path"));
	EXPECT_STREQ(archive3.GetString("path", "?"), "");
}

TEST_F(FolderViewTest, ArchiveOfAnotherClassInstantiatesNothing)
{
	BView other(BRect(0, 0, 5, 5), "BoxTuck", B_FOLLOW_ALL, B_WILL_DRAW);
	BMessage archive;
	ASSERT_EQ(other.Archive(&archive, false), B_OK);
	// Name and path look like a folder view's, so only the archived class can make Instantiate
	// refuse.
	archive.AddString("path", fPath.c_str());
	EXPECT_EQ(ReplicantView::Instantiate(&archive), nullptr);
}

} // namespace
