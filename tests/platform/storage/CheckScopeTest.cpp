// What a message's check scope lets the platform keep (paths of refs, the
// status of paths, folders by path) is never kept past a change that the
// thread made itself, nor past the scope, nor outside any scope.

#include <Entry.h>
#include <Node.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>

#include "TempFolder.h"
#include "support/CheckScope.h"

using BPrivate::CheckScope;

namespace {

std::string
path_of(const entry_ref& ref)
{
	BPath path(&ref);
	return path.Path() != NULL ? path.Path() : "<none>";
}

ino_t
node_at(const std::string& path)
{
	node_ref ref;
	BNode node(path.c_str());
	if (node.GetNodeRef(&ref) != B_OK)
		return 0;
	return ref.node;
}

ino_t
inode_of(const std::string& path)
{
	struct stat st;
	return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class CheckScopeTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fFolder.IsValid());
		mkdir((fFolder / "a").c_str(), 0755);
		std::ofstream(fFolder / "a/file") << "one";
		std::ofstream(fFolder / "other") << "two";
	}

	TempFolder fFolder;
};

// The thread's own changes, made through the platform in the middle of a
// message, are seen by the next call of the same message.
TEST_F(CheckScopeTest, OwnChangesAreSeenAtOnce)
{
	CheckScope message;
	std::string file = fFolder / "a/file";
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
	EXPECT_EQ(path_of(ref), file);
	ASSERT_NE(node_at(file), (ino_t)0);
	BEntry within(file.c_str(), true);
	ASSERT_EQ(within.InitCheck(), B_OK);

	// The folder moved: the ref's path follows it.
	BEntry folder((fFolder / "a").c_str());
	ASSERT_EQ(folder.Rename((fFolder / "b").c_str()), B_OK);
	EXPECT_EQ(path_of(ref), fFolder / "b/file");

	// The path's node went: neither the node nor its folder is found by it.
	std::string moved = fFolder / "b/file";
	ASSERT_NE(node_at(moved), (ino_t)0);
	ASSERT_EQ(BEntry(moved.c_str()).Remove(), B_OK);
	EXPECT_EQ(node_at(moved), (ino_t)0);
	EXPECT_NE(BEntry(file.c_str(), true).InitCheck(), B_OK);
}

// Changes made behind the platform's back (by another process, say) are
// seen by the next message, and at once outside any message.
TEST_F(CheckScopeTest, OtherChangesAreSeenFromTheNextMessage)
{
	struct Case {
		const char* name;
		bool nextMessage;
	};
	for (const Case& c : {Case{"next message", true}, {"no message", false}}) {
		SCOPED_TRACE(c.name);
		std::string a = fFolder / "a";
		std::string b = fFolder / "b";
		std::string file = a + "/file";
		entry_ref ref;
		ASSERT_EQ(get_ref_for_path(file.c_str(), &ref), B_OK);
		{
			CheckScope first;
			EXPECT_EQ(path_of(ref), file);
			EXPECT_EQ(node_at(file), inode_of(file));
		}

		ASSERT_EQ(rename(a.c_str(), b.c_str()), 0);
		ASSERT_EQ(rename((fFolder / "other").c_str(), (b + "/file").c_str()),
			0);
		ASSERT_EQ(rename(b.c_str(), a.c_str()), 0);
		std::ofstream(fFolder / "other") << "two";

		std::function<void()> check = [&] {
			EXPECT_EQ(node_at(file), inode_of(file));
			BEntry entry(file.c_str(), true);
			EXPECT_EQ(entry.InitCheck(), B_OK);
		};
		if (c.nextMessage) {
			CheckScope next;
			check();
		} else {
			check();
		}
	}
}

} // namespace
