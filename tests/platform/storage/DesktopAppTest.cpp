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

// GIO reads the user's folders once per process: every case here runs in a
// process of its own (as ctest runs them) for its environment to count.
namespace {


class DesktopFixture : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		mimetest::use_test_environment(fFolder, "TuckNone");
	}

	TempFolder fFolder;
};

// With nothing of our own, the desktop's default application for the type
// answers, named by a signature that Launch understands.
TEST_F(DesktopFixture, PreferredAppFromTheDesktop)
{
	write_file(fFolder / "home/applications/tuckbox-test-viewer.desktop",
		"[Desktop Entry]\nType=Application\nName=Viewer\n"
		"Exec=/bin/true %f\nMimeType=application/x-tuckbox-viewed;\n");
	// The index update-desktop-database keeps, which GIO reads.
	write_file(fFolder / "home/applications/mimeinfo.cache",
		"[MIME Cache]\napplication/x-tuckbox-viewed=tuckbox-test-viewer.desktop;\n");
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
	std::string script = fFolder / "viewer.sh";
	write_file(script,
		"#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$TUCKBOX_TEST_MARKER.tmp\"\n"
		"mv \"$TUCKBOX_TEST_MARKER.tmp\" \"$TUCKBOX_TEST_MARKER\"\n");
	chmod(script.c_str(), 0755);
	write_file(fFolder / "home/applications/tuckbox-test-viewer.desktop",
		"[Desktop Entry]\nType=Application\nName=Viewer\n"
		"Exec="
			+ script + " %f\nMimeType=application/x-tuckbox-viewed;\n");
	write_file(fFolder / "home/applications/mimeinfo.cache",
		"[MIME Cache]\napplication/x-tuckbox-viewed=tuckbox-test-viewer.desktop;\n");
	std::string marker = fFolder / "marker";
	setenv("TUCKBOX_TEST_MARKER", marker.c_str(), 1);
	mkdir((fFolder / "runtime").c_str(), 0700);
	setenv("XDG_RUNTIME_DIR", (fFolder / "runtime").c_str(), 1);

	// Were a shell to see the name, it would make "pwned" here.
	ASSERT_EQ(chdir(fFolder.Path().c_str()), 0);
	std::string document = fFolder / "it's $(touch pwned); a view";
	write_file(document, "look");
	BNode node(document.c_str());
	ASSERT_EQ(BNodeInfo(&node).SetType("application/x-tuckbox-viewed"), B_OK);
	entry_ref ref;
	ASSERT_EQ(get_ref_for_path(document.c_str(), &ref), B_OK);
	ASSERT_EQ(be_roster->Launch(&ref), B_OK);

	wait_for([&] { return access(marker.c_str(), R_OK) == 0; });
	EXPECT_EQ(read_file(marker), document + "\n");
	EXPECT_NE(access((fFolder / "pwned").c_str(), F_OK), 0);
}

// The user's defaults in mimeapps.list are read at once, with no restart:
// a changed default answers the next lookup, an application that is not
// installed is passed over, and a type's parents' defaults count.
TEST_F(DesktopFixture, ChangedDefaultsAreSeenAtOnce)
{
	for (const char* name : {"tuckbox-a", "tuckbox-b"}) {
		write_file(fFolder
				/ (std::string("home/applications/") + name + ".desktop"),
			std::string("[Desktop Entry]\nType=Application\nName=") + name
				+ "\nExec=/bin/true %f\nMimeType=text/x-tuckbox-doc;\n");
	}
	auto preferred = [](const char* type) {
		char signature[B_MIME_TYPE_LENGTH] = "";
		BMimeType(type).GetPreferredApp(signature);
		return std::string(signature);
	};
	auto choose = [&](const std::string& defaults) {
		std::string path = fFolder / "config/mimeapps.list";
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
