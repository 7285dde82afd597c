// The display is chosen at start; a program without one says so.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the helper with the given environment settings prefixed; gives its
// exit status and what it wrote to standard error.
int run_helper(const std::string& environment, std::string* errors)
{
	const char* bin = getenv("TUCKBOX_BIN_DIR");
	EXPECT_NE(bin, nullptr);
	std::string command = "env -u DISPLAY -u TUCKBOX_DISPLAY " + environment
		+ " '" + std::string(bin) + "/no_display_program' 2>&1";
	FILE* pipe = popen(command.c_str(), "r");
	EXPECT_NE(pipe, nullptr);
	char buffer[512];
	while (fgets(buffer, sizeof(buffer), pipe) != NULL)
		errors->append(buffer);
	int status = pclose(pipe);
	return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(DisplayChoice, WithoutADisplayTheProgramSaysSoAndFails)
{
	std::string errors;
	EXPECT_EQ(run_helper("", &errors), 1);
	EXPECT_NE(errors.find("no display"), std::string::npos) << errors;
	EXPECT_NE(errors.find("TUCKBOX_DISPLAY=headless"), std::string::npos);
}

TEST(DisplayChoice, HeadlessRunsWithoutADisplay)
{
	std::string errors;
	EXPECT_EQ(run_helper("TUCKBOX_DISPLAY=headless", &errors), 0);
	EXPECT_EQ(errors, "");
}

TEST(DisplayChoice, UnknownBackendIsRefused)
{
	std::string errors;
	EXPECT_EQ(run_helper("TUCKBOX_DISPLAY=teletype", &errors), 1);
	EXPECT_NE(errors.find("teletype"), std::string::npos) << errors;
}
