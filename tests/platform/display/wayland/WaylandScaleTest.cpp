// The Wayland backend on an output of scale 2: the screen takes the
// output's scale, windows keep their size in the kits' units and their
// buffers carry twice as many pixels across and down, so that they are
// drawn sharp, and pointer points stay in units.

#include "FilledView.h"
#include "SwayEnvironment.h"

#include "display/Desktop.h"
#include "testing/Harness.h"

#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace {

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new SwayEnvironment(2));

const uint32_t kRed = 0xff0000;


class PressView : public FilledView {
public:
	PressView(BRect frame) :
		FilledView(frame, "press", B_FOLLOW_LEFT | B_FOLLOW_TOP,
			make_color(255, 0, 0))
	{
	}

	void MouseDown(BPoint where) override
	{
		fX = where.x;
		fY = where.y;
		fPressed = true;
	}

	std::atomic<bool> fPressed{false};
	std::atomic<float> fX{0};
	std::atomic<float> fY{0};
};

} // namespace


TEST(WaylandScale, WindowsAreDrawnAtTheOutputsScale)
{
	SwayServer* server = SwayEnvironment::Server();
	WaylandInput* input = SwayEnvironment::Input();
	ASSERT_NE(nullptr, server);
	BWindow* window = new BWindow(BRect(100, 100, 299, 249), "scaled",
		B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	PressView* view = new PressView(BRect(10, 10, 109, 109));
	window->AddChild(view);
	window->Show();
	EXPECT_EQ(2, BPrivate::Desktop::Get()->Scale());

	SwayServer::Toplevel toplevel;
	ASSERT_TRUE(server->WaitForToplevel("scaled", &toplevel));
	EXPECT_EQ(200, toplevel.width);
	EXPECT_EQ(150, toplevel.height);

	// The view's edge at device pixel precision: (10, 10) in units is
	// device pixel (20, 20) of the window.
	std::vector<uint32_t> shot;
	int across = 0;
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		shot = server->Screenshot(toplevel.x + 9, toplevel.y + 9, 2, 2,
			&across);
		return shot.size() == 16 && shot[2 * 4 + 2] == kRed;
	}));
	EXPECT_EQ(4, across);
	EXPECT_NE(kRed, shot[1 * 4 + 1]);
	EXPECT_EQ(kRed, shot[3 * 4 + 3]);

	ASSERT_TRUE(input->MoveTo(toplevel.x + 50, toplevel.y + 30));
	ASSERT_TRUE(input->Command("press"));
	ASSERT_TRUE(input->Command("release"));
	ASSERT_TRUE(BTesting::WaitFor([&]() { return view->fPressed.load(); }));
	EXPECT_EQ(40, view->fX.load());
	EXPECT_EQ(20, view->fY.load());
	if (window->Lock())
		window->Quit();
}
