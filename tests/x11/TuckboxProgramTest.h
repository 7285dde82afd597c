#ifndef _TUCKBOX_PROGRAM_TEST_H
#define _TUCKBOX_PROGRAM_TEST_H

#include "ChildProcess.h"
#include "WindowManager.h"
#include "X11TestClient.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

// The tuckbox program on an X server of the test's own, in a home folder of
// the test's own, and a stand-in file manager to drop files on its windows.
class TuckboxProgramTest : public ::testing::Test {
protected:
	// Starts the server (with openbox on it when asked) and makes a home
	// folder /tmp/<prefix>-XXXXXX with an empty folder fFolder in it. Call
	// with ASSERT_NO_FATAL_FAILURE.
	void MakeHome(const char* prefix, bool withWindowManager = false)
	{
		unsetenv("TUCKBOX_DISPLAY");
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		if (withWindowManager) {
			ASSERT_TRUE(fWindowManager.Start(&error)) << error;
		}
		ASSERT_TRUE(fClient.Connect());

		std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern.data()));
		fHome = pattern;
		// A runtime folder and configuration of its own: the program is
		// launched once per test, and single launch and the roster must see
		// only this test's programs.
		std::filesystem::create_directories(fHome / "runtime");
		std::filesystem::permissions(fHome / "runtime",
			std::filesystem::perms::owner_all);
		setenv("XDG_RUNTIME_DIR", (fHome / "runtime").c_str(), 1);
		setenv("HOME", fHome.c_str(), 1);
		setenv("XDG_CONFIG_HOME", (fHome / "config").c_str(), 1);

		fFolder = fHome / "folder";
		std::filesystem::create_directories(fFolder);
	}

	// Starts the program (the build's, or the one at path) and waits for
	// its creator window. Call with ASSERT_NO_FATAL_FAILURE.
	void StartProgram(const std::string& path = helper_path("tuckbox"))
	{
		ASSERT_TRUE(fProgram.Start({ path }));
		fCreator = fClient.WaitForWindow("Tuck box", 20000);
		ASSERT_NE(XCB_WINDOW_NONE, fCreator);
	}

	void TearDown() override
	{
		fProgram.Wait(0);
		std::error_code ignored;
		std::filesystem::remove_all(fHome, ignored);
	}

	static void Touch(const std::filesystem::path& path)
	{
		int fd = open(path.c_str(), O_WRONLY | O_CREAT, 0644);
		if (fd >= 0)
			close(fd);
	}

	// Drags path from a stand-in file manager onto the screen point (x, y)
	// over window; the stand-in's answer to the drop.
	std::string DropOn(xcb_window_t window, int x, int y,
		const std::string& path)
	{
		ChildProcess source;
		if (!source.Start({ helper_path("xdnd_source"), "--window",
				std::to_string(window), "--uri", "file://" + path }))
			return "not started";
		std::string answer;
		source.WriteLine("enter");
		source.ReadLine(&answer, 20000);
		source.WriteLine("move " + std::to_string(x) + " " + std::to_string(y));
		source.ReadLine(&answer, 20000);
		source.WriteLine("drop");
		if (!source.ReadLine(&answer, 20000))
			return "no answer";
		source.WriteLine("quit");
		source.Wait(10000);
		return answer;
	}

	XvfbServer fServer;
	WindowManager fWindowManager;
	X11TestClient fClient;
	std::filesystem::path fHome;
	std::filesystem::path fFolder;
	ChildProcess fProgram;
	xcb_window_t fCreator = XCB_WINDOW_NONE;
};

#endif
