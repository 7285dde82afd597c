/*
 * Keeps the process's windows and a messenger for each, plus an activity counter. register_window
 * adds an unset messenger, set_window_running fills it in, and window_messengers copies out the
 * filled ones. One mutex guards both lists; the counter is atomic and needs none.
 */
#include "interface/WindowRegistry.h"

#include <Messenger.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#if __has_include("app/AppPrivate.h")
#include "app/AppPrivate.h"
#define HAVE_APP_PRIVATE 1
#endif

namespace BPrivate {

namespace {

// Never destroyed: window threads may still quit while the process exits.
struct Registry {
	std::mutex lock;
	std::vector<BWindow*> windows;
	// Entry i belongs to windows[i]; add and erase in both under one lock.
	std::vector<BMessenger> messengers;
};

Registry&
registry()
{
	static Registry* instance = new Registry;
	return *instance;
}

std::atomic<uint64> sActivity{0};

} // namespace

void register_window(BWindow* window)
{
	{
		// The block ends the lock before AppPrivate is called. A duplicate leaves the whole
		// function, so AddWindow is not repeated.
		std::lock_guard<std::mutex> guard(registry().lock);
		if (std::find(registry().windows.begin(), registry().windows.end(), window) != registry().windows.end())
			return;
		registry().windows.push_back(window);
		registry().messengers.push_back(BMessenger());
	}
#if HAVE_APP_PRIVATE
	AppPrivate::AddWindow(window);
#endif
}

void unregister_window(BWindow* window)
{
	{
		std::lock_guard<std::mutex> guard(registry().lock);
		auto it = std::find(registry().windows.begin(), registry().windows.end(), window);
		if (it == registry().windows.end())
			return;
		// Goes first, because erasing from windows would invalidate the iterator that gives the
		// index.
		registry().messengers.erase(registry().messengers.begin() + (it - registry().windows.begin()));
		registry().windows.erase(it);
	}
#if HAVE_APP_PRIVATE
	AppPrivate::RemoveWindow(window);
#endif
}

void set_window_running(BWindow* window)
{
	std::lock_guard<std::mutex> guard(registry().lock);
	auto it = std::find(registry().windows.begin(), registry().windows.end(), window);
	if (it != registry().windows.end())
		registry().messengers[it - registry().windows.begin()] = BMessenger(window);
}

std::vector<BMessenger> window_messengers()
{
	std::lock_guard<std::mutex> guard(registry().lock);
	std::vector<BMessenger> running;
	for (const BMessenger& messenger : registry().messengers) {
		// Leaves out entries still waiting for set_window_running.
		if (messenger.Port() >= 0 || messenger.HandlerToken() != B_NULL_TOKEN)
			running.push_back(messenger);
	}
	return running;
}

void note_window_activity()
{
	sActivity++;
}

uint64 window_activity()
{
	return sActivity.load();
}

} // namespace BPrivate
