#ifndef _RECORDED_HOOKS_H
#define _RECORDED_HOOKS_H

#include "LockedList.h"

#include "testing/Harness.h"

#include <Entry.h>
#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <Point.h>
#include <Window.h>

#include <atomic>
#include <string>
#include <vector>

// What the backend tests' views and windows record of their hooks on their
// window's thread, for the test's thread to wait for and look at.
struct Seen {
	std::string kind;
	BPoint where;
	uint32 transit = 0;
	uint32 dragWhat = 0;
	bool withDrag = false;
	uint32 buttons = 0;
	uint32 modifiers = 0;
	std::string bytes;
	uint32 what = 0;
	bool onWindowThread = false;
	bool dropped = false;
	BPoint dropPoint;
	std::vector<std::string> refs;
};


class Log : public LockedList<Seen> {
public:
	std::vector<Seen> Of(const char* kind) const
	{
		return Where([&](const Seen& seen) { return seen.kind == kind; });
	}

	bool WaitFor(const char* kind, size_t count = 1)
	{
		return BTesting::WaitFor([&]() { return Of(kind).size() >= count; },
			20000000);
	}
};


// The paths of a message's "refs", "?" for one that names none.
inline std::vector<std::string>
ref_paths(const BMessage* message)
{
	std::vector<std::string> paths;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BPath path(&ref);
		paths.push_back(path.InitCheck() == B_OK ? path.Path() : "?");
	}
	return paths;
}


// A window that records its quit requests, and refuses them on demand.
class QuitRecordingWindow : public BWindow {
public:
	QuitRecordingWindow(BRect frame, const char* title, Log* log) :
		BWindow(frame, title, B_TITLED_WINDOW,
			B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS),
		fLog(log)
	{
	}

	bool QuitRequested() override
	{
		Seen seen;
		seen.kind = "quit requested";
		seen.onWindowThread = find_thread(NULL) == Thread();
		fLog->Add(seen);
		return !fRefuses;
	}

	// Says no to the next close requests.
	std::atomic<bool> fRefuses{false};

private:
	Log* fLog;
};

#endif // _RECORDED_HOOKS_H
