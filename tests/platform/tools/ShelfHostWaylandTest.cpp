// The shelf host as the desktop of a headless sway: a layer surface below
// every window, over the whole output, with its menu as a pop-up of it.

#include "ShelfHostProcess.h"
#include "TestEnvironment.h"

#include "SwayServer.h"
#include "WaitFor.h"
#include "WaylandDragSource.h"
#include "WaylandInput.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const uint32_t kDesktopBlue = 0x336698;

class ShelfHostWaylandTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		if (!fServer.Start(&error))
			GTEST_SKIP() << "no sway here: " << error;
		ASSERT_TRUE(fInput.Launch());
		char pattern[] = "/tmp/shelfhost_wayland_test_XXXXXX";
		ASSERT_NE(mkdtemp(pattern), nullptr);
		fHome = pattern;
		for (const char* name : {"runtime", "config", "data", "work"}) {
			std::filesystem::create_directories(fHome / name);
			std::filesystem::permissions(fHome / name,
				std::filesystem::perms::owner_all);
		}
		use_private_home(fHome);
	}

	void TearDown() override
	{
		fHost.Kill(SIGKILL);
		fHost.Wait();
		fInput.Kill();
		fServer.Stop();
		std::error_code ignored;
		if (!fHome.empty())
			std::filesystem::remove_all(fHome, ignored);
	}

	uint32_t Pixel(int x, int y)
	{
		std::vector<uint32_t> pixel = fServer.Screenshot(x, y, 1, 1);
		return pixel.empty() ? 1 : pixel[0];
	}

	bool WaitForPixel(int x, int y, uint32_t color)
	{
		return wait_for([&]() { return Pixel(x, y) == color; });
	}

	SwayServer fServer;
	WaylandInput fInput;
	std::filesystem::path fHome;
	ShelfHostProcess fHost;
};

} // namespace


TEST_F(ShelfHostWaylandTest, DesktopCoversTheOutputBelowWindowsWithItsMenu)
{
	ASSERT_TRUE(
		fHost.Start({"--desktop", (fHome / "config" / "shelf").string()},
			(fHome / "work").string()));
	ASSERT_TRUE(WaitForPixel(5, 5, kDesktopBlue)) << fHost.Errors();
	EXPECT_TRUE(WaitForPixel(1018, 762, kDesktopBlue));
	// No window of sway's: a layer of the output.
	for (const SwayServer::Toplevel& toplevel : fServer.Toplevels())
		EXPECT_NE("Shelf", toplevel.title);

	// A window comes over it.
	WaylandDragSource window;
	ASSERT_NO_FATAL_FAILURE(window.Launch(fServer, {"file:///tmp"}));
	EXPECT_EQ(0x0000ffu, Pixel(70, 70));
	EXPECT_EQ(kDesktopBlue, Pixel(200, 200));

	// Its menu, by the secondary button, shows where it was opened; its
	// third item (below the handles and the mode) quits.
	ASSERT_TRUE(fInput.MoveTo(500, 400));
	ASSERT_TRUE(fInput.Command("press right"));
	ASSERT_TRUE(fInput.Command("release right"));
	ASSERT_TRUE(fInput.MoveTo(1000, 740));
	ASSERT_TRUE(wait_for([&]() { return Pixel(510, 405) != kDesktopBlue; }));
	ASSERT_TRUE(fInput.Click(510, 400 + 16 * 2 + 8));
	EXPECT_EQ(0, fHost.Wait(20000)) << fHost.Errors();
	EXPECT_EQ(std::string::npos, fHost.Errors().find("no desktop layer"));
}
