/*
 * Exercises BDirectory on a real tree on disk: listing, opening by path, ref, node ref or entry,
 * looking names up, creating a subfolder and re-pointing an object at its own child. googletest
 * builds a new fixture object for each test, so a test may add to the tree without disturbing the
 * others. Listing keeps a position in the object, which is why the order of GetNextRef, Rewind,
 * CountEntries and GetNextEntry calls matters. Exact status codes are expected where the reason
 * for a failure counts, and merely something other than B_OK where the refusal is enough.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"

namespace {

class DirectoryTest : public testing::Test {
protected:
	void SetUp() override
	{
		// A fatal failure in SetUp makes googletest skip the test body, so no test runs on a
		// half-built tree.
		ASSERT_TRUE(fFolder.IsValid());
		ASSERT_TRUE(fFolder.MakeFolder("list"));
		ASSERT_TRUE(fFolder.MakeFile("list/plain"));
		ASSERT_TRUE(fFolder.MakeFile("list/.hidden"));
		ASSERT_TRUE(fFolder.MakeFolder("list/sub"));
		ASSERT_TRUE(fFolder.MakeFile("list/sub/inside"));
		// Link targets are relative to the folder holding the link: list/link leads to list/sub,
		// while list/dangling points at list/nowhere, which is not created.
		ASSERT_EQ(0, symlink("sub", (fFolder / "list/link").c_str()));
		ASSERT_EQ(0, symlink("nowhere", (fFolder / "list/dangling").c_str()));
		ASSERT_EQ(0, symlink("list", (fFolder / "folderlink").c_str()));
	}

	TempFolder fFolder;
};

// The direct children of list as SetUp makes them; "inside" is left out because it lies one level
// deeper. The two must be changed together.
const std::set<std::string> kNames = {"plain", ".hidden", "sub", "link",
	"dangling"};

TEST_F(DirectoryTest, GetNextRefYieldsEveryEntryOnceThenNotFound)
{
	BDirectory dir((fFolder / "list").c_str());
	ASSERT_EQ(B_OK, dir.InitCheck());
	node_ref folder;
	ASSERT_EQ(B_OK, dir.GetNodeRef(&folder));

	// The second round shows that Rewind starts the listing over after its end was reached.
	for (int round = 0; round < 2; round++) {
		// A multiset keeps duplicates, so an entry listed twice fails the comparison instead of
		// vanishing in a set.
		std::multiset<std::string> seen;
		entry_ref ref;
		while (dir.GetNextRef(&ref) == B_OK) {
			EXPECT_EQ(folder.device, ref.device);
			EXPECT_EQ(folder.node, ref.directory);
			seen.insert(ref.name);
			// Links are listed as themselves, never followed.
			if (std::string(ref.name) == "link") {
				EXPECT_TRUE(BEntry(&ref, false).IsSymLink());
			}
		}
		EXPECT_EQ(std::multiset<std::string>(kNames.begin(), kNames.end()),
			seen);
		// Asked twice, because the end must stay the end until Rewind.
		EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextRef(&ref));
		EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.GetNextRef(&ref));
		ASSERT_EQ(B_OK, dir.Rewind());
	}
	// The loop below still expects all the names, so counting must not leave the listing at its
	// end.
	EXPECT_EQ((int32)kNames.size(), dir.CountEntries());

	std::set<std::string> entries;
	BEntry entry;
	while (dir.GetNextEntry(&entry) == B_OK) {
		BPath path(&entry);
		entries.insert(path.Leaf());
	}
	EXPECT_EQ(kNames, entries);
}

TEST_F(DirectoryTest, InitCheckTellsFoldersFromEverythingElse)
{
	struct Case {
		const char* path;
		status_t status;
	} cases[] = {
		{"list", B_OK},
		{"list/sub", B_OK},
		{"folderlink", B_OK}, // a link given by path is followed
		{"list/link", B_OK},
		{"list/plain", B_NOT_A_DIRECTORY},
		{"list/dangling", B_ENTRY_NOT_FOUND},
		{"list/missing", B_ENTRY_NOT_FOUND},
		{"list/plain/below", B_NOT_A_DIRECTORY},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.path);
		BDirectory dir((fFolder / test.path).c_str());
		EXPECT_EQ(test.status, dir.InitCheck());
		entry_ref ref;
		if (test.status != B_OK) {
			EXPECT_NE(B_OK, dir.GetNextRef(&ref));
		}
	}
	EXPECT_NE(B_OK, BDirectory("").InitCheck());

	BDirectory viaLink((fFolder / "folderlink").c_str());
	node_ref linked, real;
	ASSERT_EQ(B_OK, viaLink.GetNodeRef(&linked));
	ASSERT_EQ(B_OK, BDirectory((fFolder / "list").c_str()).GetNodeRef(&real));
	// Opened through the link or directly, the folder is the same node.
	EXPECT_EQ(real, linked);
}

TEST_F(DirectoryTest, OpensFromRefsAndNodeRefs)
{
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "list/sub").c_str(), &ref));
	BDirectory byRef(&ref);
	ASSERT_EQ(B_OK, byRef.InitCheck());
	node_ref node;
	ASSERT_EQ(B_OK, byRef.GetNodeRef(&node));

	BDirectory byNode(&node);
	ASSERT_EQ(B_OK, byNode.InitCheck());
	// sub holds a single file, so the first ref is known without relying on listing order.
	ASSERT_EQ(B_OK, byNode.GetNextRef(&ref));
	EXPECT_STREQ("inside", ref.name);

	// From an entry, and below another folder.
	BEntry subEntry((fFolder / "list/sub").c_str());
	node_ref fromEntry, below;
	ASSERT_EQ(B_OK, BDirectory(&subEntry).GetNodeRef(&fromEntry));
	BDirectory list((fFolder / "list").c_str());
	ASSERT_EQ(B_OK, BDirectory(&list, "sub").GetNodeRef(&below));
	EXPECT_EQ(node, fromEntry);
	EXPECT_EQ(node, below);
	BEntry plainEntry((fFolder / "list/plain").c_str());
	BDirectory reused;
	EXPECT_EQ(B_NOT_A_DIRECTORY, reused.SetTo(&plainEntry));

	// The device is real; the node number is one the test counts on being unused.
	node_ref unknown(node.device, 0x7ffffffffLL);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BDirectory(&unknown).InitCheck());
	entry_ref file;
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "list/plain").c_str(), &file));
	EXPECT_EQ(B_NOT_A_DIRECTORY, BDirectory(&file).InitCheck());
}

TEST_F(DirectoryTest, ContainsFindEntryAndCreateDirectory)
{
	BDirectory dir((fFolder / "list").c_str());
	EXPECT_TRUE(dir.Contains("plain"));
	EXPECT_TRUE(dir.Contains("sub/inside"));
	EXPECT_TRUE(dir.Contains((fFolder / "list/sub").c_str(), B_DIRECTORY_NODE));
	EXPECT_FALSE(dir.Contains("plain", B_DIRECTORY_NODE));
	EXPECT_FALSE(dir.Contains("missing"));
	// folderlink leads to list but lies beside it, so it is not contained in it.
	EXPECT_FALSE(dir.Contains((fFolder / "folderlink").c_str()));

	BEntry entry;
	EXPECT_EQ(B_OK, dir.FindEntry("sub/inside", &entry));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, dir.FindEntry("missing", &entry));

	BDirectory created;
	ASSERT_EQ(B_OK, dir.CreateDirectory("new", &created));
	EXPECT_EQ(B_OK, created.InitCheck());
	EXPECT_EQ(B_FILE_EXISTS, dir.CreateDirectory("new", NULL));
	struct stat st;
	EXPECT_EQ(0, stat((fFolder / "list/new").c_str(), &st));
}

// Going down one level from the folder itself, as in dir.SetTo(&dir, name).
TEST_F(DirectoryTest, SetToAPathInsideItself)
{
	BDirectory dir((fFolder / "list").c_str());
	// The object is base and target at once: its old folder is needed until "sub" has been
	// resolved against it.
	ASSERT_EQ(B_OK, dir.SetTo(&dir, "sub"));
	BEntry inside;
	EXPECT_EQ(B_OK, dir.FindEntry("inside", &inside));

	BDirectory list((fFolder / "list").c_str());
	EXPECT_EQ(B_NOT_A_DIRECTORY, list.SetTo(&list, "plain"));
	// A failed SetTo leaves the object unusable and does not fall back to the former folder.
	EXPECT_NE(B_OK, list.InitCheck());
}

} // namespace
