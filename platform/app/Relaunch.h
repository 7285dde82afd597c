#ifndef _RELAUNCH_H
#define _RELAUNCH_H

// A second launch of a single-launch application hands itself to the
// instance that runs (B_SILENT_RELAUNCH, or B_ARGV_RECEIVED with its
// arguments). Both carry "be:relaunch", the launch's display
// ("be:display", $DISPLAY), its startup notification id
// ("be:startup_id") and its Wayland activation token ("be:activation_token",
// $XDG_ACTIVATION_TOKEN); the instance brings its main window forward (the
// oldest it shows, restored if minimised) and answers with its own
// display, so that a launch on another display can tell the user where
// the program is.

#include <string>

class BMessage;

namespace BPrivate {

// In the second launch: what the instance is told.
void add_relaunch_context(BMessage* launch);
// In the second launch: says on standard error when the instance runs on
// another display than the one this launch was given.
void report_relaunch_answer(const BMessage& reply);

// In the running instance: true when message is a handed-over launch.
bool is_relaunch(const BMessage* message);
// In the running instance: brings the application forward and answers.
void answer_relaunch(BMessage* message);

// The screen's part of that, which lies above this layer: hands the
// launch's activation token and startup id over (either may be NULL),
// brings the main window forward and gives the display's name; false
// without a screen. The screen sets it as the library loads.
typedef bool (*relaunch_screen_hook)(const char* activationToken,
	const char* startupId, std::string* displayName);
void set_relaunch_screen_hook(relaunch_screen_hook hook);

} // namespace BPrivate

#endif
