#include <Directory.h>
#include <Entry.h>
#include <Node.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "TempFolder.h"
#include "storage/FolderRegistry.h"
#include "storage/RefPaths.h"
#include "storage/ReservedDestination.h"

namespace {

// Uses lstat(), so a link gives its own node and not its target's. A path that cannot be examined
// gives a default node_ref without failing the test here.
node_ref
node_of(const std::string& path)
{
	struct stat st;
	if (lstat(path.c_str(), &st) != 0)
		return node_ref();
	return node_ref(st.st_dev, st.st_ino);
}

std::string
path_of(const entry_ref& ref)
{
	BPath path(&ref);
	return path.Path() != NULL ? path.Path() : "<none>";
}

// Supplies only an empty temporary folder; each test builds the tree it needs.
class EntryTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fFolder.IsValid()); }
	TempFolder fFolder;
};

// A name taken from the ref itself (or from inside it) is copied before the
// old one goes.
TEST(EntryRefTest, SetNameFromItsOwnNameKeepsTheName)
{
	entry_ref ref(1, 2, "a name long enough to span several words");
	ref.set_name(ref.name);
	EXPECT_STREQ("a name long enough to span several words", ref.name);
	ref.set_name(ref.name + 2);
	EXPECT_STREQ("name long enough to span several words", ref.name);
	// Assigned to itself (through a reference, as code that does it by
	// accident would).
	const entry_ref& same = ref;
	ref = same;
	EXPECT_STREQ("name long enough to span several words", ref.name);
}

// Names short and long, kept in the ref or on the heap, survive copies,
// assignments both ways, taking a part of their own name and being unset.
TEST(EntryRefTest, NamesOfEveryLengthSurviveCopiesAndChanges)
{
	const std::string names[] = {"", "a", std::string(31, 's'),
		std::string(32, 'l'), std::string(300, 'h')};
	for (const std::string& first : names) {
		for (const std::string& second : names) {
			SCOPED_TRACE(first.size());
			SCOPED_TRACE(second.size());
			entry_ref ref(1, 2, first.c_str());
			entry_ref copy(ref);
			EXPECT_EQ(copy.name, first);
			ref.set_name(second.c_str());
			EXPECT_EQ(ref.name, second);
			EXPECT_EQ(copy.name, first);
			copy = ref;
			EXPECT_EQ(copy.name, second);
			EXPECT_NE(copy.name, ref.name);
			copy.set_name(copy.name + (second.empty() ? 0 : 1));
			EXPECT_EQ(copy.name, second.empty() ? "" : second.substr(1));
			copy.set_name(NULL);
			EXPECT_EQ(copy.name, nullptr);
		}
	}
}

TEST_F(EntryTest, RefForPathNamesFolderAndLeafAndResolvesBack)
{
	ASSERT_TRUE(fFolder.MakeFolder("sub"));
	ASSERT_TRUE(fFolder.MakeFile("sub/file"));

	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "sub/file").c_str(), &ref));
	node_ref folder = node_of(fFolder / "sub");
	EXPECT_EQ(folder.device, ref.device);
	EXPECT_EQ(folder.node, ref.directory);
	EXPECT_STREQ("file", ref.name);
	EXPECT_EQ(fFolder / "sub/file", path_of(ref));

	// The leaf need not exist; its folder must.
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "sub/new").c_str(), &ref));
	EXPECT_STREQ("new", ref.name);
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		get_ref_for_path((fFolder / "missing/new").c_str(), &ref));
	// A file in the place of a folder is told apart from a folder that is missing.
	EXPECT_EQ(B_NOT_A_DIRECTORY,
		get_ref_for_path((fFolder / "sub/file/x").c_str(), &ref));
	EXPECT_EQ(B_BAD_VALUE, get_ref_for_path("", &ref));
	EXPECT_EQ(B_BAD_VALUE, get_ref_for_path(NULL, &ref));

	// "." and ".." name the folder itself, as an entry of its parent.
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "sub/.").c_str(), &ref));
	EXPECT_EQ(fFolder / "sub", path_of(ref));
	// Shortening the text alone would turn sub/file/.. into sub. The file has to be noticed as no
	// folder before ".." is applied.
	EXPECT_EQ(B_NOT_A_DIRECTORY,
		get_ref_for_path((fFolder / "sub/file/..").c_str(), &ref));
}

