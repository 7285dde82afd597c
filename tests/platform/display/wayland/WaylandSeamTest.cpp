// What the Wayland backend hands the screen, seen between the two: the
// process's screen runs on a backend that passes every call to the real
// Wayland backend on a headless sway and keeps what went through (each
// window's presents, the events posted back).

#include "SwayEnvironment.h"

#include "display/Desktop.h"
#include "display/DisplayBackend.h"
#include "testing/Harness.h"

#include <InterfaceDefs.h>
#include <OS.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

using BPrivate::DisplayBackend;
using BPrivate::DisplayInput;
using BPrivate::DisplayInputEvent;
using BPrivate::DisplayWindowSettings;
using BPrivate::PixelBuffer;

namespace {

::testing::Environment* const sEnvironment
	= ::testing::AddGlobalTestEnvironment(new SwayEnvironment);

// The Wayland backend with a record of what passes between it and the
// screen.
class RecordingBackend : public DisplayBackend, public DisplayInput {
public:
	RecordingBackend() :
		fBackend(BPrivate::create_display_backend("wayland"))
	{
	}

	status_t Init(DisplayInput* input) override
	{
		fScreen = input;
		return fBackend ? fBackend->Init(this) : B_ERROR;
	}

	void Stop() override { fBackend->Stop(); }
	const char* Name() const override { return "recording wayland"; }
	std::string InitError() const override { return fBackend->InitError(); }
	BRect ScreenFrame() const override { return fBackend->ScreenFrame(); }
	int32 Scale() const override { return fBackend->Scale(); }
	bool PacesFrames() const override { return fBackend->PacesFrames(); }

	void WindowCreated(int32 id, const DisplayWindowSettings& settings) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fIds[settings.title] = id;
		}
		fBackend->WindowCreated(id, settings);
	}

	void WindowDestroyed(int32 id) override { fBackend->WindowDestroyed(id); }
	void WindowMoved(int32 id, BPoint leftTop) override
	{
		fBackend->WindowMoved(id, leftTop);
	}
	void WindowResized(int32 id, float width, float height) override
	{
		fBackend->WindowResized(id, width, height);
	}
	void WindowRetitled(int32 id, const char* title) override
	{
		fBackend->WindowRetitled(id, title);
	}
	void WindowShown(int32 id) override { fBackend->WindowShown(id); }
	void WindowHidden(int32 id) override { fBackend->WindowHidden(id); }
	void WindowActivated(int32 id) override { fBackend->WindowActivated(id); }

	void Present(int32 id, const BRect* rects, int32 count,
		const PixelBuffer& pixels) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fPresents[id]++;
		}
		fBackend->Present(id, rects, count, pixels);
	}

	// DisplayInput: what the backend posts, on its way to the screen.
	void Post(const DisplayInputEvent& event) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			if (event.kind == DisplayInputEvent::FRAME_READY)
				fReadies[event.windowId]++;
			else
				fEvents.push_back(event);
		}
		fScreen->Post(event);
	}

	int32 IdOf(const std::string& title)
	{
		std::lock_guard<std::mutex> guard(fLock);
		auto found = fIds.find(title);
		return found != fIds.end() ? found->second : -1;
	}

	int32 Presents(int32 id)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fPresents[id];
	}

	int32 Readies(int32 id)
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fReadies[id];
	}

	std::vector<DisplayInputEvent> Events()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fEvents;
	}

private:
	std::unique_ptr<DisplayBackend> fBackend;
	DisplayInput* fScreen = NULL;
	std::mutex fLock;
	std::map<std::string, int32> fIds;
	std::map<int32, int32> fPresents;
	std::map<int32, int32> fReadies;
	std::vector<DisplayInputEvent> fEvents;
};

RecordingBackend* sBackend = NULL;

DisplayBackend*
create_recording()
{
	sBackend = new RecordingBackend;
	return sBackend;
}

const uint32_t kRed = 0xff0000;
const uint32_t kBlue = 0x0000ff;

// One colour, changed from any thread that holds the window's lock; it
// records where presses land.
class ColorView : public BView {
public:
	ColorView(BRect frame) :
		BView(frame, "color", B_FOLLOW_ALL, B_WILL_DRAW)
	{
	}

	void Draw(BRect) override
	{
		SetHighColor(fColor);
		FillRect(Bounds());
	}

	void MouseDown(BPoint where) override
	{
		fDown = where;
		Window()->CurrentMessage()->FindPoint("screen_where", &fDownOnScreen);
		fDowns++;
	}

	void SetColor(rgb_color color)
	{
		fColor = color;
		Invalidate();
	}

	int32 fDowns = 0;
	BPoint fDown;
	BPoint fDownOnScreen;

private:
	rgb_color fColor = make_color(255, 0, 0);
};


class WaylandSeamTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		fServer = SwayEnvironment::Server();
		fInput = SwayEnvironment::Input();
		ASSERT_NE(nullptr, fServer);
		ASSERT_NE(nullptr, fInput);
		// Before the screen starts, at the first window.
		BPrivate::register_display_backend("recording", create_recording);
		setenv("TUCKBOX_DISPLAY", "recording", 1);
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
	}

	// A window of 200 x 150 all in the view, red, as sway shows it.
	void ShowWindow(const char* title, SwayServer::Toplevel* toplevel)
	{
		fWindow = new BWindow(BRect(100, 100, 299, 249), title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE);
		fView = new ColorView(fWindow->Bounds());
		fWindow->AddChild(fView);
		fWindow->Show();
		ASSERT_NE(nullptr, sBackend);
		ASSERT_TRUE(fServer->WaitForToplevel(title, toplevel));
		ASSERT_TRUE(fServer->WaitForPixel(*toplevel, 20, 20, kRed));
		fId = sBackend->IdOf(title);
		ASSERT_GE(fId, 0);
	}

	SwayServer* fServer = NULL;
	WaylandInput* fInput = NULL;
	BWindow* fWindow = NULL;
	ColorView* fView = NULL;
	int32 fId = -1;
};

} // namespace


// The compositor tells where the pointer is in the window only: that is
// what the backend posts, and the screen counts the point on the screen
// from the window's frame.
TEST_F(WaylandSeamTest, PointerEventsComeInTheWindowsCoordinates)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("pointer", &toplevel));

	ASSERT_TRUE(fInput->MoveTo(toplevel.x + 50, toplevel.y + 30));
	ASSERT_TRUE(fInput->Command("press"));
	ASSERT_TRUE(fInput->Command("release"));
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		if (!fWindow->Lock())
			return false;
		int32 downs = fView->fDowns;
		fWindow->Unlock();
		return downs > 0;
	}));

	bool pressed = false;
	for (const DisplayInputEvent& event : sBackend->Events()) {
		if (event.kind != DisplayInputEvent::BUTTON_DOWN)
			continue;
		pressed = true;
		EXPECT_EQ(fId, event.windowId);
		EXPECT_EQ(BPoint(50, 30), event.where);
		EXPECT_FALSE(event.hasScreenWhere);
		EXPECT_FALSE(event.byFrames);
	}
	EXPECT_TRUE(pressed);

	ASSERT_TRUE(fWindow->Lock());
	EXPECT_EQ(BPoint(50, 30), fView->fDown);
	EXPECT_EQ(fWindow->Frame().LeftTop() + BPoint(50, 30),
		fView->fDownOnScreen);
	fWindow->Unlock();
}


// Changes made faster than the compositor shows frames are drawn together:
// no more presents than the compositor asked for frames (and the one it
// has not answered yet), and the last change reaches the screen.
TEST_F(WaylandSeamTest, ABurstOfChangesPresentsOncePerFrameCallback)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("burst", &toplevel));
	// Out of the way of the screenshots.
	ASSERT_TRUE(fInput->MoveTo(1000, 740));
	ASSERT_TRUE(BPrivate::Desktop::Get()->PacesFrames());

	int32 presentsBefore = sBackend->Presents(fId);
	int32 readiesBefore = sBackend->Readies(fId);
	const int kChanges = 400;
	for (int i = 0; i < kChanges; i++) {
		ASSERT_TRUE(fWindow->Lock());
		uint8 shade = (uint8)(i % 200);
		fView->SetColor(i == kChanges - 1 ? make_color(0, 0, 255)
										  : make_color(255, shade, 0));
		fWindow->Unlock();
	}
	ASSERT_TRUE(fServer->WaitForPixel(toplevel, 20, 20, kBlue));

	int32 presents = sBackend->Presents(fId) - presentsBefore;
	int32 readies = sBackend->Readies(fId) - readiesBefore;
	EXPECT_GE(presents, 1);
	EXPECT_LE(presents, readies + 1) << kChanges << " changes";
}


// A window hidden while its frame is with the compositor gets no frame
// callback for it; shown again, it still draws.
TEST_F(WaylandSeamTest, AWindowShownAgainAfterHidingStillPresents)
{
	SwayServer::Toplevel toplevel;
	ASSERT_NO_FATAL_FAILURE(ShowWindow("again", &toplevel));
	ASSERT_TRUE(fInput->MoveTo(1000, 740));

	ASSERT_TRUE(fWindow->Lock());
	fView->SetColor(make_color(0, 0, 255));
	fWindow->Hide();
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitFor([&]() {
		for (const SwayServer::Toplevel& shown : fServer->Toplevels()) {
			if (shown.title == "again")
				return false;
		}
		return true;
	}));

	ASSERT_TRUE(fWindow->Lock());
	fWindow->Show();
	fView->SetColor(make_color(255, 0, 0));
	fWindow->Unlock();
	SwayServer::Toplevel shown;
	ASSERT_TRUE(fServer->WaitForToplevel("again", &shown));
	EXPECT_TRUE(fServer->WaitForPixel(shown, 20, 20, kRed));
}
