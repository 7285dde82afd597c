#include <Entry.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <OS.h>
#include <Roster.h>

#include "MimeTestSupport.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// GIO reads the user's folders once per process, at its first look, and
// follows changes in them only later: one desktop for every case, with
// every case's applications written before GIO first looks. Each case has
// a type and an application of its own; its documents are in its own
// folder.
class DesktopFixture : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		sDesktop = new TempFolder;
		const TempFolder& desktop = *sDesktop;
		mimetest::use_test_environment(desktop, "TuckNone");
		write_file(desktop / "home/applications/tuckbox-test-viewer.desktop",
			"[Desktop Entry]\nType=Application\nName=Viewer\n"
			"Exec=/bin/true %f\nMimeType=application/x-tuckbox-viewed;\n");
		std::string opener = desktop / "opener.sh";
		write_file(opener,
			"#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TUCKBOX_TEST_MARKER.tmp\"\n"
			"mv \"$TUCKBOX_TEST_MARKER.tmp\" \"$TUCKBOX_TEST_MARKER\"\n");
		chmod(opener.c_str(), 0755);
		write_file(desktop / "home/applications/tuckbox-test-opener.desktop",
			"[Desktop Entry]\nType=Application\nName=Opener\n"
			"Exec="
				+ opener + " %f\nMimeType=application/x-tuckbox-opened;\n");
		for (const char* name : {"tuckbox-a", "tuckbox-b"}) {
			write_file(desktop
					/ (std::string("home/applications/") + name + ".desktop"),
				std::string("[Desktop Entry]\nType=Application\nName=") + name
					+ "\nExec=/bin/true %f\nMimeType=text/x-tuckbox-doc;\n");
		}
		// The index update-desktop-database keeps, which GIO reads.
		write_file(desktop / "home/applications/mimeinfo.cache",
			"[MIME Cache]\n"
			"application/x-tuckbox-viewed=tuckbox-test-viewer.desktop;\n"
			"application/x-tuckbox-opened=tuckbox-test-opener.desktop;\n");
	}

	static void TearDownTestSuite()
	{
		delete sDesktop;
		sDesktop = NULL;
	}

	void SetUp() override
	{
		ASSERT_TRUE(sDesktop->IsValid());
		ASSERT_TRUE(fFolder.IsValid());
		mimetest::use_test_environment(*sDesktop, "TuckNone");
	}

	static TempFolder* sDesktop;
	TempFolder fFolder;
};

TempFolder* DesktopFixture::sDesktop = NULL;

// With nothing of our own, the desktop's default application for the type
// answers, named by a signature that Launch understands.
TEST_F(DesktopFixture, PreferredAppFromTheDesktop)
{
	BMimeType type("application/x-tuckbox-viewed");
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.desktop-tuckbox-test-viewer");

	ASSERT_EQ(type.SetPreferredApp("application/x-vnd.test-own"), B_OK);
	ASSERT_EQ(type.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-own");
}

// A document of a type only the desktop knows an application for is handed
// to that application as a file, with no shell in between.
TEST_F(DesktopFixture, DocumentGoesToTheDesktopDefault)
{
	std::string marker = fFolder / "marker";
	setenv("TUCKBOX_TEST_MARKER", marker.c_str(), 1);
	mkdir((fFolder / "runtime").c_str(), 0700);
	setenv("XDG_RUNTIME_DIR", (fFolder / "runtime").c_str(), 1);

	// Were a shell to see the name, it would make "pwned" here.
	ASSERT_EQ(chdir(fFolder.Path().c_str()), 0);
	std::string document = fFolder / "it's $(touch pwned); a view";
	write_file(document, "look");
	BNode node(document.c_str());
	ASSERT_EQ(BNodeInfo(&node).SetType("application/x-tuckbox-opened"), B_OK);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(document.c_str(), &ref), B_OK);
	ASSERT_EQ(be_roster->Launch(&ref), B_OK);

	wait_for([&] { return access(marker.c_str(), R_OK) == 0; });
	EXPECT_EQ(read_file(marker), document + "\n");
	EXPECT_NE(access((fFolder / "pwned").c_str(), F_OK), 0);
	ASSERT_EQ(chdir("/"), 0);
}

// The user's defaults in mimeapps.list are read at once, with no restart:
// a changed default answers the next lookup, an application that is not
// installed is passed over, and a type's parents' defaults count.
TEST_F(DesktopFixture, ChangedDefaultsAreSeenAtOnce)
{
	auto preferred = [](const char* type) {
		char signature[B_MIME_TYPE_LENGTH] = "";
		BMimeType(type).GetPreferredApp(signature);
		return std::string(signature);
	};
	auto choose = [&](const std::string& defaults) {
		std::string path = *sDesktop / "config/mimeapps.list";
		write_file(path + ".new",
			"[Added Associations]\n"
			"text/x-tuckbox-doc=tuckbox-b.desktop;\n[Default Applications]\n"
				+ defaults);
		ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
	};

	choose("text/x-tuckbox-doc=tuckbox-a.desktop\n");
	EXPECT_EQ(preferred("text/x-tuckbox-doc"),
		"application/x-vnd.desktop-tuckbox-a");
	choose("text/x-tuckbox-doc=tuckbox-gone.desktop;tuckbox-b.desktop;\n");
	EXPECT_EQ(preferred("text/x-tuckbox-doc"),
		"application/x-vnd.desktop-tuckbox-b");

	// A shell script is a kind of text/plain.
	choose("text/plain=tuckbox-a.desktop\n");
	EXPECT_EQ(preferred("application/x-shellscript"),
		"application/x-vnd.desktop-tuckbox-a");
	choose("text/plain=tuckbox-b.desktop\n");
	EXPECT_EQ(preferred("application/x-shellscript"),
		"application/x-vnd.desktop-tuckbox-b");
}

} // namespace