TEST_F(EntryTest, RefStaysRightWhenParentFoldersAreRenamed)
{
	ASSERT_TRUE(fFolder.MakeFolder("outer"));
	ASSERT_TRUE(fFolder.MakeFolder("outer/inner"));
	ASSERT_TRUE(fFolder.MakeFile("outer/inner/file", "content"));

	entry_ref ref;
	ASSERT_EQ(B_OK,
		get_ref_for_path((fFolder / "outer/inner/file").c_str(), &ref));
	// The C call renames without telling the kits. The ref can still be right because a rename
	// keeps the folder's node number, and the ref holds that number and not a path.
	ASSERT_EQ(0,
		rename((fFolder / "outer").c_str(), (fFolder / "moved").c_str()));
	ASSERT_EQ(0,
		rename((fFolder / "moved/inner").c_str(),
			(fFolder / "moved/renamed").c_str()));

	EXPECT_EQ(fFolder / "moved/renamed/file", path_of(ref));
	BEntry entry(&ref);
	EXPECT_TRUE(entry.Exists());
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	EXPECT_STREQ((fFolder / "moved/renamed/file").c_str(), path.Path());

	// The same question put directly to the lookup by device and node, without a leaf name.
	BString folderPath;
	ASSERT_EQ(B_OK,
		BPrivate::get_ref_directory_path(ref.device, ref.directory,
			&folderPath));
	EXPECT_STREQ((fFolder / "moved/renamed").c_str(), folderPath.String());
}

// Folder paths are kept between calls: every way a kept path can go wrong
// must show at the very next call, whoever changed the folders.
TEST_F(EntryTest, KeptFolderPathFollowsMovesAndRemovalAtOnce)
{
	ASSERT_TRUE(fFolder.MakeFolder("a"));
	ASSERT_TRUE(fFolder.MakeFolder("a/b"));
	ASSERT_TRUE(fFolder.MakeFolder("a/b/c"));
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "a/b/c/file").c_str(), &ref));
	// Resolving once before any move means that a path may already be kept, which the moves below
	// then make stale.
	ASSERT_EQ(fFolder / "a/b/c/file", path_of(ref));

	// Each move starts from the tree the one before it left, so their order is fixed. The folder
	// first at a/b/c is in turn x/b/c, x/y/c, x/z and x/z2, while the ref itself stays untouched.
	struct Move {
		const char* from;
		const char* to;
		const char* expected;
	} moves[] = {
		{"a", "x", "x/b/c/file"}, // far above
		{"x/b", "x/y", "x/y/c/file"}, // the parent
		{"x/y/c", "x/z", "x/z/file"}, // the folder itself
		{"x/z", "x/z2", "x/z2/file"}, // again, once kept anew
	};
	for (const Move& move : moves) {
		SCOPED_TRACE(move.expected);
		ASSERT_EQ(0,
			rename((fFolder / move.from).c_str(), (fFolder / move.to).c_str()));
		EXPECT_EQ(fFolder / move.expected, path_of(ref));
		BPath path;
		// Checked through BEntry as well, since it must not hold on to an older path than BPath
		// does.
		ASSERT_EQ(B_OK, BEntry(&ref).GetPath(&path));
		EXPECT_EQ(fFolder / move.expected, path.Path());
	}

	// rmdir() needs an empty folder; it works because the leaf "file" was only named in the ref
	// and not created.
	ASSERT_EQ(0, rmdir((fFolder / "x/z2").c_str()));
	EXPECT_EQ("<none>", path_of(ref));
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry(&ref).InitCheck());
	BEntry entry(&ref);
	BPath gone;
	EXPECT_EQ(B_ENTRY_NOT_FOUND, entry.GetPath(&gone));
	// The failed GetPath leaves the entry reporting the same error as before.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, entry.InitCheck());
}

