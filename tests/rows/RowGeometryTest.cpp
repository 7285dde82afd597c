// A row's views and their geometry, its node and its archive.

#include "AppTestSupport.h"
#include "FileView.h"

#include <Message.h>
#include <Node.h>
#include <StringView.h>

#include <gtest/gtest.h>

#include <memory>
#include "CaseName.h"

namespace {


// Checks a FileView without a window: where its label and icon stand, which node it answers to,
// and what its archive holds and rebuilds. RowTest gives each test a private folder and MakeRow(),
// whose rows belong to the caller, so the tests hold them in a unique_ptr. RowGeometryTest runs
// the layout check once for each file name.
class RowTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		apptest::use_private_environment(fFolder);
	}

	// A row for a new file named name in the folder (an empty name: a row
	// whose entry does not resolve).
	FileView* MakeRow(const std::string& name)
	{
		if (name.empty())
			return new FileView(entry_ref());
		write_file(fFolder / name, "x");
		return new FileView(apptest::ref_for(fFolder / name));
	}

	TempFolder fFolder;
};

class RowGeometryTest : public RowTest,
						public testing::WithParamInterface<const char*> {};

TEST_P(RowGeometryTest, LabelAndIconStandAtFixedPlaces)
{
	std::string name = GetParam();
	std::unique_ptr<FileView> row(MakeRow(name));
	BView measure(BRect(0, 0, 1, 1), "measure", B_FOLLOW_NONE, 0);
	// The width depends on the font, so it is measured rather than written down.
	float w = measure.StringWidth(name.c_str());

	// With a width of 40 the label spans 17 to 57 and the row ends at 59. For the empty name the
	// width is 0 and the row ends at 19.
	EXPECT_EQ(row->Bounds(), BRect(0, 0, w + 19, 17));
	EXPECT_STREQ(row->Name(), "fileView");
	EXPECT_EQ(row->GetName(), name);
	ASSERT_EQ(row->CountChildren(), 2);

	// The order of the children counts: the label is first and the icon second, and the mouse
	// tests fetch them by the same indexes.
	BStringView* label = dynamic_cast<BStringView*>(row->ChildAt(0));
	ASSERT_NE(label, nullptr);
	EXPECT_STREQ(label->Name(), "label");
	EXPECT_STREQ(label->Text(), name.c_str());
	EXPECT_EQ(label->Frame(), BRect(17, 1, 17 + w, 16));

	BView* icon = row->ChildAt(1);
	EXPECT_STREQ(icon->Name(), "color");
	EXPECT_EQ(icon->Frame(), BRect(1, 1, 16, 16));
	EXPECT_EQ(icon->ViewColor(), row->ViewColor());
}

INSTANTIATE_TEST_SUITE_P(Names, RowGeometryTest,
	testing::Values("a", "A much longer name.txt", ".hidden", "Ünïcode ✓", ""),
	[](const testing::TestParamInfo<const char*>& info) {
		// Test names may hold only letters, digits and underscores and must differ, so names with
		// spaces, dots or no characters cannot be used directly.
		return case_name(info.index, info.param);
	});

TEST_F(RowTest, KnowsItsNodeByDeviceAndNumber)
{
	std::unique_ptr<FileView> row(MakeRow("file"));
	BNode node((fFolder / "file").c_str());
	node_ref own;
	ASSERT_EQ(node.GetNodeRef(&own), B_OK);

	EXPECT_TRUE(row->IsThisNode(own));
	// Each wrong reference differs in one field only, so a comparison that skipped the device or
	// the number would be caught.
	node_ref otherDevice(own.device + 1, own.node);
	EXPECT_FALSE(row->IsThisNode(otherDevice));
	node_ref otherNode(own.device, own.node + 1);
	EXPECT_FALSE(row->IsThisNode(otherNode));

	// An entry that does not resolve matches no real node.
	std::unique_ptr<FileView> lost(MakeRow(""));
	EXPECT_FALSE(lost->IsThisNode(own));
}

TEST_F(RowTest, ArchiveHoldsOnlyTheViewAndInstantiateChecksTheClass)
{
	std::unique_ptr<FileView> row(MakeRow("file"));
	BMessage archive;
	// The archive is shallow: it carries no child views, so the two children counted below are
	// made by the rebuilt row itself.
	ASSERT_EQ(row->Archive(&archive, false), B_OK);
	EXPECT_FALSE(archive.HasRef("entry"));
	EXPECT_TRUE(validate_instantiation(&archive, "FileView"));

	// Built from an archive without "entry": a row with an empty name.
	std::unique_ptr<BArchivable> copy(FileView::Instantiate(&archive));
	FileView* rebuilt = dynamic_cast<FileView*>(copy.get());
	ASSERT_NE(rebuilt, nullptr);
	EXPECT_EQ(rebuilt->GetName(), "");
	EXPECT_EQ(rebuilt->CountChildren(), 2);

	// With "entry" it shows that entry.
	entry_ref ref = apptest::ref_for(fFolder / "file");
	archive.AddRef("entry", &ref);
	std::unique_ptr<BArchivable> withEntry(FileView::Instantiate(&archive));
	ASSERT_NE(dynamic_cast<FileView*>(withEntry.get()), nullptr);
	EXPECT_EQ(static_cast<FileView*>(withEntry.get())->GetName(), "file");

	BMessage other;
	BView view(BRect(0, 0, 5, 5), "other", B_FOLLOW_NONE, 0);
	ASSERT_EQ(view.Archive(&other, false), B_OK);
	// This archive names BView as its class, so the result must be null and not a row built from
	// another view's data.
	EXPECT_EQ(FileView::Instantiate(&other), nullptr);
}

} // namespace
