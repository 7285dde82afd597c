// The programs on a headless mutter, which offers neither xdg-decoration
// nor wlr-layer-shell (GNOME): the creator window is a toplevel that draws
// its own title bar, and the shelf host's desktop is a plain window, with
// one line on standard error to say so.

#include "ChildProcess.h"
#include "Files.h"
#include "MutterServer.h"
#include "TestEnvironment.h"
#include "WaitFor.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace {

class MutterFallbackTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!fServer.Start(&error))
			GTEST_SKIP() << "no mutter here: " << error;
		char pattern[] = "/tmp/tuckbox-mutter-home-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		fHome = pattern;
		use_private_home(fHome);
	}

	void TearDown() override
	{
		fProgram.Wait(0);
		fServer.Stop();
		std::error_code ignored;
		if (!fHome.empty())
			std::filesystem::remove_all(fHome, ignored);
	}

	std::string LogTail() const
	{
		std::string log = fServer.Log();
		return log.size() > 3000 ? log.substr(log.size() - 3000) : log;
	}

	MutterServer fServer;
	std::filesystem::path fHome;
	ChildProcess fProgram;
};

} // namespace


// mutter takes the creator's 171 x 21 and the title bar's 24 above it as
// one window of 171 x 45, which it shows undecorated.
TEST_F(MutterFallbackTest, CreatorWindowIsAToplevelWithItsOwnTitleBar)
{
	ASSERT_TRUE(fProgram.Start({helper_path("tuckbox")}));
	std::string size;
	EXPECT_TRUE(wait_for([&]() {
		size = fServer.ShownSize("W0");
		return !size.empty();
	})) << LogTail();
	EXPECT_EQ("+171,45", size);
	EXPECT_EQ(std::string::npos, fServer.Log().find("decorated = 1"));
	EXPECT_TRUE(fProgram.IsRunning());
}


TEST_F(MutterFallbackTest, ShelfDesktopIsAPlainWindowAndSaysSoOnce)
{
	std::string errors = (fHome / "errors").string();
	fProgram.SetErrorFile(errors);
	ASSERT_TRUE(fProgram.Start(
		{helper_path("shelfhost"), "--desktop", (fHome / "shelf").string()}));
	const std::string kLine = "shelfhost: the compositor offers no desktop "
							  "layer (wlr-layer-shell): the desktop is shown "
							  "as a plain window\n";
	ASSERT_TRUE(wait_for([&]() {
		return read_file(errors).find(kLine) != std::string::npos;
	})) << read_file(errors);
	// A toplevel as mutter shows windows.
	EXPECT_TRUE(fServer.WaitForLog("Showing window")) << LogTail();
	EXPECT_TRUE(fProgram.IsRunning());
	std::string said = read_file(errors);
	EXPECT_EQ(said.find(kLine), said.rfind(kLine)) << said;
}