TEST_F(EntryTest, RefIntoRemovedOrUnknownFolderDoesNotResolve)
{
	ASSERT_TRUE(fFolder.MakeFolder("gone"));
	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path((fFolder / "gone/file").c_str(), &ref));
	ASSERT_EQ(0, rmdir((fFolder / "gone").c_str()));
	// A new folder of the same name is another node: the ref must not
	// silently point into it.
	ASSERT_TRUE(fFolder.MakeFolder("gone"));
	// With the same path in place again, a lookup that trusted an old path would find this file
	// and wrongly succeed.
	ASSERT_TRUE(fFolder.MakeFile("gone/file"));

	BPath path(&ref);
	EXPECT_NE(B_OK, path.InitCheck());
	EXPECT_EQ(NULL, path.Path());
	BEntry entry(&ref);
	EXPECT_NE(B_OK, entry.InitCheck());

	entry_ref unknown(ref.device, 0x7fffffff0LL, "file");
	EXPECT_EQ(B_ENTRY_NOT_FOUND, BEntry(&unknown).InitCheck());
	BString folderPath;
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		BPrivate::get_ref_directory_path(unknown.device, unknown.directory,
			&folderPath));

	// A name that is not a leaf cannot lead out of its folder.
	entry_ref escape(ref.device, node_of(fFolder / "gone").node, "../gone");
	// Joined to the folder's path, "../gone" would lead to an existing folder, so the name has to
	// be refused for its form and not for a missing target.
	EXPECT_EQ(B_BAD_VALUE, BEntry(&escape).InitCheck());
}

TEST_F(EntryTest, RegisterRefDirectoryChecksThatThePathNamesTheNode)
{
	ASSERT_TRUE(fFolder.MakeFolder("a"));
	ASSERT_TRUE(fFolder.MakeFolder("b"));
	node_ref a = node_of(fFolder / "a");
	EXPECT_EQ(B_OK,
		BPrivate::register_ref_directory(a.device, a.node,
			(fFolder / "a").c_str()));
	// b exists, but the node number given is not its own, so an existing path alone is not enough.
	EXPECT_NE(B_OK,
		BPrivate::register_ref_directory(a.device, a.node + 1000000,
			(fFolder / "b").c_str()));
	// A relative path depends on the working directory and so cannot name a folder for later
	// calls.
	EXPECT_NE(B_OK,
		BPrivate::register_ref_directory(a.device, a.node, "relative"));
	BString path;
	// The two refused calls must not have disturbed what is known about a.
	ASSERT_EQ(B_OK, BPrivate::get_ref_directory_path(a.device, a.node, &path));
	EXPECT_STREQ((fFolder / "a").c_str(), path.String());
}

TEST_F(EntryTest, RegistryStaysBoundedAndKeepsWhatWasUsedLast)
{
	BPrivate::FolderRegistry& registry = BPrivate::FolderRegistry::Default();
	// 50 more than the limit, so this loop alone exceeds it, whatever the registry held before.
	const int count = (int)BPrivate::FolderRegistry::kMaxFolders + 50;
	entry_ref last;
	for (int i = 0; i < count; i++) {
		std::string name = "f" + std::to_string(i);
		ASSERT_TRUE(fFolder.MakeFolder(name));
		// The leaf x is not created; only its folder has to exist.
		ASSERT_EQ(B_OK,
			get_ref_for_path((fFolder / name + "/x").c_str(), &last));
	}
	EXPECT_LE(registry.CountFolders(), BPrivate::FolderRegistry::kMaxFolders);
	// Trimming the registry must not cost the folder used last its path.
	EXPECT_EQ(fFolder / ("f" + std::to_string(count - 1)) + "/x",
		path_of(last));
}

