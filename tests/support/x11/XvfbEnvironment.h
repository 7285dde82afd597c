#ifndef _XVFB_ENVIRONMENT_H
#define _XVFB_ENVIRONMENT_H

#include "WindowManager.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

// One server for the whole test process, for tests whose screen is made
// once per process, with openbox on it when asked. Register it with
// ::testing::AddGlobalTestEnvironment.
class XvfbEnvironment : public ::testing::Environment {
public:
	explicit XvfbEnvironment(bool withWindowManager = false) :
		fWithWindowManager(withWindowManager)
	{
	}

	void SetUp() override
	{
		unsetenv("TUCKBOX_DISPLAY");
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		if (fWithWindowManager) {
			ASSERT_TRUE(fWindowManager.Start(&error)) << error;
		}
	}

	void TearDown() override
	{
		fWindowManager.Stop();
		fServer.Stop();
	}

private:
	bool fWithWindowManager;
	XvfbServer fServer;
	WindowManager fWindowManager;
};

#endif
