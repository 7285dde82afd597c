#ifndef _TEST_ENVIRONMENT_H
#define _TEST_ENVIRONMENT_H

#include <cstdlib>
#include <filesystem>
#include <list>
#include <string>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "WaitFor.h"

// A private runtime and data folder for this test process, so that tests
// running side by side never see each other's ports, records or add-ons.
// Call before anything opens the team's port. The folders are removed when
// the process ends.
inline std::string
use_private_runtime()
{
	static std::list<TempFolder> sFolders;
	const TempFolder& folder = sFolders.emplace_back("/tmp");
	EXPECT_TRUE(folder.IsValid());
	std::string path = folder.IsValid() ? folder.Path() : "/tmp";
	setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
	setenv("XDG_DATA_HOME", (path + "/data").c_str(), 1);
	return path;
}

// Makes home the user's home for this process and the programs it starts:
// HOME, a private runtime folder below it (single launch and the roster see
// only this test's programs), configuration in home/config and data in
// home/data (or the folder given).
inline void
use_private_home(const std::filesystem::path& home,
	const std::string& data = "data")
{
	std::filesystem::create_directories(home / "runtime");
	std::filesystem::permissions(home / "runtime",
		std::filesystem::perms::owner_all);
	setenv("HOME", home.c_str(), 1);
	setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
	setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
	setenv("XDG_DATA_HOME", (home / data).c_str(), 1);
}

#endif
