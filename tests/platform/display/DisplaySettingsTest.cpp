// A setting the platform cannot take is said in one line on standard error,
// naming it and what it takes, and the default is used; a display that
// cannot be opened is named by the variable that asked for it.

#include "ChildProcess.h"
#include "Files.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// What one run of the probe leaves behind. Standard output and standard error are kept apart, so a
// test can compare the settings as taken with the complaints about them.
struct ProbeRun {
	int status;
	std::string output;
	std::string errors;
};

// The probe run with settings (NAME=value) in its environment.
ProbeRun
run_probe(const std::vector<std::string>& settings, bool open = false)
{
	TempFolder folder("/tmp");
	std::vector<std::string> arguments = {"/usr/bin/env"};
	// env reads NAME=value arguments up to the first one that is not an assignment and runs that
	// as the program, so the settings must come before the probe's path. For TUCKBOX_SCALE=5 the
	// command is: /usr/bin/env TUCKBOX_SCALE=5 <probe>.
	arguments.insert(arguments.end(), settings.begin(), settings.end());
	arguments.push_back(helper_path("display_settings_probe"));
	// Placed after the program's path, this reaches the probe as argv[1]. Without it the probe
	// only names the backend it would choose, so a case can set DISPLAY=:99 with no X server
	// there.
	if (open)
		arguments.push_back("open");
	ProbeRun run;
	run.status = run_program(arguments, folder / "out", folder / "err");
	// Both files are read while folder is still in scope, as they lie inside it.
	run.output = read_file(folder / "out");
	run.errors = read_file(folder / "err");
	return run;
}

// What the probe prints when no setting counts. Scale 0 means that none was given, and the
// display's name is empty, which leaves the space before the last newline.
const char* const kDefaults
	= "scale 0\ncommand key ctrl\nscreen 1024x768\ndisplay \n";

} // namespace


// Both streams are compared whole, so a complaint printed twice fails as surely as a missing one.
// The probe reads the scale more than once, which puts this to the test.
TEST(DisplaySettings, BadValuesAreSaidOnceAndTheDefaultIsUsed)
{
	// An empty value, as in "TUCKBOX_SCALE=", counts as unset and draws no complaint, while "0" is
	// refused aloud although the scale printed is 0 in both cases.
	struct {
		std::vector<std::string> settings;
		std::string output;
		std::string errors;
	} cases[] = {
		{{}, kDefaults, ""},
		{{"TUCKBOX_SCALE=3", "TUCKBOX_COMMAND_KEY=Alt",
			 "TUCKBOX_SCREEN_SIZE=800x600", "TUCKBOX_DISPLAY=headless"},
			"scale 3\ncommand key alt\nscreen 800x600\ndisplay headless\n", ""},
		{{"TUCKBOX_SCALE="}, kDefaults, ""},
		{{"TUCKBOX_SCALE=5"}, kDefaults,
			"display_settings_probe: TUCKBOX_SCALE=\"5\" is ignored: it takes "
			"1, 2, 3 or 4\n"},
		{{"TUCKBOX_SCALE=0"}, kDefaults,
			"display_settings_probe: TUCKBOX_SCALE=\"0\" is ignored: it takes "
			"1, 2, 3 or 4\n"},
		{{"TUCKBOX_SCALE=x"}, kDefaults,
			"display_settings_probe: TUCKBOX_SCALE=\"x\" is ignored: it takes "
			"1, 2, 3 or 4\n"},
		{{"TUCKBOX_SCALE=2.0"}, kDefaults,
			"display_settings_probe: TUCKBOX_SCALE=\"2.0\" is ignored: it "
			"takes 1, 2, 3 or 4\n"},
		{{"TUCKBOX_COMMAND_KEY=bogus"}, kDefaults,
			"display_settings_probe: TUCKBOX_COMMAND_KEY=\"bogus\" is "
			"ignored: it takes ctrl, alt or super\n"},
		{{"TUCKBOX_SCREEN_SIZE=800x600x2"}, kDefaults,
			"display_settings_probe: TUCKBOX_SCREEN_SIZE=\"800x600x2\" is "
			"ignored: it takes WIDTHxHEIGHT, each from 1 to 16384 (1024x768 "
			"when unset)\n"},
		{{"TUCKBOX_SCREEN_SIZE=0x600"}, kDefaults,
			"display_settings_probe: TUCKBOX_SCREEN_SIZE=\"0x600\" is "
			"ignored: it takes WIDTHxHEIGHT, each from 1 to 16384 (1024x768 "
			"when unset)\n"},
		{{"TUCKBOX_DISPLAY=teletype"}, kDefaults,
			"display_settings_probe: TUCKBOX_DISPLAY=\"teletype\" is "
			"ignored: it takes headless, wayland or x11\n"},
		// The default choice then: X11, since DISPLAY is set.
		{{"TUCKBOX_DISPLAY=teletype", "DISPLAY=:99"},
			"scale 0\ncommand key ctrl\nscreen 1024x768\ndisplay x11\n",
			"display_settings_probe: TUCKBOX_DISPLAY=\"teletype\" is "
			"ignored: it takes headless, wayland or x11\n"},
	};
	for (const auto& c : cases) {
		std::string settings;
		for (const std::string& setting : c.settings)
			settings += setting + " ";
		SCOPED_TRACE(settings);
		ProbeRun run = run_probe(c.settings);
		// A setting that is ignored does not make the program fail.
		EXPECT_EQ(0, run.status);
		EXPECT_EQ(c.output, run.output);
		EXPECT_EQ(c.errors, run.errors);
	}
}


TEST(DisplaySettings, ADisplayThatCannotBeOpenedIsNamedByItsVariable)
{
	struct {
		// Never empty: the loop below uses the first setting as the trace's label.
		std::vector<std::string> settings;
		// Fragments that must all occur in the one line, in any order; the wording around them is
		// left free.
		std::vector<std::string> said;
	} cases[] = {
		{{"TUCKBOX_DISPLAY=x11"},
			{"TUCKBOX_DISPLAY=x11", "DISPLAY is not set"}},
		{{"WAYLAND_DISPLAY=wayland-0"},
			{"cannot use the Wayland display \"wayland-0\"", "Xwayland"}},
		{{"DISPLAY=:99"}, {"cannot open the X display \":99\" (DISPLAY)"}},
		// Neither of the two a Wayland session names.
		{{"WAYLAND_DISPLAY=/nonexistent/wayland-0", "DISPLAY=:99"},
			{"cannot use the Wayland display \"/nonexistent/wayland-0\"",
				"(WAYLAND_DISPLAY)", "nor open the X display \":99\" (DISPLAY)"}},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.settings[0]);
		ProbeRun run = run_probe(c.settings, true);
		// The probe itself returns 0 once the screen is open, so 1 shows that opening it ended the
		// program.
		EXPECT_EQ(1, run.status);
		// One line, saying which variable asked for what.
		ASSERT_EQ(1, std::count(run.errors.begin(), run.errors.end(), '\n'))
			<< run.errors;
		for (const std::string& said : c.said)
			EXPECT_NE(std::string::npos, run.errors.find(said)) << run.errors;
	}
}
