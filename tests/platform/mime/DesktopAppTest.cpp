#include <MimeType.h>

#include "MimeTestSupport.h"

#include <gtest/gtest.h>

// GIO reads the user's folders once per process: every case here runs in a
// process of its own (as ctest runs them) for its environment to count.
namespace {

using mimetest::TempFolder;

class DesktopFixture : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		mimetest::UseTestEnvironment(fFolder, "TuckNone");
	}

	TempFolder fFolder;
};

// With nothing of our own, the desktop's default application for the type
// answers, named by a signature that Launch understands.
TEST_F(DesktopFixture, PreferredAppFromTheDesktop)
{
	mimetest::WriteFile(fFolder / "home/applications/tuckbox-test-viewer.desktop",
		"[Desktop Entry]\nType=Application\nName=Viewer\n"
		"Exec=/bin/true %f\nMimeType=application/x-tuckbox-viewed;\n");
	// The index update-desktop-database keeps, which GIO reads.
	mimetest::WriteFile(fFolder / "home/applications/mimeinfo.cache",
		"[MIME Cache]\napplication/x-tuckbox-viewed=tuckbox-test-viewer.desktop;\n");
	BMimeType type("application/x-tuckbox-viewed");
	char signature[B_MIME_TYPE_LENGTH];
	ASSERT_EQ(type.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.desktop-tuckbox-test-viewer");

	ASSERT_EQ(type.SetPreferredApp("application/x-vnd.test-own"), B_OK);
	ASSERT_EQ(type.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-own");
}

} // namespace