// The parent of file (at dir/file in folder), as an entry in *parent and
// as a folder, is dir.
void
expect_parent_is_dir(const BEntry& file, const TempFolder& folder,
	BEntry* parent)
{
	// A fatal check only returns from this helper. The caller wraps the call in
	// ASSERT_NO_FATAL_FAILURE so that its own test stops too.
	ASSERT_EQ(B_OK, file.GetParent(parent));
	BPath parentPath(parent);
	EXPECT_STREQ((folder / "dir").c_str(), parentPath.Path());
	EXPECT_TRUE(parent->IsDirectory());
	BDirectory parentFolder;
	// The BDirectory overload must agree with the BEntry one, which the node comparison confirms.
	ASSERT_EQ(B_OK, file.GetParent(&parentFolder));
	node_ref parentNode;
	ASSERT_EQ(B_OK, parentFolder.GetNodeRef(&parentNode));
	EXPECT_EQ(node_of(folder / "dir"), parentNode);
}

// Copies are the same entry, and stay it when the original moves on.
void
expect_copies_are_the_entry(const BEntry& file, const TempFolder& folder)
{
	BEntry copy(file);
	BEntry assigned;
	assigned = file;
	EXPECT_EQ(file, copy);
	EXPECT_EQ(file, assigned);
	// Here the copy is pointed elsewhere. file and assigned must stay equal, which shows that
	// SetTo on one object does not reach the others.
	copy.SetTo((folder / "dir").c_str());
	EXPECT_EQ(file, assigned);
	EXPECT_NE(file, copy);
}

// Refs and node refs compare by all their parts; refs order by them too.
void
expect_refs_compare(const BEntry& file, const BEntry& parent)
{
	node_ref node;
	node_ref parentNode;
	ASSERT_EQ(B_OK, file.GetNodeRef(&node));
	ASSERT_EQ(B_OK, parent.GetNodeRef(&parentNode));
	entry_ref fileRef, parentRef;
	ASSERT_EQ(B_OK, file.GetRef(&fileRef));
	ASSERT_EQ(B_OK, parent.GetRef(&parentRef));
	EXPECT_TRUE(fileRef != parentRef);
	EXPECT_FALSE(fileRef != entry_ref(fileRef));
	entry_ref other(fileRef.device, fileRef.directory, "other");
	// Device and folder are equal here, so the names decide: "file" sorts before "other".
	EXPECT_TRUE(fileRef < other);
	EXPECT_FALSE(other < fileRef);
	EXPECT_TRUE(node != parentNode);
	EXPECT_FALSE(node != node_ref(node));
}

// A link (dir/link to dir/file in folder) is the entry itself unless asked
// to follow it.
void
expect_links_followed_on_request(const BEntry& file, const TempFolder& folder)
{
	BEntry link((folder / "dir/link").c_str());
	EXPECT_TRUE(link.IsSymLink());
	EXPECT_NE(file, link);
	BEntry followed((folder / "dir/link").c_str(), true);
	ASSERT_EQ(B_OK, followed.InitCheck());
	EXPECT_EQ(file, followed);
	// Without following, a dangling link is a valid entry of its own; following it finds no target
	// and fails.
	EXPECT_NE(B_OK,
		BEntry((folder / "dir/dangling").c_str(), true).InitCheck());

	entry_ref linkRef;
	ASSERT_EQ(B_OK, link.GetRef(&linkRef));
	BEntry linkByRef(&linkRef, false);
	EXPECT_TRUE(linkByRef.IsSymLink());
	// The same ref gives either the link or its target, so the choice lies in the second argument
	// and not in the ref.
	BEntry targetByRef(&linkRef, true);
	EXPECT_EQ(file, targetByRef);
}

