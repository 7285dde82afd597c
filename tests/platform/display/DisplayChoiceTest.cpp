// The display is chosen at start; a program without one says so.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the helper without a display, with the given environment settings
// added; gives its exit status and what it wrote to standard error.
int
run_helper(const std::vector<std::string>& settings, std::string* errors)
{
	std::vector<std::string> arguments = {"/usr/bin/env", "-u", "DISPLAY", "-u",
		"TUCKBOX_DISPLAY"};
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
