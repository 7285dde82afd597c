// A program that lost its X display, in a child process of its own: it
// says so, and ends with a failure whether its application quits in time
// or hangs past the grace period.

#include "display/x11/X11DisplayLoss.h"

#include <Application.h>
#include <OS.h>

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "TestEnvironment.h"

using namespace BPrivate;

namespace {

const char* const kStopped = "stopped in time";

struct LossCase {
	const char* name;
	// A BApplication runs (else the windows are the caller's to close).
	bool application;
	// The program's exit stops the grace period; else the program hangs.
	bool stops;
	int status;
};

const LossCase kCases[] = {
	// Nothing asked to quit, no failure status armed.
	{"NoApplication", false, true, 0},
	// Its exit ends the wait and goes on; the status still says it failed.
	{"QuitsInTime", true, true, 1},
	// The grace period ends the process.
	{"Hangs", true, false, 1},
};


[[noreturn]] void
run_child(const LossCase& test, int output)
{
	dup2(output, STDERR_FILENO);
	// It lives as long as the child.
	if (test.application)
		new BApplication("application/x-vnd.tuckbox-displaylosstest");
	X11DisplayLoss loss;
	// Only an application is asked to quit.
	if (loss.Lost(":lost-test") != test.application)
		_exit(7);
	if (!test.stops) {
		while (true)
			pause();
	}
	loss.Stop();
	fprintf(stderr, "%s\n", kStopped);
	fflush(stderr);
	exit(0);
}


// What the child wrote until it ended, within a wide margin.
bool
read_all(int input, std::string* text)
{
	bigtime_t deadline = system_time() + 60000000;
	while (system_time() < deadline) {
		pollfd ready = {input, POLLIN, 0};
		if (poll(&ready, 1, 1000) <= 0)
			continue;
		char buffer[512];
		ssize_t got = read(input, buffer, sizeof(buffer));
		if (got <= 0)
			return got == 0;
		text->append(buffer, got);
	}
	return false;
}

} // namespace


class X11DisplayLossTest : public testing::TestWithParam<LossCase> {};


TEST_P(X11DisplayLossTest, SaysSoAndEndsAsItShould)
{
	const LossCase& test = GetParam();
	use_private_runtime();
	int channel[2];
	ASSERT_EQ(0, pipe(channel));
	fflush(NULL);
	pid_t child = fork();
	ASSERT_GE(child, 0);
	if (child == 0) {
		close(channel[0]);
		run_child(test, channel[1]);
	}
	close(channel[1]);
	std::string output;
	bool ended = read_all(channel[0], &output);
	close(channel[0]);
	if (!ended)
		kill(child, SIGKILL);
	int status = 0;
	ASSERT_EQ(child, waitpid(child, &status, 0));
	ASSERT_TRUE(ended) << output;
	ASSERT_TRUE(WIFEXITED(status)) << output;
	EXPECT_EQ(test.status, WEXITSTATUS(status)) << output;
	EXPECT_NE(std::string::npos,
		output.find(": lost the connection to the X display \":lost-test\"\n"))
		<< output;
	EXPECT_EQ(test.stops, output.find(kStopped) != std::string::npos) << output;
}


INSTANTIATE_TEST_SUITE_P(Cases, X11DisplayLossTest, testing::ValuesIn(kCases),
	[](const testing::TestParamInfo<LossCase>& info) {
		return std::string(info.param.name);
	});