TEST_F(EntryTest, EntryAnswersNameNodeKindAndParent)
{
	ASSERT_TRUE(fFolder.MakeFolder("dir"));
	ASSERT_TRUE(fFolder.MakeFile("dir/file", "x"));
	ASSERT_EQ(0, symlink("file", (fFolder / "dir/link").c_str()));
	ASSERT_EQ(0, symlink("nowhere", (fFolder / "dir/dangling").c_str()));

	BEntry file((fFolder / "dir/file").c_str());
	ASSERT_EQ(B_OK, file.InitCheck());
	// GetName is given no size, so the buffer must have room for the longest name.
	char name[B_FILE_NAME_LENGTH];
	ASSERT_EQ(B_OK, file.GetName(name));
	EXPECT_STREQ("file", name);
	EXPECT_TRUE(file.IsFile());
	node_ref node;
	ASSERT_EQ(B_OK, file.GetNodeRef(&node));
	EXPECT_EQ(node_of(fFolder / "dir/file"), node);
	struct stat st;
	ASSERT_EQ(0, stat((fFolder / "dir/file").c_str(), &st));
	// Neither -1 is an expected answer, so a call that reports B_OK without storing a result is
	// noticed.
	off_t size = -1;
	time_t modified = -1;
	ASSERT_EQ(B_OK, file.GetSize(&size));
	ASSERT_EQ(B_OK, file.GetModificationTime(&modified));
	// The file was made with the single byte "x".
	EXPECT_EQ(1, size);
	EXPECT_EQ(st.st_mtime, modified);
	EXPECT_EQ(B_BAD_VALUE, file.GetSize(NULL));
	EXPECT_EQ(B_NO_INIT, BEntry().GetModificationTime(&modified));

	BEntry parent;
	// This call fills parent, which expect_refs_compare needs below, so it must come first.
	ASSERT_NO_FATAL_FAILURE(expect_parent_is_dir(file, fFolder, &parent));

	expect_copies_are_the_entry(file, fFolder);
	ASSERT_NO_FATAL_FAILURE(expect_refs_compare(file, parent));
	ASSERT_NO_FATAL_FAILURE(expect_links_followed_on_request(file, fFolder));

	// An entry that does not exist is still an entry.
	BEntry abstract((fFolder / "dir/none").c_str());
	EXPECT_EQ(B_OK, abstract.InitCheck());
	EXPECT_FALSE(abstract.Exists());

	BEntry root("/");
	BPath rootPath(&root);
	EXPECT_STREQ("/", rootPath.Path());
	// The root has a path but no parent. parent may be overwritten here, as its last use is behind
	// it.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, root.GetParent(&parent));

	// Removal comes last because the checks above need the file. The object outlives it and simply
	// reports that nothing exists there.
	EXPECT_EQ(B_OK, file.Remove());
	EXPECT_FALSE(fFolder.Exists("dir/file"));
	EXPECT_FALSE(file.Exists());
}

TEST_F(EntryTest, MoveToNeverReplacesAndFollowsTheEntry)
{
	ASSERT_TRUE(fFolder.MakeFolder("from"));
	ASSERT_TRUE(fFolder.MakeFolder("to"));
	ASSERT_TRUE(fFolder.MakeFile("from/taken", "mine"));
	ASSERT_TRUE(fFolder.MakeFile("to/taken", "theirs"));
	ASSERT_TRUE(fFolder.MakeFile("from/free", "free"));
	ASSERT_TRUE(fFolder.MakeFolder("from/folder"));

	BDirectory to((fFolder / "to").c_str());
	ASSERT_EQ(B_OK, to.InitCheck());

	BEntry taken((fFolder / "from/taken").c_str());
	// NULL keeps the leaf name, so the target is to/taken. Both files are then read to show that a
	// refused move changed neither side.
	EXPECT_EQ(B_FILE_EXISTS, taken.MoveTo(&to, NULL, false));
	EXPECT_EQ("mine", fFolder.Read("from/taken"));
	EXPECT_EQ("theirs", fFolder.Read("to/taken"));

	BEntry free((fFolder / "from/free").c_str());
	ASSERT_EQ(B_OK, free.MoveTo(&to, NULL, false));
	EXPECT_FALSE(fFolder.Exists("from/free"));
	EXPECT_EQ("free", fFolder.Read("to/free"));
	// After the move the same object names the new place, so later calls act on the moved file.
	BPath moved(&free);
	EXPECT_STREQ((fFolder / "to/free").c_str(), moved.Path());

	BEntry folder((fFolder / "from/folder").c_str());
	ASSERT_EQ(B_OK, folder.MoveTo(&to, "renamed"));
	EXPECT_TRUE(fFolder.Exists("to/renamed"));

	BEntry missing((fFolder / "from/none").c_str());
	// An entry without a file can be constructed, but there is nothing to move.
	EXPECT_EQ(B_ENTRY_NOT_FOUND, missing.MoveTo(&to));
	BDirectory invalid;
	// A BDirectory that was not set to a folder is a bad argument. taken still exists, so the
	// status can only come from the target.
	EXPECT_EQ(B_BAD_VALUE, taken.MoveTo(&invalid));
}

