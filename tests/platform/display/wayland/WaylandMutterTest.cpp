// The Wayland backend on a headless mutter, which draws no title bars
// (no xdg-decoration): a window with a border draws its own above its
// contents, and mutter places and sizes the two together; a borderless one
// has none.

#include "MutterServer.h"

#include "display/Desktop.h"
#include "testing/Harness.h"

#include <Window.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

const int kTitleBarHeight = 24;


// One mutter for the process: the screen is made once, on the first window.
class MutterEnvironment : public ::testing::Environment {
public:
	void SetUp() override
	{
		std::string error;
		if (!fServer.Start(&error))
			GTEST_SKIP() << "no mutter here: " << error;
		sServer = &fServer;
	}

	void TearDown() override
	{
		sServer = NULL;
		fServer.Stop();
	}

	static MutterServer* Server() { return sServer; }

private:
	MutterServer fServer;
	static inline MutterServer* sServer = NULL;
};

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new MutterEnvironment);


} // namespace


TEST(WaylandMutter, WindowsDrawTheirOwnTitleBarWhereMutterDrawsNone)
{
	MutterServer* server = MutterEnvironment::Server();
	ASSERT_NE(nullptr, server);
	struct Case {
		window_look look;
		int width;
		int height;
		int shownHeight;
	};
	// Sizes of their own, to tell the windows apart in the log.
	const Case kCases[] = {
		{B_TITLED_WINDOW_LOOK, 200, 150, 150 + kTitleBarHeight},
		{B_NO_BORDER_WINDOW_LOOK, 210, 140, 140},
	};
	for (size_t i = 0; i < std::size(kCases); i++) {
		const Case& c = kCases[i];
		SCOPED_TRACE(c.width);
		BWindow* window = new BWindow(BRect(100, 100, 100 + c.width - 1,
										  100 + c.height - 1),
			"mutter", c.look, B_NORMAL_WINDOW_FEEL, B_NOT_RESIZABLE);
		window->Show();
		std::string name = "W" + std::to_string(i);
		std::string size;
		EXPECT_TRUE(BTesting::WaitFor([&]() {
			size = server->ShownSize(name);
			return !size.empty();
		}));
		EXPECT_EQ("+" + std::to_string(c.width) + ","
				+ std::to_string(c.shownHeight),
			size);
		EXPECT_STREQ("wayland", BPrivate::Desktop::Get()->Backend()->Name());
		if (window->Lock())
			window->Quit();
	}
	// Nothing of mutter's own around them.
	EXPECT_EQ(std::string::npos, server->Log().find("decorated = 1"));
}
