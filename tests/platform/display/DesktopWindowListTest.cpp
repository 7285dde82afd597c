// Which of the screen's windows is under the pointer: the device's word
// where it names a window, the frames' where it gives a point on the
// screen only.

#include "display/DesktopWindowList.h"

#include <gtest/gtest.h>

using BPrivate::DesktopWindow;
using BPrivate::DesktopWindowList;
using BPrivate::DisplayInputEvent;
using BPrivate::DisplayWindowSettings;

namespace {

DisplayWindowSettings
settings_at(BRect frame)
{
	DisplayWindowSettings settings;
	settings.frame = frame;
	settings.type = 0;
	settings.look = 0;
	settings.feel = 0;
	settings.flags = 0;
	return settings;
}

} // namespace


TEST(DesktopWindowList, TheWindowUnderThePointerIsTheDevicesWordOrTheFrames)
{
	// back at (0, 0) - (199, 199); front over its right half; a third
	// window shown but minimised, a fourth hidden, both over the back one.
	DesktopWindowList windows;
	int32 back = windows.Add(BMessenger(), settings_at(BRect(0, 0, 199, 199)));
	int32 front = windows.Add(BMessenger(),
		settings_at(BRect(100, 0, 299, 199)));
	int32 minimised = windows.Add(BMessenger(),
		settings_at(BRect(0, 0, 49, 49)));
	int32 hidden = windows.Add(BMessenger(), settings_at(BRect(0, 0, 49, 49)));
	for (int32 id : {back, front, minimised})
		windows.Find(id)->shown = true;
	// The device shows front over back, minimised not at all.
	windows.Restack({front, back});
	ASSERT_TRUE(windows.Find(minimised)->offScreen);

	struct Case {
		const char* name;
		bool byFrames;
		int32 windowId;
		BPoint screenWhere;
		int32 under;
	};
	const Case kCases[] = {
		{"frames: the front one where both are", true, -1, BPoint(150, 10),
			front},
		{"frames: the back one beside it", true, -1, BPoint(50, 10), back},
		{"frames: none outside", true, -1, BPoint(500, 10), -1},
		// A window manager moved back where the frames do not know yet.
		{"device names a window the frames do not place there", false, back,
			BPoint(500, 10), back},
		{"device: another program's window in front", false, -1,
			BPoint(150, 10), -1},
		{"device names a minimised window", false, minimised, BPoint(10, 10),
			-1},
		// A menu closed here that the device still shows.
		{"device names a hidden window: the frames decide", false, hidden,
			BPoint(150, 10), front},
		{"device names a window removed: the frames decide", false, 99,
			BPoint(50, 10), back},
	};
	for (const Case& c : kCases) {
		DisplayInputEvent event;
		event.kind = DisplayInputEvent::POINTER_MOVED;
		event.byFrames = c.byFrames;
		event.windowId = c.windowId;
		event.hasScreenWhere = true;
		event.screenWhere = c.screenWhere;
		EXPECT_EQ(c.under, windows.WindowUnder(event)) << c.name;
	}
}
