#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <String.h>
#include <TypeConstants.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "TempFolder.h"

namespace {

std::vector<char>
pattern(size_t size, char seed)
{
	std::vector<char> bytes(size);
	for (size_t i = 0; i < size; i++)
		bytes[i] = (char)(seed + i * 7);
	return bytes;
}

class AttributeTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fFolder.IsValid());
		if (!fFolder.HasUserAttributes())
			GTEST_SKIP() << fFolder.Path()
						 << ": file system keeps no user attributes";
		ASSERT_TRUE(fFolder.MakeFile("file", "content"));
		fPath = fFolder / "file";
		ASSERT_EQ(B_OK, fNode.SetTo(fPath.c_str()));
	}

	TempFolder fFolder;
	std::string fPath;
	BNode fNode;
};

TEST_F(AttributeTest, RoundTripsBySizeOrFailsClearlyKeepingTheOldValue)
{
	struct Case {
		size_t size;
		bool mustFit;
	} cases[] = {
		{0, true}, {256, true}, {1024, true},
		{8192, false}, // more than one ext4 block: the file system decides
		{70000, false}, // more than any Linux attribute may hold
	};
	const std::vector<char> previous = pattern(16, 'p');
	for (const Case& test : cases) {
		SCOPED_TRACE(test.size);
		ASSERT_EQ(16,
			fNode.WriteAttr("sized", B_RAW_TYPE, 0, previous.data(), 16));

		std::vector<char> value = pattern(test.size, 'a');
		ssize_t written = fNode.WriteAttr("sized", 'BBMP', 0, value.data(),
			value.size());
		attr_info info;
		ASSERT_EQ(B_OK, fNode.GetAttrInfo("sized", &info));
		std::vector<char> read(test.size + 16);
		ssize_t count = fNode.ReadAttr("sized", 'BBMP', 0, read.data(),
			read.size());

		if (written >= 0) {
			EXPECT_EQ((ssize_t)test.size, written);
			EXPECT_EQ((uint32)'BBMP', info.type);
			EXPECT_EQ((off_t)test.size, info.size);
			ASSERT_EQ((ssize_t)test.size, count);
			read.resize(count);
			EXPECT_EQ(value, read);
			continue;
		}
		EXPECT_FALSE(test.mustFit) << "status " << written;
		EXPECT_TRUE(
			written == B_DEVICE_FULL || written == B_FROM_POSIX_ERROR(E2BIG))
			<< "status " << written;
		// Nothing lost: the value and its type are as before.
		EXPECT_EQ((uint32)B_RAW_TYPE, info.type);
		ASSERT_EQ(16, count);
		read.resize(count);
		EXPECT_EQ(previous, read);
	}
}

TEST_F(AttributeTest, BytesAreStoredAsTheyAreAndTypesBesideThem)
{
	const char icon[4] = {1, 2, 3, 4};
	ASSERT_EQ(4, fNode.WriteAttr("BEOS:M:STD_ICON", 'ICON', 0, icon, 4));

	char raw[16];
	ASSERT_EQ(4,
		getxattr(fPath.c_str(), "user.BEOS:M:STD_ICON", raw, sizeof(raw)));
	EXPECT_EQ(0, memcmp(icon, raw, 4));

	// Reading does not insist on the type it was written with.
	char read[4] = {};
	EXPECT_EQ(4, fNode.ReadAttr("BEOS:M:STD_ICON", 'BBMP', 0, read, 4));
	EXPECT_EQ(0, memcmp(icon, read, 4));

	// A value another program wrote has no type of ours: raw.
	ASSERT_EQ(0, setxattr(fPath.c_str(), "user.foreign", "xyz", 3, 0));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("foreign", &info));
	EXPECT_EQ((uint32)B_RAW_TYPE, info.type);
	EXPECT_EQ(3, info.size);

	// Listing shows every attribute once and none of the type records.
	std::set<std::string> names;
	char name[B_ATTR_NAME_LENGTH];
	while (fNode.GetNextAttrName(name) == B_OK)
		EXPECT_TRUE(names.insert(name).second) << name;
	EXPECT_EQ((std::set<std::string>{"BEOS:M:STD_ICON", "foreign"}), names);
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetNextAttrName(name));
	ASSERT_EQ(B_OK, fNode.RewindAttrs());
	EXPECT_EQ(B_OK, fNode.GetNextAttrName(name));

	ASSERT_EQ(B_OK, fNode.RemoveAttr("BEOS:M:STD_ICON"));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("BEOS:M:STD_ICON", &info));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.RemoveAttr("BEOS:M:STD_ICON"));
	char list[1024];
	ssize_t size = listxattr(fPath.c_str(), list, sizeof(list));
	EXPECT_EQ(std::string("user.foreign") + '\0', std::string(list, size))
		<< "the type record must go with its value";
}

