#include "AppPrivate.h"

#include "Delivery.h"
#include "LooperPrivate.h"
#include "PortRegistry.h"
#include "support/MutexLocker.h"

#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

#include <algorithm>
#include <atomic>
#include <vector>

namespace BPrivate {

namespace {

const bigtime_t kGoneTimeout = 10000000;

struct WindowEntry {
	BWindow* window;
	port_id port;
	int32 token;
	// Set once the window's loop runs.
	BMessenger messenger;
};

// Never destroyed: window threads may still quit while the process exits.
struct WindowList {
	Mutex mutex;
	std::vector<WindowEntry> windows GUARDED_BY(mutex);
};

WindowList&
window_list()
{
	static WindowList* list = new WindowList;
	return *list;
}


std::atomic<uint64> sWindowActivity{0};


std::vector<WindowEntry>::iterator
find_entry(std::vector<WindowEntry>& windows, BWindow* window)
{
	return std::find_if(windows.begin(), windows.end(),
		[window](const WindowEntry& entry) { return entry.window == window; });
}


// Asks one window, on its own thread when it runs. True when it quit.
bool
quit_window(const WindowEntry& entry)
{
	PortRegistry& registry = PortRegistry::Default();
	std::shared_ptr<LooperCore> core = registry.FindLooper(entry.port);
	if (core == NULL || core->dead)
		return true;

	if (!core->running) {
		std::shared_ptr<LooperCore> locked;
		if (registry.LockLooper(entry.port, B_INFINITE_TIMEOUT, &locked)
			!= B_OK)
			return true;
		BLooper* window = core->looper;
		if (window->QuitRequested()) {
			window->Quit();
			return true;
		}
		window->Unlock();
		return false;
	}

	BMessenger messenger;
	messenger.SetTo(current_team(), entry.port, entry.token);
	BMessage request(B_QUIT_REQUESTED);
	BMessage reply;
	status_t status = messenger.SendMessage(&request, &reply);
	if (status != B_OK)
		return status != B_MESSAGE_TO_SELF;
	bool quit;
	if (reply.what != B_REPLY || reply.FindBool("result", &quit) != B_OK) {
		// Deleted unanswered: it quit if it is on its way out.
		quit = core->quitting || core->dead;
	}
	// A window that agreed goes away on its own thread; wait for that, so
	// that no window outlives the application's loop. Bounded, in case a
	// window agrees and then stays.
	if (quit)
		core->WaitGone(kGoneTimeout);
	return quit;
}

} // unnamed namespace


void
AppPrivate::AddWindow(BWindow* window, port_id port, int32 token)
{
	if (window == NULL)
		return;
	WindowList& list = window_list();
	MutexLocker guard(list.mutex);
	if (find_entry(list.windows, window) != list.windows.end())
		return;
	list.windows.push_back(WindowEntry{window, port, token, BMessenger()});
}


void
AppPrivate::RemoveWindow(BWindow* window)
{
	WindowList& list = window_list();
	MutexLocker guard(list.mutex);
	auto entry = find_entry(list.windows, window);
	if (entry != list.windows.end())
		list.windows.erase(entry);
}


int32
AppPrivate::CountWindows()
{
	WindowList& list = window_list();
	MutexLocker guard(list.mutex);
	return (int32)list.windows.size();
}


BWindow*
AppPrivate::WindowAt(int32 index)
{
	WindowList& list = window_list();
	MutexLocker guard(list.mutex);
	if (index < 0 || index >= (int32)list.windows.size())
		return NULL;
	return list.windows[index].window;
}


void
AppPrivate::SetWindowRunning(BWindow* window, const BMessenger& messenger)
{
	WindowList& list = window_list();
	MutexLocker guard(list.mutex);
	auto entry = find_entry(list.windows, window);
	if (entry != list.windows.end())
		entry->messenger = messenger;
}


std::vector<BMessenger>
AppPrivate::RunningWindows()
{
	WindowList& list = window_list();
	MutexLocker guard(list.mutex);
	std::vector<BMessenger> running;
	for (const WindowEntry& entry : list.windows) {
		if (entry.messenger.Port() >= 0
			|| entry.messenger.HandlerToken() != B_NULL_TOKEN)
			running.push_back(entry.messenger);
	}
	return running;
}


void
AppPrivate::NoteWindowActivity()
{
	sWindowActivity++;
}


uint64
AppPrivate::WindowActivity()
{
	return sWindowActivity.load();
}


bool
AppPrivate::QuitAllWindows()
{
	std::vector<WindowEntry> windows;
	{
		WindowList& list = window_list();
		MutexLocker guard(list.mutex);
		windows = list.windows;
	}
	for (const WindowEntry& entry : windows) {
		if (!quit_window(entry))
			return false;
	}
	return true;
}

} // namespace BPrivate
