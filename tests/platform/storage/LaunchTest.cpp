#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OS.h>
#include <Roster.h>

#include "MimeTestSupport.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>

namespace {


const char* const kOpenerSignature = "application/x-vnd.tuckbox-test-opener";

// The state letter of a process ('Z' for a zombie), 0 when it is gone.
char
process_state(pid_t pid)
{
	std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
	size_t close = stat.rfind(')');
	if (close == std::string::npos || close + 2 >= stat.size())
		return 0;
	return stat[close + 2];
}

entry_ref
ref_for(const std::string& path)
{
	entry_ref ref;
	EXPECT_EQ(get_ref_for_path(path.c_str(), &ref), B_OK) << path;
	return ref;
}

class LaunchTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		mkdir((fFolder / "runtime").c_str(), 0700);
		setenv("XDG_RUNTIME_DIR", (fFolder / "runtime").c_str(), 1);
		// No desktop applications at all: nothing may be opened by chance.
		mimetest::use_test_environment(fFolder, "TuckNone");
		setenv("XDG_DATA_DIRS", (fFolder / "share").c_str(), 1);
		setenv("TUCKBOX_TEST_MARKER", (fFolder / "marker").c_str(), 1);
	}

	TempFolder fFolder;
};

std::string
binary_path(const char* name)
{
	const char* bin = getenv("TUCKBOX_BIN_DIR");
	return std::string(bin != NULL ? bin : ".") + "/" + name;
}

// The recorder notes its arguments, where its output goes and its session.
TEST_F(LaunchTest, ExecutableIsStartedDetachedAndReaped)
{
	entry_ref ref = ref_for(binary_path("tuckbox_test_recorder"));
	const char* args[] = {"one word", "$HOME;true"};
	team_id team = -1;
	ASSERT_EQ(be_roster->Launch(&ref, 2, args, &team), B_OK);
	ASSERT_GT(team, 0);

	std::string marker = fFolder / "marker";
	ASSERT_TRUE(wait_for(
		[&] { return read_file(marker).find('\n') != std::string::npos; }));
	std::string line = read_file(marker);
	std::string expected = std::string("one word|$HOME;true|/dev/null|")
		+ std::to_string(team) + "|" + std::to_string(team) + "\n";
	EXPECT_EQ(line, expected) << "arguments passed as they are, output to "
								 "/dev/null, a session of its own";

	EXPECT_TRUE(wait_for([&] { return process_state(team) == 0; }))
		<< "the child is left as a zombie (state " << process_state(team)
		<< ")";
}

TEST_F(LaunchTest, FailuresAreStatuses)
{
	entry_ref missing = ref_for(fFolder / "missing");
	EXPECT_EQ(be_roster->Launch(&missing), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch((const entry_ref*)NULL), B_BAD_VALUE);

	// A document whose preferred application is nowhere to be found, and
	// one whose type has none at all.
	std::string document = fFolder / "letter.tuckboxdoc";
	write_file(document, "dear reader");
	BNode node(document.c_str());
	ASSERT_EQ(BNodeInfo(&node).SetType("application/x-tuckbox-letter"), B_OK);
	ASSERT_EQ(BMimeType("application/x-tuckbox-letter")
				  .SetPreferredApp("application/x-vnd.tuckbox-not-installed"),
		B_OK);
	entry_ref ref = ref_for(document);
	EXPECT_EQ(be_roster->Launch(&ref), B_LAUNCH_FAILED_APP_NOT_FOUND);

	// Not programs, though executable: documents like any other, and with
	// no application for them nothing runs. The script would leave the
	// marker.
	std::string fake = fFolder / "fake-program";
	write_file(fake, "no magic here");
	std::string script = fFolder / "script";
	write_file(script, "#!/bin/sh\ntouch \"$TUCKBOX_TEST_MARKER\"\n");
	for (const std::string& path : {fake, script}) {
		chmod(path.c_str(), 0755);
		entry_ref documentRef = ref_for(path);
		EXPECT_EQ(be_roster->Launch(&documentRef),
			B_LAUNCH_FAILED_NO_PREFERRED_APP)
			<< path;
		entry_ref app;
		EXPECT_NE(be_roster->FindApp(&documentRef, &app), B_OK) << path;
	}
	EXPECT_EQ(access((fFolder / "marker").c_str(), F_OK), -1);

	EXPECT_EQ(be_roster->Launch("application/x-vnd.tuckbox-not-installed"),
		B_LAUNCH_FAILED_APP_NOT_FOUND);
	EXPECT_EQ(be_roster->Launch("not a type"), B_BAD_VALUE);
}

// A document goes to the application the platform's record prefers for its
// type, here a running application of the platform.
TEST_F(LaunchTest, DocumentGoesToThePreferredApplication)
{
	const char* bin = getenv("TUCKBOX_BIN_DIR");
	ASSERT_NE(bin, nullptr);
	std::string opener = std::string(bin) + "/tuckbox_test_opener";
	entry_ref openerRef = ref_for(opener);
	std::string marker = fFolder / "marker";

	team_id first = -1;
	ASSERT_EQ(be_roster->Launch(&openerRef, (const BMessage*)NULL, &first),
		B_OK);
	ASSERT_TRUE(wait_for(
		[&] { return read_file(marker).find("ready") != std::string::npos; }));
	ASSERT_TRUE(be_roster->IsRunning(kOpenerSignature));

	std::string document = fFolder / "notes.tuckboxnote";
	write_file(document, "remember");
	BNode node(document.c_str());
	ASSERT_EQ(BNodeInfo(&node).SetType("text/x-tuckbox-note"), B_OK);
	ASSERT_EQ(BMimeType("text/x-tuckbox-note")
				  .SetPreferredApp(kOpenerSignature),
		B_OK);
	entry_ref ref = ref_for(document);
	EXPECT_EQ(be_roster->Launch(&ref), B_OK);

	// The opener is single-launch and runs: it is handed the ref itself,
	// and no second instance starts.
	ASSERT_TRUE(wait_for([&] {
		return read_file(marker).find("refs " + document + "\n")
			!= std::string::npos;
	})) << read_file(marker);
	EXPECT_EQ(read_file(marker), "ready \nrefs " + document + "\n");

	// Launching the running application itself only hands it the message.
	BMessage refs(B_REFS_RECEIVED);
	refs.AddRef("refs", &ref);
	team_id team = -1;
	EXPECT_EQ(be_roster->Launch(&openerRef, &refs, &team), B_ALREADY_RUNNING);
	EXPECT_EQ(team, first);
	ASSERT_TRUE(wait_for([&] {
		return read_file(marker)
			== "ready \nrefs " + document + "\nrefs " + document + "\n";
	})) << read_file(marker);

	// So does launching it by its signature.
	team = -1;
	EXPECT_EQ(be_roster->Launch(kOpenerSignature, &refs, &team),
		B_ALREADY_RUNNING);
	EXPECT_EQ(team, first);
	ASSERT_TRUE(wait_for([&] {
		return read_file(marker)
			== "ready \nrefs " + document + "\nrefs " + document + "\nrefs "
			+ document + "\n";
	})) << read_file(marker);

	BMessenger(kOpenerSignature, first).SendMessage(B_QUIT_REQUESTED);
	EXPECT_TRUE(wait_for([&] { return process_state(first) == 0; }));
}

} // namespace