TEST_F(AttributeTest, OffsetsShortBuffersAndMissingAttributes)
{
	const std::vector<char> value = pattern(2000, 'v');
	ASSERT_EQ(2000,
		fNode.WriteAttr("pos", B_RAW_TYPE, 0, value.data(), value.size()));

	// A buffer smaller than the value takes its first bytes.
	std::vector<char> first(1024);
	ASSERT_EQ(1024,
		fNode.ReadAttr("pos", B_RAW_TYPE, 0, first.data(), first.size()));
	EXPECT_TRUE(std::equal(first.begin(), first.end(), value.begin()));

	char tail[100];
	ASSERT_EQ(50, fNode.ReadAttr("pos", B_RAW_TYPE, 1950, tail, sizeof(tail)));
	EXPECT_EQ(0, memcmp(tail, value.data() + 1950, 50));
	EXPECT_EQ(0, fNode.ReadAttr("pos", B_RAW_TYPE, 5000, tail, sizeof(tail)));

	// Writing past the start keeps the rest and grows with zeros.
	ASSERT_EQ(2, fNode.WriteAttr("pos", B_RAW_TYPE, 2010, "zz", 2));
	attr_info info;
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("pos", &info));
	EXPECT_EQ(2012, info.size);
	std::vector<char> grown(2012);
	ASSERT_EQ(2012,
		fNode.ReadAttr("pos", B_RAW_TYPE, 0, grown.data(), grown.size()));
	EXPECT_TRUE(std::equal(value.begin(), value.end(), grown.begin()));
	EXPECT_EQ(std::string(10, '\0') + "zz",
		std::string(grown.data() + 2000, 12));
	// An offset no file system could keep is refused, the value kept.
	EXPECT_EQ(B_FROM_POSIX_ERROR(E2BIG),
		fNode.WriteAttr("pos", B_RAW_TYPE, (off_t)1 << 40, "zz", 2));
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("pos", &info));
	EXPECT_EQ(2012, info.size);
	// Writing at offset 0 replaces the whole value.
	ASSERT_EQ(1, fNode.WriteAttr("pos", B_RAW_TYPE, 0, "s", 1));
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("pos", &info));
	EXPECT_EQ(1, info.size);

	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		fNode.ReadAttr("none", B_RAW_TYPE, 0, tail, 10));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("none", &info));
	EXPECT_EQ(B_BAD_VALUE, fNode.ReadAttr(NULL, B_RAW_TYPE, 0, tail, 10));
	EXPECT_EQ(B_BAD_VALUE, fNode.WriteAttr("", B_RAW_TYPE, 0, "x", 1));
	EXPECT_EQ(B_NAME_TOO_LONG,
		fNode.WriteAttr(std::string(250, 'n').c_str(), B_RAW_TYPE, 0, "x", 1));
	EXPECT_EQ(B_NOT_ALLOWED,
		fNode.WriteAttr("tuckbox.t.pos", B_RAW_TYPE, 0, "x", 1));

	BString text("hello");
	ASSERT_EQ(B_OK, fNode.WriteAttrString("text", &text));
	BString back;
	ASSERT_EQ(B_OK, fNode.ReadAttrString("text", &back));
	EXPECT_STREQ("hello", back.String());
}

