/*
 * Passes the target window ahead of the caller's options, then pairs each command line written
 * with one answer line read, which keeps both sides in step.
 */
#include "XdndSourceProcess.h"


bool
XdndSourceProcess::Launch(xcb_window_t window,
	const std::vector<std::string>& options)
{
	std::vector<std::string> arguments = {helper_path("xdnd_source"),
		"--window", std::to_string(window)};
	arguments.insert(arguments.end(), options.begin(), options.end());
	return Start(arguments);
}


std::string
XdndSourceProcess::Command(const std::string& command, int timeoutMs)
{
	std::string answer;
	if (!WriteLine(command) || !ReadLine(&answer, timeoutMs))
		return "no answer";
	return answer;
}