TEST_F(EntryTest, RenameReplacesOnlyWhenAsked)
{
	ASSERT_TRUE(fFolder.MakeFolder("sub"));
	ASSERT_TRUE(fFolder.MakeFile("a", "a"));
	ASSERT_TRUE(fFolder.MakeFile("sub/b", "b"));

	BEntry entry((fFolder / "a").c_str());
	// The same call is made twice and differs only in the last argument, so that flag alone
	// decides whether sub/b is replaced.
	EXPECT_EQ(B_FILE_EXISTS, entry.Rename((fFolder / "sub/b").c_str(), false));
	EXPECT_EQ("b", fFolder.Read("sub/b"));
	ASSERT_EQ(B_OK, entry.Rename((fFolder / "sub/b").c_str(), true));
	EXPECT_EQ("a", fFolder.Read("sub/b"));
	EXPECT_FALSE(fFolder.Exists("a"));

	// A relative path is taken from the entry's own folder.
	ASSERT_EQ(B_OK, entry.Rename("c"));
	// The entry has been at sub/b since the rename above, so "c" lands in sub and not beside the
	// old a.
	EXPECT_EQ("a", fFolder.Read("sub/c"));
	char name[B_FILE_NAME_LENGTH];
	entry.GetName(name);
	EXPECT_STREQ("c", name);
}

// A direct save checks that its destination is free, then the row moves
// its entry there with replacing allowed: a file that appears in between
// survives, the entry stays, and the reservation says nothing landed.
TEST_F(EntryTest, MoveIntoAReservedDestinationNeverReplaces)
{
	ASSERT_TRUE(fFolder.MakeFolder("sub"));
	ASSERT_TRUE(fFolder.MakeFile("a", "row's entry"));
	struct stat folder;
	ASSERT_EQ(0, stat((fFolder / "sub").c_str(), &folder));
	BEntry entry((fFolder / "a").c_str());
	{
		// The reservation names the folder by device and inode plus the leaf "a", and holds until
		// the end of this block.
		BPrivate::ReservedDestination reserved(folder.st_dev, folder.st_ino,
			"a");
		ASSERT_TRUE(fFolder.MakeFile("sub/a", "the user's own"));
		// Replacing is asked for with true, yet the reservation turns it into a refusal for this
		// one destination.
		EXPECT_EQ(B_FILE_EXISTS,
			entry.Rename((fFolder / "sub/a").c_str(), true));
		EXPECT_EQ("the user's own", fFolder.Read("sub/a"));
		EXPECT_EQ("row's entry", fFolder.Read("a"));
		EXPECT_FALSE(reserved.Landed());

		// Free again: the move lands, and only there.
		ASSERT_EQ(0, unlink((fFolder / "sub/a").c_str()));
		// Made now as the target for the rename after the block; it is not reserved.
		ASSERT_TRUE(fFolder.MakeFile("sub/b", "b"));
		ASSERT_EQ(B_OK, entry.Rename((fFolder / "sub/a").c_str(), true));
		// Landed changes only with a move that succeeded; after the refused one above it was still
		// false.
		EXPECT_TRUE(reserved.Landed());
		EXPECT_EQ("row's entry", fFolder.Read("sub/a"));
	}
	// Gone with its reservation: other names and later moves replace as asked.
	ASSERT_EQ(B_OK, entry.Rename((fFolder / "sub/b").c_str(), true));
	EXPECT_EQ("row's entry", fFolder.Read("sub/b"));
}