TEST_F(AttributeTest, EveryFormOpensTheSameNodeWithItsAttributes)
{
	ASSERT_EQ(1, fNode.WriteAttr("mark", B_RAW_TYPE, 0, "m", 1));
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path(fPath.c_str(), &ref));
	BDirectory folder(fFolder.Path().c_str());
	BNode byRef(&ref);
	BNode inFolder(&folder, "file");
	BNode copy(fNode);
	struct stat expected;
	ASSERT_EQ(0, stat(fPath.c_str(), &expected));
	for (const BNode* node : {&byRef, &inFolder, &copy}) {
		struct stat st;
		ASSERT_EQ(B_OK, node->GetStat(&st));
		EXPECT_EQ(expected.st_ino, st.st_ino);
		EXPECT_EQ(expected.st_size, st.st_size);
		EXPECT_TRUE(*node == fNode);
		char mark = 0;
		EXPECT_EQ(1, node->ReadAttr("mark", B_RAW_TYPE, 0, &mark, 1));
		EXPECT_EQ('m', mark);
	}
	EXPECT_EQ(B_BAD_VALUE, fNode.GetStat(NULL));
	EXPECT_EQ(B_NO_INIT, BNode().GetStat(&expected));
}

TEST_F(AttributeTest, RenameKeepsTheValueAndItsType)
{
	ASSERT_EQ(3, fNode.WriteAttr("old", 'Abcd', 0, "abc", 3));
	ASSERT_EQ(B_OK, fNode.RenameAttr("old", "new"));
	attr_info info;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("old", &info));
	ASSERT_EQ(B_OK, fNode.GetAttrInfo("new", &info));
	EXPECT_EQ((type_code)'Abcd', info.type);
	char value[8] = {};
	ASSERT_EQ(3, fNode.ReadAttr("new", 'Abcd', 0, value, sizeof(value)));
	EXPECT_STREQ("abc", value);

	EXPECT_EQ(B_OK, fNode.RenameAttr("new", "new"));
	EXPECT_EQ(B_OK, fNode.GetAttrInfo("new", &info));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.RenameAttr("none", "other"));
	EXPECT_EQ(B_NOT_ALLOWED, fNode.RenameAttr("new", "tuckbox.t.new"));
}

TEST_F(AttributeTest, ALinkIsItsOwnNodeAndSaysAttributesAreNotSupported)
{
	ASSERT_EQ(0, symlink("file", (fFolder / "link").c_str()));
	ASSERT_EQ(0, symlink("nowhere", (fFolder / "dangling").c_str()));

	// The node of an entry is the entry's own, as the node monitor reports
	// it: a link is not followed.
	BNode link((fFolder / "link").c_str());
	ASSERT_EQ(B_OK, link.InitCheck());
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_NE(fNode, link);
	struct stat st;
	ASSERT_EQ(0, lstat((fFolder / "link").c_str(), &st));
	node_ref linkRef;
	ASSERT_EQ(B_OK, link.GetNodeRef(&linkRef));
	EXPECT_EQ(node_ref(st.st_dev, st.st_ino), linkRef);
	EXPECT_EQ(B_OK, BNode((fFolder / "dangling").c_str()).InitCheck());

	// Linux keeps no user attributes on links.
	EXPECT_EQ(B_NOT_SUPPORTED, link.WriteAttr("a", B_RAW_TYPE, 0, "abc", 3));
	char buffer[4];
	EXPECT_EQ(B_NOT_SUPPORTED, link.ReadAttr("a", B_RAW_TYPE, 0, buffer, 4));
	attr_info info;
	EXPECT_EQ(B_NOT_SUPPORTED, link.GetAttrInfo("a", &info));

	// Followed on purpose, the link leads to the file and its attributes.
	BEntry target((fFolder / "link").c_str(), true);
	BNode followed(&target);
	EXPECT_EQ(fNode, followed);
	EXPECT_EQ(3, followed.WriteAttr("through", B_RAW_TYPE, 0, "abc", 3));
	EXPECT_EQ(B_OK, fNode.GetAttrInfo("through", &info));

	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		BNode((fFolder / "missing").c_str()).InitCheck());
	BNode unset;
	EXPECT_EQ(B_NO_INIT, unset.ReadAttr("a", B_RAW_TYPE, 0, buffer, 4));
	EXPECT_EQ(B_NO_INIT, unset.GetAttrInfo("a", &info));

	// Set again, after a replace by another node (as a move over it does).
	ASSERT_TRUE(fFolder.MakeFile("other", "x"));
	ASSERT_EQ(0, rename((fFolder / "other").c_str(), fPath.c_str()));
	ASSERT_EQ(B_OK, fNode.SetTo(fPath.c_str()));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, fNode.GetAttrInfo("through", &info));
}

