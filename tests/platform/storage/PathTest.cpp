/*
 * Checks how BPath builds, normalises and extends paths, against real files and symbolic links in
 * a temporary folder. A table drives the first test: each row is expanded with the folder's real
 * path, turned into a BPath and compared by status, full path and leaf. The later tests cover
 * relative input, appending, parents, copies, and construction from entry_ref, BEntry and
 * BDirectory, which must agree on the same path.
 */
#include <Directory.h>
#include <Entry.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "TempFolder.h"

namespace {

struct PathCase {
	const char* path; // "@" stands for the test folder
	const char* leaf;
	bool normalize;
	status_t status;
	const char* expected; // NULL: no path
	const char* expectedLeaf;
};

std::string
expand(const char* text, const std::string& folder)
{
	// The result for NULL is the same as for "", so a caller that must tell them apart has to look
	// at the original pointer. Only the first "@" is replaced.
	if (text == NULL)
		return "";
	std::string result = text;
	size_t at = result.find('@');
	if (at != std::string::npos)
		result.replace(at, 1, folder);
	return result;
}

TEST(PathTest, SetToKeepsOrNormalisesAsTheTableSays)
{
	TempFolder folder;
	ASSERT_TRUE(folder.IsValid());
	ASSERT_TRUE(folder.MakeFolder("real"));
	ASSERT_EQ(0, symlink("real", (folder / "linked").c_str()));
	// A relative link target is resolved from the folder that holds the link, so this one names
	// real/real, which does not exist. The selflink row thus also shows that a dangling leaf is
	// accepted.
	ASSERT_EQ(0, symlink("real", (folder / "real/selflink").c_str()));

	const PathCase cases[] = {
		// Kept as given, whether it exists or not.
		{"/no/such/folder", NULL, false, B_OK, "/no/such/folder", "folder"},
		{"/", NULL, false, B_OK, "/", ""},
		{"@/linked", NULL, false, B_OK, "@/linked", "linked"},
		{"@", "real/x", false, B_OK, "@/real/x", "x"},
		// Normalised because asked or because the path needs it.
		{"@/linked/x", NULL, true, B_OK, "@/real/x", "x"},
		{"@/real/../real/./x", NULL, false, B_OK, "@/real/x", "x"},
		{"@//real///x", NULL, false, B_OK, "@/real/x", "x"},
		{"@/real/", NULL, false, B_OK, "@/real", "real"},
		{"@/real/..", NULL, false, B_OK, "@", NULL},
		// The leaf itself is never followed.
		{"@/real/selflink", NULL, true, B_OK, "@/real/selflink", "selflink"},
		// Failures leave no path.
		{"", NULL, false, B_BAD_VALUE, NULL, NULL},
		{NULL, NULL, false, B_BAD_VALUE, NULL, NULL},
		{"@", "/absolute", false, B_BAD_VALUE, NULL, NULL},
		{"@/missing/../x", NULL, false, B_ENTRY_NOT_FOUND, NULL, NULL},
	};
	for (const PathCase& test : cases) {
		std::string input = expand(test.path, folder.Path());
		SCOPED_TRACE(input + " + " + (test.leaf ? test.leaf : "NULL"));
		// Passing input for a NULL path would repeat the "" row, since expand() gives an empty
		// string for both.
		BPath path(test.path != NULL ? input.c_str() : NULL, test.leaf,
			test.normalize);
		EXPECT_EQ(test.status, path.InitCheck());
		if (test.expected == NULL) {
			EXPECT_EQ(NULL, path.Path());
			EXPECT_EQ(NULL, path.Leaf());
			continue;
		}
		EXPECT_EQ(expand(test.expected, folder.Path()), path.Path());
		// A NULL here beside a non-NULL expected path means the leaf is left unchecked, as in the
		// row that ends at the test folder itself.
		if (test.expectedLeaf != NULL) {
			EXPECT_STREQ(test.expectedLeaf, path.Leaf());
		}
	}
}

TEST(PathTest, RelativePathIsMadeAbsolute)
{
	char cwd[1024];
	ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
	BPath path("some-file");
	ASSERT_EQ(B_OK, path.InitCheck());
	EXPECT_EQ(std::string(cwd) + "/some-file", path.Path());
}

TEST(PathTest, AppendParentAndOtherSources)
{
	TempFolder folder;
	ASSERT_TRUE(folder.IsValid());
	ASSERT_TRUE(folder.MakeFolder("sub"));
	ASSERT_TRUE(folder.MakeFile("sub/file"));

	BPath path(folder.Path().c_str());
	ASSERT_EQ(B_OK, path.Append("sub"));
	ASSERT_EQ(B_OK, path.Append("not-there"));
	EXPECT_EQ(folder / "sub/not-there", path.Path());
	// The refused append must leave the path as it was: the parent and copy checks below still
	// expect sub/not-there.
	EXPECT_EQ(B_BAD_VALUE, path.Append("/absolute"));

	BPath parent;
	ASSERT_EQ(B_OK, path.GetParent(&parent));
	EXPECT_EQ(folder / "sub", parent.Path());
	BPath root("/");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));

	BPath uninitialised;
	EXPECT_EQ(NULL, uninitialised.Path());
	EXPECT_NE(B_OK, uninitialised.Append("x"));

	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((folder / "sub/file").c_str(), &ref));
	EXPECT_EQ(folder / "sub/file", BPath(&ref).Path());
	BEntry entry(&ref);
	EXPECT_EQ(folder / "sub/file", BPath(&entry).Path());
	BDirectory dir((folder / "sub").c_str());
	EXPECT_EQ(folder / "sub/file", BPath(&dir, "file").Path());

	BPath copy = path;
	EXPECT_TRUE(copy == path);
	EXPECT_TRUE(copy == (folder / "sub/not-there").c_str());
	// Assigning to the copy must not reach back into path, hence the inequality checked next.
	copy = (folder / "sub/file").c_str();
	EXPECT_TRUE(copy != path);
	EXPECT_EQ(folder / "sub/file", copy.Path());
}

} // namespace
