// The shelf host program keeps a replicant of another program and
// re-creates it, from its file, every time it starts.

#include "Files.h"
#include "ShelfHostProcess.h"
#include "SmallDisk.h"
#include "TempFolder.h"
#include "TestReplicant.h"

#include <Application.h>
#include <Dragger.h>
#include <Messenger.h>

#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <string>
#include <unistd.h>

namespace {

const char* kHostSignature = "application/x-vnd.tuckbox-shelfhost";
const char* const kTestSignature = TestReplicant::kSignature;

class ShelfHostTest : public ::testing::Test {
protected:
	TempFolder fFolder{"/tmp"};
	std::string fWorkingFolder;
	std::string fShelfPath;
	ShelfHostProcess fHost;

	void SetUp() override
	{
		ASSERT_TRUE(fFolder.IsValid());
		fShelfPath = fFolder / "config/shelf";
		fWorkingFolder = fFolder / "work";
		mkdir(fWorkingFolder.c_str(), 0700);
		// Both programs meet in folders of this test's own.
		for (const char* name :
			{"XDG_RUNTIME_DIR", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
			std::string folder = fFolder.Path() + "/" + name;
			mkdir(folder.c_str(), 0700);
			setenv(name, folder.c_str(), 1);
		}
		setenv("TUCKBOX_DISPLAY", "headless", 1);
	}

	void StartHost()
	{
		ASSERT_TRUE(fHost.Start({fShelfPath}, fWorkingFolder));
		ASSERT_TRUE(BTesting::WaitFor(
			[]() { return BMessenger(kHostSignature).IsValid(); }));
	}

	// Asks the host to quit and waits for it: true when it ended with 0.
	bool StopHost()
	{
		BMessenger(kHostSignature).SendMessage(B_QUIT_REQUESTED);
		return fHost.Wait() == 0;
	}

	void SendReplicant(const char* text)
	{
		TestReplicant replicant(BRect(20, 30, 69, 49), text);
		BMessage archive(B_ARCHIVED_OBJECT);
		ASSERT_EQ(replicant.Archive(&archive, true), B_OK);
		ASSERT_EQ(BMessenger(kHostSignature).SendMessage(&archive), B_OK);
	}

	// The replicants in the shelf file.
	std::vector<BMessage> SavedReplicants()
	{
		std::ifstream file(fShelfPath, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(file)),
			std::istreambuf_iterator<char>());
		BMessage shelf;
		std::vector<BMessage> replicants;
		if (shelf.Unflatten(bytes.data(), (ssize_t)bytes.size()) != B_OK)
			return replicants;
		BMessage replicant;
		for (int32 i = 0; shelf.FindMessage("replicant", i, &replicant) == B_OK;
			 i++)
			replicants.push_back(replicant);
		return replicants;
	}
};

std::vector<std::string>
child_classes(const BMessage& archive)
{
	std::vector<std::string> classes;
	BMessage child;
	for (int32 i = 0; archive.FindMessage("_views", i, &child) == B_OK; i++)
		classes.push_back(child.GetString("class", ""));
	return classes;
}

} // namespace

TEST_F(ShelfHostTest, KeepsAReplicantOfAnotherProgramAcrossRestarts)
{
	// This program records its images (the replicant's among them) under
	// its signature, as an application does.
	BTesting::AppRunner app([]() { return new BApplication(kTestSignature); });
	ASSERT_NE(app.Application(), nullptr);

	StartHost();
	SendReplicant("travelled");

	// The host re-created it and gave it a dragger: its fresh archive in
	// the file shows both.
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		std::vector<BMessage> saved = SavedReplicants();
		return saved.size() == 1 && child_classes(saved[0]).size() == 1;
	}));
	ASSERT_TRUE(StopHost());
	std::vector<BMessage> saved = SavedReplicants();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_STREQ(saved[0].GetString("class", ""), "TestReplicant");
	EXPECT_STREQ(saved[0].GetString("text", ""), "travelled");
	EXPECT_STREQ(saved[0].GetString("add_on", ""), kTestSignature);
	EXPECT_EQ(child_classes(saved[0]), (std::vector<std::string>{"BDragger"}));
	EXPECT_EQ(saved[0].GetInt32("generation", -1), 1);

	// Started again, it re-creates the replicant from the file, with the
	// one dragger it had.
	StartHost();
	ASSERT_TRUE(StopHost());
	saved = SavedReplicants();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_STREQ(saved[0].GetString("text", ""), "travelled");
	EXPECT_EQ(saved[0].GetInt32("generation", -1), 2);
	EXPECT_EQ(child_classes(saved[0]), (std::vector<std::string>{"BDragger"}));
	BRect frame;
	ASSERT_EQ(saved[0].FindRect("_frame", &frame), B_OK);
	EXPECT_EQ(frame, BRect(20, 30, 69, 49));
}

