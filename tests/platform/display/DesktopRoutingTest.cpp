// Where the screen sends presses and keys: how presses count as clicks,
// and which window has the focus as windows are pressed, hidden and
// removed.

#include "display/DesktopRouting.h"

#include <InterfaceDefs.h>
#include <Window.h>

#include <gtest/gtest.h>

using BPrivate::DesktopRouting;
using BPrivate::DesktopWindowList;
using BPrivate::DisplayWindowSettings;

namespace {

int32
add_shown(DesktopWindowList& windows, uint32 flags = 0)
{
	DisplayWindowSettings settings;
	settings.frame = BRect(0, 0, 99, 99);
	settings.type = 0;
	settings.look = 0;
	settings.feel = 0;
	settings.flags = flags;
	settings.avoidsFocus = (flags & B_AVOID_FOCUS) != 0;
	int32 id = windows.Add(BMessenger(), settings);
	windows.Find(id)->shown = true;
	return id;
}

} // namespace


TEST(DesktopRouting, PressesCloseInTimeAndPlaceCountAsOneMoreClick)
{
	struct Case {
		const char* name;
		bigtime_t after;
		BPoint moved;
		uint32 buttons;
		int32 clicks;
	};
	// Each after a first press of the primary button at (50, 50).
	const Case kCases[] = {
		{"at once, in place", 100000, BPoint(0, 0), B_PRIMARY_MOUSE_BUTTON, 2},
		{"at the speed's end", 500000, BPoint(0, 0), B_PRIMARY_MOUSE_BUTTON, 2},
		{"too late", 500001, BPoint(0, 0), B_PRIMARY_MOUSE_BUTTON, 1},
		{"4 pixels off", 100000, BPoint(4, -4), B_PRIMARY_MOUSE_BUTTON, 2},
		{"5 pixels off", 100000, BPoint(-5, 0), B_PRIMARY_MOUSE_BUTTON, 1},
		{"another button", 100000, BPoint(0, 0), B_SECONDARY_MOUSE_BUTTON, 1},
	};
	for (const Case& c : kCases) {
		DesktopWindowList windows;
		DesktopRouting routing(windows);
		bigtime_t start = 10000000;
		BPoint where(50, 50);
		ASSERT_EQ(1, routing.CountClicks(start, where, B_PRIMARY_MOUSE_BUTTON));
		EXPECT_EQ(c.clicks,
			routing.CountClicks(start + c.after, where + c.moved, c.buttons))
			<< c.name;
	}

	// A third press close to the second counts on from there.
	DesktopWindowList windows;
	DesktopRouting routing(windows);
	EXPECT_EQ(1, routing.CountClicks(1000000, BPoint(0, 0), 1));
	EXPECT_EQ(2, routing.CountClicks(1400000, BPoint(3, 0), 1));
	EXPECT_EQ(3, routing.CountClicks(1800000, BPoint(6, 0), 1));
}


TEST(DesktopRouting, TheFocusFollowsPressesAndPassesOnWhenItsWindowGoes)
{
	DesktopWindowList windows;
	DesktopRouting routing(windows);
	int32 first = add_shown(windows);
	int32 second = add_shown(windows);
	int32 palette = add_shown(windows, B_AVOID_FOCUS);

	routing.Pressed(first, true);
	EXPECT_EQ(first, routing.Focus());
	// Raised: now in front of the others.
	EXPECT_EQ(first, windows.FrontMostShown());

	// A window that avoids the focus takes neither it nor the front.
	routing.Pressed(palette, true);
	EXPECT_EQ(first, routing.Focus());
	EXPECT_EQ(first, windows.FrontMostShown());

	// Pressed where the device stacks windows itself: the focus only.
	routing.Pressed(second, false);
	EXPECT_EQ(second, routing.Focus());
	EXPECT_EQ(first, windows.FrontMostShown());

	// Hidden, the focus goes to the front-most window left.
	windows.Find(second)->shown = false;
	routing.FocusLeaves(second, false);
	EXPECT_EQ(first, routing.Focus());

	// Another window going leaves the focus where it is.
	routing.FocusLeaves(palette, true);
	EXPECT_EQ(first, routing.Focus());

	windows.Remove(first);
	routing.FocusLeaves(first, true);
	EXPECT_EQ(palette, routing.Focus());
}
