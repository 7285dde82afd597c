/*
 * Checks that find_directory() takes the user's folders from HOME and the XDG variables and
 * creates them only on request.
 */
#include <FindDirectory.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "TempFolder.h"

namespace {

// Each case runs in a process of its own, so the environment is ours.
TEST(FindDirectoryTest, UserFoldersFollowTheBaseDirectoryRules)
{
	TempFolder home;
	ASSERT_TRUE(home.IsValid());
	// The variables are settled before the first lookup, so inherited values cannot decide the
	// outcome.
	setenv("HOME", home.Path().c_str(), 1);
	unsetenv("XDG_DATA_HOME");
	setenv("XDG_CONFIG_HOME", (home / "cfg/deeper").c_str(), 1);

	BPath path;
	// Neither cfg nor deeper exists yet, so creating has to make the parent too.
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path, true));
	EXPECT_EQ(home / "cfg/deeper", path.Path());
	struct stat st;
	ASSERT_EQ(0, stat(path.Path(), &st));
	EXPECT_TRUE(S_ISDIR(st.st_mode));

	ASSERT_EQ(B_OK, find_directory(B_USER_DATA_DIRECTORY, &path));
	EXPECT_EQ(home / ".local/share", path.Path());
	EXPECT_FALSE(home.Exists(".local")) << "made without being asked";

	// A relative value is no base directory.
	setenv("XDG_CONFIG_HOME", "relative", 1);
	ASSERT_EQ(B_OK, find_directory(B_USER_SETTINGS_DIRECTORY, &path));
	EXPECT_EQ(home / ".config", path.Path());

	// Too small for the home path, which must be refused, not cut short.
	char buffer[8];
	EXPECT_EQ(B_BUFFER_OVERFLOW,
		find_directory(B_USER_DIRECTORY, 0, false, buffer, sizeof(buffer)));
	EXPECT_EQ(B_BAD_VALUE, find_directory((directory_which)12345, &path));
}

} // namespace
