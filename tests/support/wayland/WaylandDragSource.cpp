#include "WaylandDragSource.h"

#include "Clock.h"
#include "SwayServer.h"
#include "WaylandInput.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

const int kLeft = 20;
const int kTop = 20;
const uint32_t kBlue = 0x0000ff;

} // namespace


void
WaylandDragSource::Launch(SwayServer& server,
	const std::vector<std::string>& uris)
{
	std::vector<std::string> arguments = {helper_path("wayland_drag_source")};
	arguments.insert(arguments.end(), uris.begin(), uris.end());
	ASSERT_TRUE(Start(arguments));
	ASSERT_EQ("ready", NextLine());
	ASSERT_TRUE(server.Command("[title=\"drag source\"] move position "
		+ std::to_string(kLeft) + " " + std::to_string(kTop)));
	// sway moves it once the window has answered: the screen tells.
	long long deadline = now_ms() + 20000;
	while (true) {
		std::vector<uint32_t> pixel = server.Screenshot(kLeft + 50, kTop + 50,
			1, 1);
		if (!pixel.empty() && pixel[0] == kBlue)
			break;
		ASSERT_LT(now_ms(), deadline) << "the drag source did not move";
		usleep(20000);
	}
}


void
WaylandDragSource::DropAt(WaylandInput& input, int x, int y,
	std::string* outcome)
{
	int fromX = kLeft + 50;
	int fromY = kTop + 50;
	ASSERT_TRUE(input.MoveTo(fromX, fromY));
	ASSERT_TRUE(input.Command("press"));
	ASSERT_EQ("started", NextLine());
	const int kSteps = 4;
	for (int step = 1; step <= kSteps; step++) {
		ASSERT_TRUE(input.MoveTo(fromX + (x - fromX) * step / kSteps,
			fromY + (y - fromY) * step / kSteps));
	}
	std::string answer;
	do
		answer = NextLine();
	while (answer == "refused");
	ASSERT_EQ("accepted", answer);
	ASSERT_TRUE(input.Command("release"));
	// headless sway draws the pointer into the output: off the target,
	// back where the source's window was.
	ASSERT_TRUE(input.MoveTo(fromX, fromY));
	// "dropped", then "sent" as the target reads, then the end.
	for (std::string line = NextLine(); !line.empty(); line = NextLine())
		*outcome = line;
	EXPECT_EQ(0, Wait(20000));
}