// A session ending sends SIGTERM: the host quits as on a quit request, with
// status 0, and saves its shelf on the way out.
TEST_F(ShelfHostTest, TerminateSignalSavesTheShelfAndEndsWithStatusZero)
{
	BTesting::AppRunner app([]() { return new BApplication(kTestSignature); });
	ASSERT_NE(app.Application(), nullptr);
	StartHost();
	SendReplicant("kept");
	ASSERT_TRUE(
		BTesting::WaitFor([&]() { return SavedReplicants().size() == 1; }));

	// Only the save at quitting can bring the file back.
	ASSERT_EQ(unlink(fShelfPath.c_str()), 0);
	fHost.Kill(SIGTERM);
	ASSERT_EQ(fHost.Wait(), 0);
	std::vector<BMessage> saved = SavedReplicants();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_STREQ(saved[0].GetString("text", ""), "kept");
}

TEST_F(ShelfHostTest, SecondHostOnTheSameFileLeavesItToTheFirst)
{
	BTesting::AppRunner app([]() { return new BApplication(kTestSignature); });
	ASSERT_NE(app.Application(), nullptr);
	StartHost();
	SendReplicant("first");
	ASSERT_TRUE(
		BTesting::WaitFor([&]() { return SavedReplicants().size() == 1; }));

	// The second one hands over to the first and ends at once: it never
	// writes the file, whatever happens in the first one afterwards.
	ShelfHostProcess second;
	ASSERT_TRUE(second.Start({"--shelf", fShelfPath}, fWorkingFolder));
	EXPECT_EQ(second.Wait(), 0);
	EXPECT_NE(second.Errors().find("open already"), std::string::npos)
		<< second.Errors();

	SendReplicant("second");
	ASSERT_TRUE(
		BTesting::WaitFor([&]() { return SavedReplicants().size() == 2; }));
	ASSERT_TRUE(StopHost());
	std::vector<BMessage> saved = SavedReplicants();
	ASSERT_EQ(saved.size(), 2u);
	EXPECT_STREQ(saved[0].GetString("text", ""), "first");
	EXPECT_STREQ(saved[1].GetString("text", ""), "second");

	// Once the first has gone, the file is free for the next one.
	StartHost();
	ASSERT_TRUE(StopHost());
	EXPECT_EQ(SavedReplicants().size(), 2u);
}

TEST_F(ShelfHostTest, CommandLineOptionsAreNeverFileNames)
{
	struct Case {
		std::vector<std::string> arguments;
		int status;
		const char* output; // expected in the standard output
		const char* errors; // expected in the standard error
	};
	const Case cases[] = {
		{{"--help"}, 0, "Usage: shelfhost", ""},
		{{"-h"}, 0, "Usage: shelfhost", ""},
		{{"--version"}, 0, "shelfhost 0.", ""},
		{{"--bogus"}, 2, "", "unknown option '--bogus'"},
		{{"-x", "file"}, 2, "", "unknown option '-x'"},
		{{"--shelf"}, 2, "", "--shelf needs a file"},
		{{"--shelf", ""}, 2, "", "empty"},
		{{"one", "two"}, 2, "", "only one shelf file"},
		{{"--shelf", "one", "two"}, 2, "", "only one shelf file"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.arguments[0]);
		ShelfHostProcess host;
		ASSERT_TRUE(host.Start(test.arguments, fWorkingFolder));
		EXPECT_EQ(host.Wait(), test.status);
		std::string output = host.Output();
		std::string errors = host.Errors();
		EXPECT_NE(output.find(test.output), std::string::npos) << output;
		EXPECT_NE(errors.find(test.errors), std::string::npos) << errors;
		if (test.status == 2)
			EXPECT_NE(errors.find("Usage: shelfhost"), std::string::npos);
		else
			EXPECT_EQ(errors, "");
	}
	// Nothing was made: no file in the working folder, no shelf.
	std::vector<std::string> made;
	for (const auto& entry :
		std::filesystem::directory_iterator(fWorkingFolder))
		made.push_back(entry.path().filename());
	EXPECT_EQ(made, std::vector<std::string>());
	EXPECT_FALSE(std::filesystem::exists(fFolder / "XDG_CONFIG_HOME/tuckbox"));
}

