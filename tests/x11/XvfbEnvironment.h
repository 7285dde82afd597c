#ifndef _XVFB_ENVIRONMENT_H
#define _XVFB_ENVIRONMENT_H

#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>

// One server for the whole test process, for tests whose screen is made
// once per process. Register it with ::testing::AddGlobalTestEnvironment.
class XvfbEnvironment : public ::testing::Environment {
public:
	void SetUp() override
	{
		unsetenv("TUCKBOX_DISPLAY");
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
	}

	void TearDown() override { fServer.Stop(); }

private:
	XvfbServer fServer;
};

#endif
