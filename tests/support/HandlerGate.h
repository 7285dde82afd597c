#ifndef _HANDLER_GATE_H
#define _HANDLER_GATE_H

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds a looper's thread in one of its handlers until the test lets it go,
// so that the test knows the looper is busy (its queue fills, nothing is
// taken) for as long as it needs.
class HandlerGate {
public:
	// On the looper's thread: waits until Open.
	void Hold()
	{
		std::unique_lock<std::mutex> guard(fLock);
		fHeld = true;
		fChanged.notify_all();
		fChanged.wait(guard, [this] { return fOpen; });
		fHeld = false;
	}

	// On the test's thread: whether a thread waits in Hold within 10 s.
	bool WaitUntilHeld()
	{
		std::unique_lock<std::mutex> guard(fLock);
		return fChanged.wait_for(guard, std::chrono::seconds(10),
			[this] { return fHeld; });
	}

	// Lets the held thread go, and any later Hold through at once.
	void Open()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fOpen = true;
		fChanged.notify_all();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	bool fHeld = false;
	bool fOpen = false;
};

#endif
