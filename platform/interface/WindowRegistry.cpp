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

std::mutex sLock;
std::vector<BWindow*> sWindows;
std::vector<BMessenger> sMessengers;
std::atomic<uint64> sActivity{0};

} // namespace

void register_window(BWindow* window)
{
	{
		std::lock_guard<std::mutex> guard(sLock);
		if (std::find(sWindows.begin(), sWindows.end(), window) != sWindows.end())
			return;
		sWindows.push_back(window);
		sMessengers.push_back(BMessenger());
	}
#if HAVE_APP_PRIVATE
	AppPrivate::AddWindow(window);
#endif
}

void unregister_window(BWindow* window)
{
	{
		std::lock_guard<std::mutex> guard(sLock);
		auto it = std::find(sWindows.begin(), sWindows.end(), window);
		if (it == sWindows.end())
			return;
		sMessengers.erase(sMessengers.begin() + (it - sWindows.begin()));
		sWindows.erase(it);
	}
#if HAVE_APP_PRIVATE
	AppPrivate::RemoveWindow(window);
#endif
}

void set_window_running(BWindow* window)
{
	std::lock_guard<std::mutex> guard(sLock);
	auto it = std::find(sWindows.begin(), sWindows.end(), window);
	if (it != sWindows.end())
		sMessengers[it - sWindows.begin()] = BMessenger(window);
}

std::vector<BMessenger> window_messengers()
{
	std::lock_guard<std::mutex> guard(sLock);
	std::vector<BMessenger> running;
	for (const BMessenger& messenger : sMessengers) {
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
