// The display is chosen at start; a program without one says so.

#include "ChildProcess.h"

#include "display/DisplayBackend.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Runs the helper without a display, with the given environment settings
// added; gives its exit status and what it wrote to standard error.
int
run_helper(const std::vector<std::string>& settings, std::string* errors)
{
	std::vector<std::string> arguments = {"/usr/bin/env", "-u", "DISPLAY", "-u",
		"WAYLAND_DISPLAY", "-u", "TUCKBOX_DISPLAY"};
	arguments.insert(arguments.end(), settings.begin(), settings.end());
	arguments.push_back(helper_path("no_display_program"));
	ChildProcess helper;
	EXPECT_TRUE(helper.Start(arguments, true));
	for (std::string line; helper.ReadLine(&line, 20000);)
		errors->append(line + "\n");
	return helper.Wait(20000);
}

} // namespace

TEST(DisplayChoice, WithoutADisplayTheProgramSaysSoAndFails)
{
	std::string errors;
	EXPECT_EQ(run_helper({}, &errors), 1);
	EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
	EXPECT_NE(errors.find("TUCKBOX_DISPLAY=headless"), std::string::npos);
	EXPECT_NE(errors.find("WAYLAND_DISPLAY"), std::string::npos);
}

TEST(DisplayChoice, HeadlessRunsWithoutADisplay)
{
	std::string errors;
	EXPECT_EQ(run_helper({"TUCKBOX_DISPLAY=headless"}, &errors), 0);
	EXPECT_EQ(errors, "");
}

TEST(DisplayChoice, UnknownBackendIsRefused)
{
	std::string errors;
	EXPECT_EQ(run_helper({"TUCKBOX_DISPLAY=teletype"}, &errors), 1);
	EXPECT_NE(errors.find("teletype"), std::string::npos) << errors;
}

// A Wayland display that cannot be used names both ways out.
TEST(DisplayChoice, UnusableWaylandDisplayNamesBothVariables)
{
	std::string errors;
	EXPECT_EQ(run_helper({"WAYLAND_DISPLAY=/nonexistent/wayland-socket"},
				  &errors),
		1);
	EXPECT_NE(errors.find("Wayland display \"/nonexistent/wayland-socket\""),
		std::string::npos)
		<< errors;
	EXPECT_NE(errors.find("set DISPLAY"), std::string::npos) << errors;
	EXPECT_NE(errors.find("WAYLAND_DISPLAY"), std::string::npos) << errors;
}

TEST(DisplayChoice, SettingAndDisplaysDecide)
{
	struct Case {
		const char* setting;
		const char* x11;
		const char* wayland;
		const char* chosen;
		// Tried when the chosen one cannot start.
		const char* fallback;
	};
	// Wayland wins while both are there: Xwayland is its stand-in.
	const Case kCases[] = {
		{NULL, NULL, NULL, "", ""},
		{NULL, ":3", NULL, "x11", ""},
		{NULL, NULL, "wayland-3", "wayland", ""},
		{NULL, ":3", "wayland-3", "wayland", "x11"},
		{NULL, "", "", "", ""},
		// Asked for by name: that one or none.
		{"wayland", ":3", "wayland-3", "wayland", ""},
		{"headless", ":3", "wayland-3", "headless", ""},
		{"x11", NULL, "wayland-3", "x11", ""},
		// A name it does not know counts as none.
		{"mir", ":3", "wayland-3", "wayland", "x11"},
	};
	auto put = [](const char* name, const char* value) {
		if (value != NULL)
			setenv(name, value, 1);
		else
			unsetenv(name);
	};
	const char* kNames[] = {"TUCKBOX_DISPLAY", "DISPLAY", "WAYLAND_DISPLAY"};
	std::vector<std::pair<std::string, bool>> saved;
	for (const char* name : kNames) {
		const char* value = getenv(name);
		saved.emplace_back(value != NULL ? value : "", value != NULL);
	}
	for (const Case& c : kCases) {
		put("TUCKBOX_DISPLAY", c.setting);
		put("DISPLAY", c.x11);
		put("WAYLAND_DISPLAY", c.wayland);
		std::string chosen = BPrivate::chosen_display_backend();
		EXPECT_EQ(c.chosen, chosen)
			<< (c.setting ? c.setting : "-") << " " << (c.x11 ? c.x11 : "-")
			<< " " << (c.wayland ? c.wayland : "-");
		EXPECT_EQ(c.fallback, BPrivate::fallback_display_backend(chosen))
			<< (c.setting ? c.setting : "-") << " " << (c.x11 ? c.x11 : "-")
			<< " " << (c.wayland ? c.wayland : "-");
	}
	for (size_t i = 0; i < saved.size(); i++)
		put(kNames[i], saved[i].second ? saved[i].first.c_str() : NULL);
}