TEST_F(ShelfHostTest,
	KilledWhileSavingLeavesTheOldFileOrTheNewOneAndNothingElse)
{
	BTesting::AppRunner app([]() { return new BApplication(kTestSignature); });
	ASSERT_NE(app.Application(), nullptr);
	// Big replicants (near the bound of one), so that a kill is likely to
	// land in a save.
	std::string big(200 * 1024, 'x');
	size_t saved = 0;
	for (int round = 0; round < 4; round++) {
		SCOPED_TRACE(round);
		StartHost();
		// What the last run left is read back whole: never a damaged file.
		EXPECT_GE(SavedReplicants().size(), saved);
		saved = SavedReplicants().size();
		for (int i = 0; i < 20; i++) {
			TestReplicant replicant(BRect(20, 30, 69, 49), big.c_str());
			BMessage archive(B_ARCHIVED_OBJECT);
			ASSERT_EQ(replicant.Archive(&archive, true), B_OK);
			ASSERT_EQ(BMessenger(kHostSignature).SendMessage(&archive), B_OK);
		}
		fHost.Kill(SIGKILL);
		fHost.Wait();
		EXPECT_FALSE(std::filesystem::exists(fShelfPath + ".damaged"));
	}
	StartHost();
	ASSERT_TRUE(StopHost());
	EXPECT_GE(SavedReplicants().size(), saved);
	std::vector<std::string> names;
	for (const auto& entry : std::filesystem::directory_iterator(
			 fShelfPath.substr(0, fShelfPath.rfind('/'))))
		names.push_back(entry.path().filename());
	std::sort(names.begin(), names.end());
	EXPECT_EQ(names,
		(std::vector<std::string>{"shelf", "shelf.frame", "shelf.lock"}));
}

// What stands at the shelf file's place is no shelf file the host can read:
// it starts all the same (no hang, no unbounded read), says why, keeps what
// stood there under another name and keeps its shelf in a new file.
TEST_F(ShelfHostTest, UnreadableShelfFileIsKeptAsideWithTheReason)
{
	struct Case {
		const char* what;
		std::function<void(const std::string&)> make;
		const char* reason;
		std::filesystem::file_type kept;
	};
	const Case cases[] = {
		{"a named pipe",
			[](const std::string& path) { mkfifo(path.c_str(), 0600); },
			"is a named pipe", std::filesystem::file_type::fifo},
		{"a link to an endless device",
			[](const std::string& path) {
				std::filesystem::create_symlink("/dev/zero", path);
			},
			"is a device", std::filesystem::file_type::symlink},
		{"a folder",
			[](const std::string& path) {
				mkdir(path.c_str(), 0700);
				std::ofstream(path + "/inside") << "the user's";
			},
			"is a folder", std::filesystem::file_type::directory},
		{"a file too big for a shelf",
			[](const std::string& path) {
				// Sparse: big without using the disk.
				std::ofstream(path) << "the user's";
				std::filesystem::resize_file(path, 65 * 1024 * 1024);
			},
			"is larger than 64 MB", std::filesystem::file_type::regular},
	};
	// Each is kept under a name of its own, never over the one before.
	std::filesystem::create_directories(fFolder / "config");
	std::vector<std::string> kept;
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		std::string aside = fShelfPath + ".damaged";
		if (!kept.empty())
			aside += "-" + std::to_string(kept.size() + 1);
		test.make(fShelfPath);

		fHost.SetMemoryLimit(1024 * 1024 * 1024);
		ASSERT_NO_FATAL_FAILURE(StartHost());
		EXPECT_TRUE(BTesting::WaitFor([&]() {
			return fHost.Errors().find(test.reason) != std::string::npos;
		})) << fHost.Errors();
		EXPECT_NE(fHost.Errors().find("kept as " + aside + ","),
			std::string::npos)
			<< fHost.Errors();
		ASSERT_TRUE(StopHost());

		kept.push_back(aside);
		for (size_t i = 0; i < kept.size(); i++) {
			EXPECT_EQ(std::filesystem::symlink_status(kept[i]).type(),
				cases[i].kept)
				<< kept[i];
		}
		EXPECT_TRUE(std::filesystem::is_regular_file(
			std::filesystem::symlink_status(fShelfPath)));
		std::filesystem::remove(fShelfPath);
	}
	EXPECT_EQ(read_file(kept[2] + "/inside"), "the user's");
	std::ifstream big(kept[3]);
	std::string start(10, '\0');
	big.read(start.data(), start.size());
	EXPECT_EQ(start, "the user's");
}