// Nodes open on the same file at once share what they read through; a node
// opened after the file was replaced must reach the new file, while the one
// opened before keeps its own.
TEST_F(AttributeTest, NodeOpenedAfterAReplaceReachesTheNewFile)
{
	ASSERT_EQ(1, fNode.WriteAttr("generation", B_RAW_TYPE, 0, "1", 1));
	BNode second(fPath.c_str());
	char value = 0;
	ASSERT_EQ(1, second.ReadAttr("generation", B_RAW_TYPE, 0, &value, 1));
	EXPECT_EQ('1', value);

	ASSERT_TRUE(fFolder.MakeFile("replacement", "new"));
	BNode replacement((fFolder / "replacement").c_str());
	ASSERT_EQ(1, replacement.WriteAttr("generation", B_RAW_TYPE, 0, "2", 1));
	ASSERT_EQ(0, rename((fFolder / "replacement").c_str(), fPath.c_str()));

	BNode after(fPath.c_str());
	ASSERT_EQ(1, after.ReadAttr("generation", B_RAW_TYPE, 0, &value, 1));
	EXPECT_EQ('2', value);
	EXPECT_NE(fNode, after);
	EXPECT_EQ(replacement, after);
	ASSERT_EQ(1, fNode.ReadAttr("generation", B_RAW_TYPE, 0, &value, 1));
	EXPECT_EQ('1', value);
}

// A pipe (or a device) is a node like any other, but opening it could block
// or act: the node must never open it. With no reader, a writer that does not
// wait is refused, so a pipe the node had opened for reading would show.
TEST_F(AttributeTest, PipeIsANodeThatIsNeverOpened)
{
	std::string pipe = fFolder / "pipe";
	ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));
	BNode node(pipe.c_str());
	ASSERT_EQ(B_OK, node.InitCheck());
	EXPECT_FALSE(node.IsFile());
	char buffer[4];
	EXPECT_LT(node.ReadAttr("a", B_RAW_TYPE, 0, buffer, sizeof(buffer)), 0);

	int writer = open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
	EXPECT_EQ(-1, writer);
	EXPECT_EQ(ENXIO, errno);
	if (writer >= 0)
		close(writer);
}

TEST(AttributeFileSystemTest, FileSystemWithoutUserAttributesGivesAStatus)
{
	// /proc keeps no user attributes.
	BNode node("/proc/self/status");
	ASSERT_EQ(B_OK, node.InitCheck());
	ssize_t written = node.WriteAttr("a", B_RAW_TYPE, 0, "x", 1);
	EXPECT_LT(written, 0);
	EXPECT_TRUE(written == B_NOT_SUPPORTED || written == B_PERMISSION_DENIED)
		<< written;
	char buffer[4];
	EXPECT_LT(node.ReadAttr("a", B_RAW_TYPE, 0, buffer, 4), 0);
}

} // namespace
