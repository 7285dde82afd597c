// A shelf's file: never losing a replicant when the disk is full, a class
// that cannot be found, a save cut short, another shelf on the same file.

#include "ShelfFixture.h"
#include "SmallDisk.h"
#include "TestReplicant.h"

#include <Dragger.h>
#include <Entry.h>
#include <Shelf.h>
#include <Window.h>

#include "interface/ReplicantPlaceholder.h"
#include "interface/ShelfPrivate.h"
#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

class ShelfFileTest : public ShelfFixture {
protected:
	// The shelf window at (300, 0), 400 wide, with a shelf on fShelfPath.
	void MakeShelf() { ShowShelfWindow(BRect(300, 0, 699, 199)); }

	// A fresh container and shelf on the file, as when the program starts
	// again.
	void ReopenShelf()
	{
		DeleteShelf();
		ASSERT_TRUE(fShelfWindow->Lock());
		ReplaceContainer();
		fShelfWindow->Unlock();
		NewShelf();
		ASSERT_TRUE(BTesting::WaitForIdle());
	}

	void Add(const char* text)
	{
		TestReplicant replicant(BRect(10, 10, 59, 29), text);
		BMessage archive(B_ARCHIVED_OBJECT);
		ASSERT_EQ(replicant.Archive(&archive, true), B_OK);
		ASSERT_TRUE(fShelfWindow->Lock());
		EXPECT_EQ(fShelf->AddReplicant(&archive, BPoint(10, 10)), B_OK);
		fShelfWindow->Unlock();
	}

	// The replicants in the file, each as its "text" (or its class when it
	// has none); a file that cannot be read gives {"unreadable"}.
	std::vector<std::string> Saved()
	{
		std::ifstream file(fShelfPath, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(file)),
			std::istreambuf_iterator<char>());
		BMessage shelf;
		if (shelf.Unflatten(bytes.data(), (ssize_t)bytes.size()) != B_OK)
			return {"unreadable"};
		std::vector<std::string> saved;
		BMessage replicant;
		for (int32 i = 0; shelf.FindMessage("replicant", i, &replicant) == B_OK;
			 i++)
			saved.push_back(
				replicant.GetString("text", replicant.GetString("class", "")));
		return saved;
	}

	bool WaitForSaved(const std::vector<std::string>& expected)
	{
		return BTesting::WaitFor([&]() { return Saved() == expected; });
	}
};

typedef std::vector<std::string> Texts;

void
write_shelf_file(const std::string& path,
	const std::vector<BMessage>& replicants)
{
	BMessage shelf('SHLF');
	for (const BMessage& replicant : replicants)
		shelf.AddMessage("replicant", &replicant);
	std::vector<char> bytes(shelf.FlattenedSize());
	ASSERT_EQ(shelf.Flatten(bytes.data(), bytes.size()), B_OK);
	std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
}

BMessage
archive_of(const char* text)
{
	TestReplicant replicant(BRect(10, 10, 59, 29), text);
	BMessage archive(B_ARCHIVED_OBJECT);
	replicant.Archive(&archive, true);
	return archive;
}

} // namespace

TEST_F(ShelfFileTest, ReplicantOfAMissingProgramIsKeptAndShownAsAPlaceholder)
{
	BMessage gone(B_ARCHIVED_OBJECT);
	gone.AddString("class", "GoneReplicant");
	gone.AddString("add_on", "application/x-vnd.gone-program");
	gone.AddRect("_frame", BRect(40, 50, 139, 99));
	gone.AddString("payload", "precious");
	ASSERT_NO_FATAL_FAILURE(
		write_shelf_file(fShelfPath, {archive_of("kept"), gone}));

	ASSERT_NO_FATAL_FAILURE(MakeShelf());
	ASSERT_EQ(CountReplicants(), 2);
	ASSERT_TRUE(fShelfWindow->Lock());
	BView* view = NULL;
	fShelf->ReplicantAt(1, &view);
	auto placeholder = dynamic_cast<BPrivate::ReplicantPlaceholder*>(view);
	ASSERT_NE(placeholder, nullptr);
	EXPECT_STREQ(placeholder->Missing(), "application/x-vnd.gone-program");
	EXPECT_EQ(placeholder->Frame().LeftTop(), BPoint(40, 50));
	BDragger* dragger = NULL;
	for (int32 i = 0; BView* child = placeholder->ChildAt(i); i++)
		dragger = dynamic_cast<BDragger*>(child);
	ASSERT_NE(dragger, nullptr);
	BPoint handle = BTesting::ToScreen(dragger, BPoint(3, 3));
	fShelfWindow->Unlock();

	// Saved again, the replicant's archive is the one it came with.
	DeleteShelf();
	std::ifstream file(fShelfPath, std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(file)),
		std::istreambuf_iterator<char>());
	BMessage shelf;
	ASSERT_EQ(shelf.Unflatten(bytes.data(), (ssize_t)bytes.size()), B_OK);
	BMessage saved;
	ASSERT_EQ(shelf.FindMessage("replicant", 1, &saved), B_OK);
	EXPECT_STREQ(saved.GetString("class", ""), "GoneReplicant");
	EXPECT_STREQ(saved.GetString("payload", ""), "precious");
	EXPECT_EQ(saved.CountNames(B_ANY_TYPE), gone.CountNames(B_ANY_TYPE));

	// Its dragger's menu removes it, from the shelf and from the file.
	ASSERT_NO_FATAL_FAILURE(ReopenShelf());
	ASSERT_TRUE(BTesting::Click(handle, B_SECONDARY_MOUSE_BUTTON));
	BWindow* menu = BTesting::WaitForWindow("menu");
	ASSERT_NE(menu, nullptr);
	BRect frame = BTesting::WindowFrame(menu);
	ASSERT_TRUE(BTesting::Click(frame.LeftTop() + BPoint(10, 16 + 8)));
	EXPECT_TRUE(BTesting::WaitFor([&]() { return CountReplicants() == 1; }));
	EXPECT_TRUE(WaitForSaved({"kept"}));
}

