// The Wayland backend on an output of scale 2: the screen takes the
// output's scale, windows keep their size in the kits' units and their
// buffers carry twice as many pixels across and down, so that they are
// drawn sharp, and pointer points stay in units.

#include "FilledView.h"
#include "SwayEnvironment.h"

#include "display/Desktop.h"
#include "render/FrameBuffer.h"
#include "render/Painter.h"
#include "testing/Harness.h"

#include <Font.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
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

const char* const kText = "Sharp 1g";
const BPoint kBaseline(4, 18);


// Black text on white.
class TextView : public BView {
public:
	TextView(BRect frame) :
		BView(frame, "text", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect updateRect) override
	{
		SetHighColor(0, 0, 0);
		DrawString(kText, kBaseline);
	}
};


// The text as the painter draws it at scale, 0xRRGGBB row by row.
std::vector<uint32_t>
TextAt(int32 scale, int width, int height)
{
	FrameBuffer pixels(width * scale, height * scale);
	Painter painter(&pixels);
	painter.SetScale(scale);
	painter.ClipToFrameBuffer();
	painter.SetFont(be_plain_font->FaceID(), be_plain_font->Size());
	painter.SetHighColor(make_color(0, 0, 0));
	painter.DrawString(kText, -1, kBaseline);
	std::vector<uint32_t> text;
	for (int32 y = 0; y < pixels.Height(); y++) {
		for (int32 x = 0; x < pixels.Width(); x++)
			text.push_back(pixels.PixelAt(x, y) & 0xffffff);
	}
	return text;
}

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


// The output's scale changes under a shown window: the window draws again at
// the new scale, its text as sharp as the painter draws it there (not the
// old pixels scaled by the compositor), its size in units the same.
TEST(WaylandScale, WindowFollowsItsOutputsNewScale)
{
	SwayServer* server = SwayEnvironment::Server();
	ASSERT_NE(nullptr, server);
	const int kWidth = 80;
	const int kHeight = 24;
	BWindow* window = new BWindow(BRect(100, 100, 299, 249), "rescaled",
		B_TITLED_WINDOW, B_NOT_RESIZABLE | B_NOT_ZOOMABLE);
	window->AddChild(
		new TextView(BRect(10, 10, 10 + kWidth - 1, 10 + kHeight - 1)));
	window->Show();
	SwayServer::Toplevel shown;
	ASSERT_TRUE(server->WaitForToplevel("rescaled", &shown));

	// Scales that divide the output's 1024 x 768 device pixels: screenshots
	// of other ones are resampled.
	for (int scale : {1, 4, 2}) {
		SCOPED_TRACE(scale);
		ASSERT_TRUE(server->Command("output * scale " + std::to_string(scale)));
		// sway leaves a floating window where it was, which a smaller
		// output may no longer show.
		ASSERT_TRUE(server->Command("[title=\"rescaled\"] move position 0 0"));
		std::vector<uint32_t> expected = TextAt(scale, kWidth, kHeight);
		SwayServer::Toplevel toplevel;
		std::vector<uint32_t> shot;
		int across = 0;
		EXPECT_TRUE(BTesting::WaitFor([&]() {
			if (!server->WaitForToplevel("rescaled", &toplevel))
				return false;
			shot = server->Screenshot(toplevel.x + 10, toplevel.y + 10, kWidth,
				kHeight, &across);
			return across == kWidth * scale && shot == expected;
		})) << across
			<< " device pixels across";
		EXPECT_EQ(200, toplevel.width);
		EXPECT_EQ(150, toplevel.height);
	}
	if (window->Lock())
		window->Quit();
}
