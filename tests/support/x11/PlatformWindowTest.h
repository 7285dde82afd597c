#ifndef _PLATFORM_WINDOW_TEST_H
#define _PLATFORM_WINDOW_TEST_H

#include "X11TestClient.h"

#include <Window.h>

#include <gtest/gtest.h>

// Platform windows of the test's process on the X server that DISPLAY
// names, looked at through a connection of the test's own.
class PlatformWindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fClient.Connect());
		// Away from where the windows come, whatever an earlier test did.
		fClient.MovePointer(1000, 740);
	}

	// Shows window, titled title, and waits until its X window has color
	// (0xRRGGBB) at (x, y); the X window.
	xcb_window_t ShowOnServer(BWindow* window, const char* title, int x, int y,
		uint32_t color)
	{
		window->Show();
		xcb_window_t shown = fClient.WaitForWindow(title, 10000);
		EXPECT_NE(XCB_WINDOW_NONE, shown);
		if (shown != XCB_WINDOW_NONE) {
			EXPECT_TRUE(fClient.WaitForPixel(shown, x, y, color, 10000));
		}
		return shown;
	}

	X11TestClient fClient;
};

#endif
