// The shelf host program keeps a replicant of another program and
// re-creates it, from its file, every time it starts.

#include "TestReplicant.h"

#include <Application.h>
#include <Dragger.h>
#include <Messenger.h>

#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char* kHostSignature = "application/x-vnd.tuckbox-shelfhost";
const char* kTestSignature = "application/x-vnd.tuckbox-shelfhosttest";

class ShelfHostTest : public ::testing::Test {
protected:
	std::string fFolder;
	std::string fShelfPath;
	pid_t fHost = -1;

	void SetUp() override
	{
		char pattern[] = "/tmp/shelfhost_test_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fFolder = pattern;
		fShelfPath = fFolder + "/config/shelf";
		// Both programs meet in folders of this test's own.
		for (const char* name : {"XDG_RUNTIME_DIR", "XDG_DATA_HOME",
				"XDG_CONFIG_HOME"}) {
			std::string folder = fFolder + "/" + name;
			mkdir(folder.c_str(), 0700);
			setenv(name, folder.c_str(), 1);
		}
		setenv("TUCKBOX_DISPLAY", "headless", 1);
	}

	void TearDown() override
	{
		if (fHost > 0) {
			kill(fHost, SIGKILL);
			waitpid(fHost, NULL, 0);
		}
		std::string command = "rm -rf '" + fFolder + "'";
		system(command.c_str());
	}

	void StartHost()
	{
		const char* bin = getenv("TUCKBOX_BIN_DIR");
		ASSERT_NE(bin, nullptr);
		std::string program = std::string(bin) + "/shelfhost";
		fHost = fork();
		ASSERT_GE(fHost, 0);
		if (fHost == 0) {
			execl(program.c_str(), "shelfhost", fShelfPath.c_str(), (char*)NULL);
			_exit(127);
		}
		ASSERT_TRUE(BTesting::WaitFor([]() {
			return BMessenger(kHostSignature).IsValid(); }));
	}

	// Asks the host to quit and waits for it: true when it ended with 0.
	bool StopHost()
	{
		BMessenger(kHostSignature).SendMessage(B_QUIT_REQUESTED);
		return WaitForHost();
	}

	// Waits for the host to end: true when it ended with 0.
	bool WaitForHost()
	{
		int status = 0;
		for (int i = 0; i < 1000; i++) {
			if (waitpid(fHost, &status, WNOHANG) == fHost) {
				fHost = -1;
				return WIFEXITED(status) && WEXITSTATUS(status) == 0;
			}
			usleep(10000);
		}
		return false;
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
		for (int32 i = 0; shelf.FindMessage("replicant", i, &replicant) == B_OK; i++)
			replicants.push_back(replicant);
		return replicants;
	}
};

std::vector<std::string> child_classes(const BMessage& archive)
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
	TestReplicant replicant(BRect(20, 30, 69, 49), "travelled");
	BMessage archive(B_ARCHIVED_OBJECT);
	ASSERT_EQ(replicant.Archive(&archive, true), B_OK);
	archive.AddString("add_on", kTestSignature);
	ASSERT_EQ(BMessenger(kHostSignature).SendMessage(&archive), B_OK);

	// The host re-created it and gave it a dragger: its fresh archive in
	// the file shows both.
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		std::vector<BMessage> saved = SavedReplicants();
		return saved.size() == 1 && child_classes(saved[0]).size() == 1; }));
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
	TestReplicant replicant(BRect(20, 30, 69, 49), "kept");
	BMessage archive(B_ARCHIVED_OBJECT);
	ASSERT_EQ(replicant.Archive(&archive, true), B_OK);
	archive.AddString("add_on", kTestSignature);
	ASSERT_EQ(BMessenger(kHostSignature).SendMessage(&archive), B_OK);
	ASSERT_TRUE(BTesting::WaitFor([&]() { return SavedReplicants().size() == 1; }));

	// Only the save at quitting can bring the file back.
	ASSERT_EQ(unlink(fShelfPath.c_str()), 0);
	ASSERT_EQ(kill(fHost, SIGTERM), 0);
	ASSERT_TRUE(WaitForHost());
	std::vector<BMessage> saved = SavedReplicants();
	ASSERT_EQ(saved.size(), 1u);
	EXPECT_STREQ(saved[0].GetString("text", ""), "kept");
}