// An archive no real replicant comes near, read back from the file, is
// neither made nor shown (not even as a placeholder) nor saved again; the
// real ones around it are.
TEST_F(ShelfFileTest, ArchivesBeyondTheBoundsAreDroppedFromTheFile)
{
	std::vector<BMessage> archives = {archive_of("first")};
	for (OddArchive& odd : odd_replicant_archives())
		archives.push_back(odd.archive);
	archives.push_back(archive_of("last"));
	ASSERT_NO_FATAL_FAILURE(write_shelf_file(fShelfPath, archives));

	int32 made = TestReplicant::sMadeFromArchives;
	ASSERT_NO_FATAL_FAILURE(MakeShelf());
	EXPECT_EQ(CountReplicants(), 2);
	EXPECT_EQ(TestReplicant::sMadeFromArchives, made + 2);
	ASSERT_TRUE(fShelfWindow->Lock());
	EXPECT_EQ(fContainer->CountChildren(), 2);
	fShelfWindow->Unlock();
	DeleteShelf();
	EXPECT_EQ(Saved(), (Texts{"first", "last"}));
}

TEST_F(ShelfFileTest, ReplicantsStandStillWhenTheShelfWindowGrows)
{
	// A view that followed every side of the window it came from.
	TestReplicant stretchy(BRect(10, 10, 59, 29), "stretchy");
	stretchy.SetResizingMode(B_FOLLOW_ALL);
	BMessage archive(B_ARCHIVED_OBJECT);
	ASSERT_EQ(stretchy.Archive(&archive, true), B_OK);
	ASSERT_NO_FATAL_FAILURE(write_shelf_file(fShelfPath, {archive}));
	ASSERT_NO_FATAL_FAILURE(MakeShelf());
	ASSERT_TRUE(fShelfWindow->Lock());
	EXPECT_EQ(fShelf->AddReplicant(&archive, BPoint(100, 50)), B_OK);
	fShelfWindow->ResizeBy(200, 100);
	for (int32 i = 0; i < 2; i++) {
		BView* view = NULL;
		fShelf->ReplicantAt(i, &view);
		ASSERT_NE(view, nullptr);
		EXPECT_EQ(view->Frame().Width(), 49);
		EXPECT_EQ(view->Frame().Height(), 19);
	}
	fShelfWindow->Unlock();
}

TEST_F(ShelfFileTest, LeftoversOfASaveCutShortAreRemovedAtTheStart)
{
	// What a killed save leaves: a complete temporary file that never got
	// the name, and one half written; beside them files that are not ours.
	ASSERT_NO_FATAL_FAILURE(write_shelf_file(fShelfPath, {archive_of("kept")}));
	const char* leftovers[] = {".shelf.new-4242-0", ".shelf.new-Ab12Cd"};
	const char* others[] = {"shelf.backup", "shelf.XyZ123", ".other.new-1-0",
		".shelf.newer"};
	for (const char* name : leftovers)
		ASSERT_NO_FATAL_FAILURE(write_shelf_file(fFolder.Path() + "/" + name,
			{archive_of("half")}));
	for (const char* name : others)
		std::ofstream(fFolder.Path() + "/" + name) << "the user's";

	ASSERT_NO_FATAL_FAILURE(MakeShelf());
	EXPECT_EQ(CountReplicants(), 1);
	for (const char* name : leftovers)
		EXPECT_FALSE(std::filesystem::exists(fFolder.Path() + "/" + name))
			<< name;
	for (const char* name : others)
		EXPECT_TRUE(std::filesystem::exists(fFolder.Path() + "/" + name))
			<< name;

	// Its own saves leave nothing beside the file but the lock.
	Add("new");
	ASSERT_TRUE(WaitForSaved({"kept", "new"}));
	DeleteShelf();
	std::vector<std::string> names;
	for (const auto& entry :
		std::filesystem::directory_iterator(fFolder.Path())) {
		std::string name = entry.path().filename();
		if (name.rfind(".shelf", 0) == 0 || name.rfind("shelf", 0) == 0)
			names.push_back(name);
	}
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names,
		(Texts{".shelf.newer", "shelf", "shelf.XyZ123", "shelf.backup",
			"shelf.lock"}));
}