// The disk is full when the host starts: it cannot take the file, and says
// so with the system's reason.
TEST_F(ShelfHostTest, FullDiskAtTheStartIsToldWithTheReason)
{
	std::string disk = fFolder / "disk";
	if (!mount_small_disk(disk))
		GTEST_SKIP() << "no tmpfs of our own can be mounted here";
	ASSERT_TRUE(fill_disk(disk + "/filler"));
	ShelfHostProcess host;
	ASSERT_TRUE(host.Start({disk + "/shelf"}, fWorkingFolder));
	EXPECT_EQ(host.Wait(), 1);
	EXPECT_NE(host.Errors().find("cannot use " + disk + "/shelf"),
		std::string::npos)
		<< host.Errors();
	EXPECT_NE(host.Errors().find("No space left on device"), std::string::npos)
		<< host.Errors();
	umount2(disk.c_str(), MNT_DETACH);
}

// The other files read at the start, the window's frame and the draggers'
// setting, as named pipes: the host starts all the same, with its defaults.
TEST_F(ShelfHostTest, StartFilesThatArePipesLeaveTheDefaults)
{
	std::string settings = fFolder / "XDG_CONFIG_HOME/tuckbox";
	std::filesystem::create_directories(settings);
	std::filesystem::create_directories(fFolder / "config");
	ASSERT_EQ(mkfifo((fShelfPath + ".frame").c_str(), 0600), 0);
	ASSERT_EQ(mkfifo((settings + "/draggers").c_str(), 0600), 0);
	ASSERT_NO_FATAL_FAILURE(StartHost());
	BTesting::AppRunner app([]() { return new BApplication(kTestSignature); });
	ASSERT_NE(app.Application(), nullptr);
	// A replicant drawn with its dragger reads the setting.
	SendReplicant("drawn");
	ASSERT_TRUE(
		BTesting::WaitFor([&]() { return SavedReplicants().size() == 1; }));
	EXPECT_TRUE(StopHost());
}

// Archives from another program that no real replicant comes near are
// neither kept nor saved; a real one sent after them is.
TEST_F(ShelfHostTest, OddArchivesFromAnotherProgramAreNotKept)
{
	BTesting::AppRunner app([]() { return new BApplication(kTestSignature); });
	ASSERT_NE(app.Application(), nullptr);
	StartHost();
	for (OddArchive& odd : odd_replicant_archives()) {
		SCOPED_TRACE(odd.what);
		ASSERT_EQ(BMessenger(kHostSignature).SendMessage(&odd.archive), B_OK);
	}
	SendReplicant("real");
	ASSERT_TRUE(
		BTesting::WaitFor([&]() { return SavedReplicants().size() == 1; }));
	ASSERT_TRUE(StopHost());
	std::vector<BMessage> saved = SavedReplicants();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_STREQ(saved[0].GetString("text", ""), "real");
}
