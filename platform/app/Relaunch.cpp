/*
 * Carries a second launch's context to the running instance, and the answer back, as message
 * fields. add_relaunch_context fills the request, answer_relaunch passes its token and startup id
 * to the screen hook and replies with the display the hook names, and report_relaunch_answer
 * compares that with this launch's own. A value that is not known is left out of the message, and
 * the reading side copes with the gap.
 */
#include "Relaunch.h"

#include "StandardOptions.h"

#include "LaunchInfo.h"

#include <AppDefs.h>
#include <Message.h>

#include <stdio.h>
#include <stdlib.h>

#include <string>

namespace BPrivate {

namespace {

const char* const kRelaunchField = "be:relaunch";
const char* const kDisplayField = "be:display";
const char* const kStartupIdField = "be:startup_id";
const char* const kActivationTokenField = "be:activation_token";

relaunch_screen_hook sScreenHook = NULL;


// ":0" and ":0.0" are the same display: the screen number apart.
std::string
display_without_screen(std::string display)
{
	// Only a dot after the last colon starts a screen number: ":0.1" becomes ":0", while
	// "my.host:0" stays whole.
	size_t colon = display.rfind(':');
	size_t dot = display.rfind('.');
	if (colon != std::string::npos && dot != std::string::npos && dot > colon)
		display.resize(dot);
	return display;
}

} // namespace


void
add_relaunch_context(BMessage* launch)
{
	launch->AddBool(kRelaunchField, true);
	if (const char* display = getenv("DISPLAY"))
		launch->AddString(kDisplayField, display);
	if (!launch_startup_id().empty())
		launch->AddString(kStartupIdField, launch_startup_id().c_str());
	if (!launch_activation_token().empty())
		launch->AddString(kActivationTokenField,
			launch_activation_token().c_str());
}


void
report_relaunch_answer(const BMessage& reply)
{
	const char* running = NULL;
	const char* ours = getenv("DISPLAY");
	// Without both names there is nothing to compare. The NULL test must come before the
	// comparison, which builds a std::string from ours.
	if (reply.FindString(kDisplayField, &running) != B_OK || ours == NULL
		|| display_without_screen(running) == display_without_screen(ours))
		return;
	fprintf(stderr,
		"%s: already running on the display \"%s\", not on "
		"\"%s\": its window is brought forward there\n",
		program_name().c_str(), running, ours);
}


bool
is_relaunch(const BMessage* message)
{
	return message->what == B_SILENT_RELAUNCH
		|| message->GetBool(kRelaunchField, false);
}


void
set_relaunch_screen_hook(relaunch_screen_hook hook)
{
	sScreenHook = hook;
}


void
answer_relaunch(BMessage* message)
{
	BMessage reply(B_SILENT_RELAUNCH_REPLY);
	const char* token = NULL;
	if (message->FindString(kActivationTokenField, &token) != B_OK)
		token = NULL;
	const char* startupId = NULL;
	if (message->FindString(kStartupIdField, &startupId) != B_OK)
		startupId = NULL;
	std::string display;
	// With no hook, or when it returns false, the reply still goes out but without a display, and
	// the second launch prints nothing.
	if (sScreenHook != NULL && sScreenHook(token, startupId, &display))
		reply.AddString(kDisplayField, display.c_str());
	if (message->IsSourceWaiting())
		message->SendReply(&reply);
}

} // namespace BPrivate
