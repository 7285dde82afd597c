#ifndef _WINDOW_REGISTRY_H
#define _WINDOW_REGISTRY_H

// The windows of this process, for the application's list and the test
// harness.

#include <Window.h>

#include <vector>

namespace BPrivate {

void register_window(BWindow* window);
void unregister_window(BWindow* window);
// The window's loop runs (from its first Show).
void set_window_running(BWindow* window);
// Messengers of the windows whose loops run, oldest first.
std::vector<BMessenger> window_messengers();
// Counts messages handled by windows: the harness waits until it stands.
void note_window_activity();
uint64 window_activity();

} // namespace BPrivate

#endif
