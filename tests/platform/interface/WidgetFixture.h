#ifndef _WIDGET_FIXTURE_H
#define _WIDGET_FIXTURE_H

// Widgets in windows on the headless screen.

#include <Message.h>
#include <View.h>
#include <Window.h>

#include "testing/Harness.h"

#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <vector>

// Messages a window received, kept for the test's thread.
class RecordingWindow : public BWindow {
public:
	RecordingWindow(BRect frame, const char* title) :
		BWindow(frame, title, B_TITLED_WINDOW, B_NOT_RESIZABLE)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fMessages.push_back(*message);
		}
		fChanged.notify_all();
		BWindow::MessageReceived(message);
	}

	std::vector<BMessage> Received(uint32 what)
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<BMessage> result;
		for (const BMessage& message : fMessages) {
			if (message.what == what)
				result.push_back(message);
		}
		return result;
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<BMessage> fMessages;
};

class WidgetTest : public ScreenTest {
protected:
	// The centre of a view of a window, in screen coordinates.
	static BPoint ScreenCentre(BWindow* window, BView* view)
	{
		EXPECT_TRUE(window->Lock());
		BRect bounds = view->Bounds();
		BPoint centre((bounds.left + bounds.right) / 2,
			(bounds.top + bounds.bottom) / 2);
		view->ConvertToScreen(&centre);
		window->Unlock();
		return centre;
	}
};

#endif
