/*
 * Checks BNodeInfo, which keeps a file's type, icon and preferred application in extended
 * attributes. Tests on NodeInfoTest start with a text file, a folder and an executable script in a
 * temporary folder. Those that store attributes are skipped where a probe in SetUp fails. They set
 * a value, read it back, try a bad one and remove it, watching the fallback to a guessed type or
 * the type's icon.
 */
#include <Bitmap.h>
#include <Node.h>
#include <NodeInfo.h>

#include "MimeTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {


class NodeInfoTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		write_file(fFolder / "notes.txt", "plain words\n");
		mkdir((fFolder / "folder").c_str(), 0755);
		write_file(fFolder / "run", "#!/bin/sh\nexit 0\n");
		chmod((fFolder / "run").c_str(), 0755);
		// Some file systems refuse user attributes; setting a throwaway one finds out before a
		// test depends on them.
		fAttributes = setxattr((fFolder / "notes.txt").c_str(),
						  "user.tuckbox-probe", "x", 1, 0)
			== 0;
	}

	// Opens the node afresh on each call, so the answer does not come from the BNodeInfo that a
	// test used for setting.
	std::string TypeOf(const char* leaf)
	{
		BNode node((fFolder / leaf).c_str());
		BNodeInfo info(&node);
		char type[B_MIME_TYPE_LENGTH];
		EXPECT_EQ(info.GetType(type), B_OK) << leaf;
		return type;
	}

	TempFolder fFolder;
	bool fAttributes = false;
};

TEST_F(NodeInfoTest, GuessesWithoutAttributes)
{
	EXPECT_EQ(TypeOf("notes.txt"), "text/plain");
	EXPECT_EQ(TypeOf("folder"), B_DIRECTORY_MIME_TYPE);
	// The execute permission does not turn a script into an application type.
	EXPECT_EQ(TypeOf("run"), "application/x-shellscript");
}

TEST_F(NodeInfoTest, SetTypeIsReadFirstAndCanBeRemoved)
{
	if (!fAttributes)
		GTEST_SKIP() << "this file system refuses user attributes";
	BNode node((fFolder / "notes.txt").c_str());
	BNodeInfo info(&node);
	ASSERT_EQ(info.SetType("application/x-vnd.test-notes"), B_OK);
	EXPECT_EQ(TypeOf("notes.txt"), "application/x-vnd.test-notes");
	// Stored zero-terminated, as other tools of the platform expect.
	char raw[64] = {};
	// getxattr returns the stored length: 28 characters and the terminator make 29.
	ASSERT_EQ(getxattr((fFolder / "notes.txt").c_str(), "user.BEOS:TYPE", raw,
				  sizeof(raw)),
		(ssize_t)strlen("application/x-vnd.test-notes") + 1);

	EXPECT_EQ(info.SetType("not a type"), B_BAD_VALUE);
	EXPECT_EQ(TypeOf("notes.txt"), "application/x-vnd.test-notes");
	ASSERT_EQ(info.SetType(NULL), B_OK);
	EXPECT_EQ(TypeOf("notes.txt"), "text/plain");
}

TEST_F(NodeInfoTest, OwnIconRoundTrip)
{
	if (!fAttributes)
		GTEST_SKIP() << "this file system refuses user attributes";
	BNode node((fFolder / "notes.txt").c_str());
	BNodeInfo info(&node);
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(info.GetIcon(&icon, B_MINI_ICON), B_ENTRY_NOT_FOUND);
	// Without an icon of its own, the node shows its type's.
	BBitmap shown(BRect(0, 0, 15, 15), B_CMAP8);
	BBitmap typeIcon(BRect(0, 0, 15, 15), B_CMAP8);
	// Different fills, 1 and 2, so the bitmaps can match below only if the lookups wrote to them.
	memset(shown.Bits(), 1, shown.BitsLength());
	memset(typeIcon.Bits(), 2, typeIcon.BitsLength());
	// This fixture sets up no theme, so whether text/plain has an icon depends on the machine. The
	// test therefore asks for the same status from both calls, not for success.
	status_t typeStatus
		= BMimeType("text/plain").GetIcon(&typeIcon, B_MINI_ICON);
	EXPECT_EQ(info.GetTrackerIcon(&shown, B_MINI_ICON), typeStatus);
	if (typeStatus == B_OK) {
		EXPECT_EQ(memcmp(shown.Bits(), typeIcon.Bits(), 256), 0);
	}
	memset(icon.Bits(), 77, icon.BitsLength());
	ASSERT_EQ(info.SetIcon(&icon, B_MINI_ICON), B_OK);
	// With a size of 0, getxattr only reports the length: 16 x 16 one-byte pixels.
	EXPECT_EQ(getxattr((fFolder / "notes.txt").c_str(), "user.BEOS:M:STD_ICON",
				  NULL, 0),
		256);

	BBitmap read(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(info.GetIcon(&read, B_MINI_ICON), B_OK);
	EXPECT_EQ(memcmp(read.Bits(), icon.Bits(), 256), 0);
	ASSERT_EQ(info.GetTrackerIcon(&shown, B_MINI_ICON), B_OK);
	EXPECT_EQ(memcmp(shown.Bits(), icon.Bits(), 256), 0)
		<< "its own icon first";
	BBitmap large(BRect(0, 0, 31, 31), B_CMAP8);
	// The bitmap is 32 x 32 but the mini icon is asked for.
	EXPECT_EQ(info.GetIcon(&large, B_MINI_ICON), B_BAD_VALUE);
}

TEST_F(NodeInfoTest, PreferredAppIsStoredCheckedAndRemoved)
{
	if (!fAttributes)
		GTEST_SKIP() << "this file system refuses user attributes";
	BNode node((fFolder / "notes.txt").c_str());
	BNodeInfo info(&node);
	char signature[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(info.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	ASSERT_EQ(info.SetPreferredApp("application/x-vnd.test-editor"), B_OK);
	ASSERT_EQ(info.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-editor");

	EXPECT_EQ(info.SetPreferredApp("not a signature"), B_BAD_VALUE);
	// The signature is well formed, so the refusal is due to the verb.
	EXPECT_EQ(info.SetPreferredApp("application/x-vnd.other", (app_verb)1),
		B_BAD_VALUE);
	// Neither refused call may disturb the stored signature.
	ASSERT_EQ(info.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-editor");
	ASSERT_EQ(info.SetPreferredApp(NULL), B_OK);
	EXPECT_EQ(info.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(info.SetPreferredApp(NULL), B_OK)
		<< "nothing to remove is no error";
}

TEST(NodeInfoErrorTest, UnsetOrFailedNodesAreRefused)
{
	BNodeInfo empty;
	char type[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(empty.GetType(type), B_NO_INIT);
	EXPECT_EQ(empty.SetTo(NULL), B_BAD_VALUE);
	BNode missing("/nonexistent/tuckbox/entry");
	BNodeInfo info(&missing);
	// The exact error is left open here, but later calls on the object report B_NO_INIT.
	EXPECT_NE(info.InitCheck(), B_OK);
	EXPECT_EQ(info.GetType(type), B_NO_INIT);
}

} // namespace
