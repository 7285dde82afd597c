// The screen's scale: the setting, the X resources' dpi, and converting
// between the kits' units and device pixels.

#include <gtest/gtest.h>

#include "display/DisplayScale.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

using namespace BPrivate;

TEST(DisplayScale, ScaleFromDpiSettingAndResources)
{
	struct {
		double dpi;
		int32 scale;
	} dpis[] = {
		{0, 1},
		{-5, 1},
		{NAN, 1},
		{96, 1},
		{143.9, 1},
		{144, 2},
		{192, 2},
		{239, 2},
		{240, 3},
		{288, 3},
		{336, 4},
		{5000, 4},
	};
	for (const auto& c : dpis)
		EXPECT_EQ(display_scale_for_dpi(c.dpi), c.scale) << c.dpi;

	struct {
		const char* value;
		int32 scale;
	} settings[] = {
		{"1", 1},
		{"2", 2},
		{"4", 4},
		{"0", 0},
		{"5", 0},
		{"2x", 0},
		{"", 0},
		{"-2", 0},
		{NULL, 0},
	};
	for (const auto& c : settings) {
		if (c.value != NULL)
			setenv("TUCKBOX_SCALE", c.value, 1);
		else
			unsetenv("TUCKBOX_SCALE");
		EXPECT_EQ(display_scale_setting(), c.scale)
			<< (c.value ? c.value : "unset");
	}
	unsetenv("TUCKBOX_SCALE");

	struct {
		const char* resources;
		double dpi;
	} databases[] = {
		{"Xft.dpi:\t192\n", 192},
		{"Xft.antialias:\t1\nXft.dpi: 144.5\nXft.hinting:\t1\n", 144.5},
		{"  Xft.dpi :96", 96},
		{"Xft.dpix:\t192\n", 0},
		{"Xcursor.size: 48\n*dpi: 192\n", 0},
		{"Xft.dpi: many\n", 0},
		{"Xft.dpi: -192\n", 0},
		{"", 0},
	};
	for (const auto& c : databases) {
		EXPECT_EQ(xft_dpi_from_resources(c.resources, strlen(c.resources)),
			c.dpi)
			<< c.resources;
	}
	// Only the bytes given count: a property's value need not end in NUL.
	const char cut[] = "Xft.dpi: 19200";
	EXPECT_EQ(xft_dpi_from_resources(cut, strlen(cut) - 2), 192);
}

TEST(DisplayScale, FramesAndPointsBetweenUnitsAndDevicePixels)
{
	DisplayScale two(2);
	EXPECT_EQ(two.FrameToDevice(BRect(100, 100, 300, 250)),
		BRect(200, 200, 601, 501));
	EXPECT_EQ(two.FrameFromDevice(BRect(200, 200, 601, 501)),
		BRect(100, 100, 300, 250));
	// A window manager may put a window at an odd device pixel, or give it
	// an odd width: it keeps the unit it starts in and whole units.
	BRect odd(201, 31, 603, 532);
	EXPECT_EQ(two.FrameFromDevice(odd), BRect(100, 15, 300, 265));
	struct {
		BPoint device;
		BPoint unit;
	} points[] = {
		{BPoint(201, 31), BPoint(100, 15)},
		{BPoint(202, 32), BPoint(100, 15)},
		{BPoint(203, 33), BPoint(101, 16)},
		{BPoint(200, 30), BPoint(99, 14)},
		{BPoint(0, 0), BPoint(-1, -1)},
	};
	for (const auto& c : points) {
		EXPECT_EQ(two.PointFromDevice(c.device, odd), c.unit)
			<< c.device.x << "," << c.device.y;
	}
	EXPECT_EQ(two.PointFromDevice(BPoint(-3, 5)), BPoint(-2, 2));
	EXPECT_EQ(two.PointToDevice(BPoint(-2, 7)), BPoint(-4, 14));

	DisplayScale one(1);
	EXPECT_EQ(one.FrameFromDevice(odd), odd);
	EXPECT_EQ(one.PointFromDevice(BPoint(5, 6), odd), BPoint(5, 6));
	EXPECT_EQ(DisplayScale(0).Factor(), 1);
}