TEST_F(ShelfFileTest, SecondShelfOnTheFileKeepsNoFile)
{
	ASSERT_NO_FATAL_FAILURE(write_shelf_file(fShelfPath, {archive_of("kept")}));
	ASSERT_NO_FATAL_FAILURE(MakeShelf());

	// Another shelf (here in the same process) on the same file gets
	// nothing from it and never writes it.
	BWindow* other = new BWindow(BRect(0, 300, 199, 499), "Other",
		B_TITLED_WINDOW, 0);
	BView* container = new BView(other->Bounds(), "container", B_FOLLOW_ALL, 0);
	other->AddChild(container);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(fShelfPath.c_str(), &ref), B_OK);
	BShelf* second = new BShelf(&ref, container);
	team_id holder = -1;
	EXPECT_EQ(BPrivate::ShelfPrivate::FileStatus(second, &holder), B_BUSY);
	EXPECT_EQ(holder, getpid());
	EXPECT_EQ(second->CountReplicants(), 0);
	EXPECT_EQ(second->Save(), B_NO_INIT);
	delete second;
	other->Quit();
	EXPECT_EQ(Saved(), Texts{"kept"});

	Add("more");
	EXPECT_TRUE(WaitForSaved({"kept", "more"}));
}

// The shelf's file on a tmpfs of 64 KiB that the test fills, mounted in a
// mount namespace of the test's own (it goes with the process).
class FullDiskShelfTest : public ShelfFileTest {
protected:
	std::string fFiller;

	void SetUp() override
	{
		ShelfFileTest::SetUp();
		if (!MountSmallDisk())
			GTEST_SKIP() << "no tmpfs of our own can be mounted here";
		fShelfPath = fFolder / "disk/shelf";
		fFiller = fFolder / "disk/filler";
	}

	// Unmounted once the shelf is gone, so that the test's folder can be
	// removed with it.
	void TearDown() override
	{
		ShelfFileTest::TearDown();
		umount2((fFolder / "disk").c_str(), MNT_DETACH);
	}

	bool MountSmallDisk() { return mount_small_disk(fFolder / "disk"); }

	void FillDisk() { ASSERT_TRUE(fill_disk(fFiller)); }

	void FreeDisk() { unlink(fFiller.c_str()); }
};

TEST_F(FullDiskShelfTest, FailedSaveKeepsTheReplicantAndTheOldFileAndTellsOnce)
{
	ASSERT_NO_FATAL_FAILURE(MakeShelf());
	Add("one");
	ASSERT_TRUE(WaitForSaved({"one"}));

	// Full: the replicants stay in the shelf, the file keeps what it had,
	// and one alert says why and where, however many saves fail.
	ASSERT_NO_FATAL_FAILURE(FillDisk());
	Add("two");
	BWindow* alert = BTesting::WaitForWindow("Shelf not saved");
	ASSERT_NE(alert, nullptr);
	Add("three");
	EXPECT_EQ(CountReplicants(), 3);
	EXPECT_EQ(Saved(), Texts{"one"});

	// Room again: the next change saves everything, and no second alert
	// came meanwhile.
	FreeDisk();
	Add("four");
	EXPECT_TRUE(WaitForSaved({"one", "two", "three", "four"}));
	EXPECT_EQ(BTesting::CountWindows("Shelf not saved"), 1);
	ASSERT_TRUE(BTesting::TypeKey("\n"));
	ASSERT_TRUE(BTesting::WaitForNoWindow("Shelf not saved"));

	// Full again, then room at the end: the shelf's end saves.
	ASSERT_NO_FATAL_FAILURE(FillDisk());
	Add("five");
	ASSERT_NE(BTesting::WaitForWindow("Shelf not saved"), nullptr);
	EXPECT_EQ(Saved(), (Texts{"one", "two", "three", "four"}));
	FreeDisk();
	DeleteShelf();
	EXPECT_EQ(Saved(), (Texts{"one", "two", "three", "four", "five"}));
}
