#ifndef _SWAY_ENVIRONMENT_H
#define _SWAY_ENVIRONMENT_H

#include "SwayServer.h"
#include "WaylandInput.h"

#include <gtest/gtest.h>

#include <string>

// One sway for the whole test process, for tests whose screen is made once
// per process, with the tests' pointer and keyboard plugged in before any
// window comes. Where sway cannot start here, every test is skipped with
// the reason. Register it with ::testing::AddGlobalTestEnvironment.
class SwayEnvironment : public ::testing::Environment {
public:
	explicit SwayEnvironment(int scale = 1) :
		fScale(scale)
	{
	}

	void SetUp() override
	{
		std::string error;
		if (!fServer.Start(&error, kWidth, kHeight, fScale))
			GTEST_SKIP() << "no sway here: " << error;
		ASSERT_TRUE(fInput.Launch(kWidth / fScale, kHeight / fScale));
		sServer = &fServer;
		sInput = &fInput;
	}

	void TearDown() override
	{
		sServer = NULL;
		sInput = NULL;
		fInput.Kill();
		fServer.Stop();
	}

	static SwayServer* Server() { return sServer; }
	static WaylandInput* Input() { return sInput; }

	static const int kWidth = 1024;
	static const int kHeight = 768;

private:
	int fScale;
	SwayServer fServer;
	WaylandInput fInput;
	static inline SwayServer* sServer = NULL;
	static inline WaylandInput* sInput = NULL;
};

#endif