TEST_F(EntryTest, MoveToAnotherDeviceIsRefused)
{
	TempFolder other("/dev/shm");
	// A rename fails across devices only, so the test means nothing when both folders lie on the
	// same one.
	if (!other.IsValid()
		|| node_of(other.Path()).device == node_of(fFolder.Path()).device)
		GTEST_SKIP() << "no second file system at /dev/shm";
	ASSERT_TRUE(fFolder.MakeFile("file", "x"));
	BDirectory there(other.Path().c_str());
	BEntry entry((fFolder / "file").c_str());
	// The move is refused, not carried out as copy and delete, so the source must still be there.
	EXPECT_EQ(B_CROSS_DEVICE_LINK, entry.MoveTo(&there));
	EXPECT_TRUE(fFolder.Exists("file"));
	// Allowing replacement does not lift the device limit, and nothing may be left at the target.
	EXPECT_EQ(B_CROSS_DEVICE_LINK,
		entry.Rename((other / "file").c_str(), true));
	EXPECT_FALSE(other.Exists("file"));
}


// Paths are as long as the kernel lets them be: a folder deeper than the
// kits' customary 1024 bytes is reached by path, by ref and by directory.
TEST(LongPathTest, PathsPastAThousandBytesWork)
{
	TempFolder folder;
	ASSERT_TRUE(folder.IsValid());
	std::string relative;
	// Eight names of 200 bytes and seven slashes make 1607 bytes before the temporary folder's own
	// path is added. Each name uses its own letter, from a to h.
	for (int i = 0; i < 8; i++) {
		relative += (i == 0 ? "" : "/") + std::string(200, 'a' + i);
		ASSERT_TRUE(folder.MakeFolder(relative));
	}
	ASSERT_TRUE(folder.MakeFile(relative + "/file"));
	std::string deep = folder / relative;
	std::string file = deep + "/file";
	ASSERT_GT(deep.size(), 1600u);

	BDirectory dir(deep.c_str());
	ASSERT_EQ(B_OK, dir.InitCheck());
	BPath byDir(&dir, "file");
	EXPECT_STREQ(file.c_str(), byDir.Path());
	BEntry dirEntry;
	ASSERT_EQ(B_OK, dir.GetEntry(&dirEntry));
	// Goes from the open folder back to its path, which must come out whole and not cut at a fixed
	// size.
	EXPECT_STREQ(deep.c_str(), BPath(&dirEntry).Path());

	entry_ref ref;
	ASSERT_EQ(B_OK, get_ref_for_path(file.c_str(), &ref));
	EXPECT_EQ(file, path_of(ref));
	BEntry entry(&ref, false);
	BPath path;
	ASSERT_EQ(B_OK, entry.GetPath(&path));
	EXPECT_STREQ(file.c_str(), path.Path());
	node_ref node;
	ASSERT_EQ(B_OK, BNode(path.Path()).GetNodeRef(&node));
	EXPECT_EQ(node_of(file), node);
	ASSERT_EQ(B_OK, entry.GetNodeRef(&node));
	EXPECT_EQ(node_of(file), node);

	// The ".." drops the last folder, the one named with h, and the next part puts it back; "."
	// adds nothing. The result must equal the plain path.
	BPath normalized(
		(deep + "/../" + std::string(200, 'h') + "/./file").c_str());
	EXPECT_STREQ(file.c_str(), normalized.Path());

	// Past the kernel's own limit a path is still held, and opening it
	// fails plainly.
	std::string tooLong = deep;
	// Grows by 201 bytes a turn until it exceeds PATH_MAX. These folders are not created, so
	// holding the path cannot depend on their existence.
	while (tooLong.size() <= PATH_MAX)
		tooLong += "/" + std::string(200, 'z');
	BPath held(tooLong.c_str());
	EXPECT_EQ(B_OK, held.InitCheck());
	// The length is reported as the reason, and not a missing entry, although the path does not
	// exist either.
	EXPECT_EQ(B_NAME_TOO_LONG, BNode(held.Path()).InitCheck());
}

} // namespace
