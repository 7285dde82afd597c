#ifndef _SCREEN_FIXTURE_H
#define _SCREEN_FIXTURE_H

// Windows on the headless screen, quit when the test ends.

#include <Window.h>

#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <vector>

class ScreenTest : public ::testing::Test {
protected:
	void SetUp() override { ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK); }

	void TearDown() override
	{
		for (BWindow* window : fWindows) {
			if (window->Lock())
				window->Quit();
		}
		fWindows.clear();
	}

	// Shows window, which the fixture quits at the end, and settles.
	template <class Window>
	Window* ShowWindow(Window* window)
	{
		fWindows.push_back(window);
		window->Show();
		EXPECT_TRUE(BTesting::WaitForIdle());
		return window;
	}

	std::vector<BWindow*> fWindows;
};

#endif
