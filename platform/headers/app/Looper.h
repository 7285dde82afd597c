#ifndef _LOOPER_H
#define _LOOPER_H

#include <Handler.h>
#include <OS.h>

#include <memory>
#include <vector>

class BMessage;
class BMessenger;

#define B_LOOPER_PORT_DEFAULT_CAPACITY 200

namespace BPrivate {
class LooperPrivate;
}

// A thread with a message queue. The constructor returns with the looper
// locked by the calling thread; Run starts the thread and unlocks it.
// Quit (called with the lock held) ends the loop and deletes the looper:
// from the looper's own thread after the message at hand, from another
// thread before Quit returns. The queue holds portCapacity messages (the
// default for less than one): PostMessage to a full queue waits for room,
// BMessenger::SendMessage waits up to its timeout (B_WOULD_BLOCK for 0,
// else B_TIMED_OUT); the looper's own thread never waits for its own queue.
class BLooper : public BHandler {
public:
	BLooper(const char* name = NULL, int32 priority = 10,
		int32 portCapacity = B_LOOPER_PORT_DEFAULT_CAPACITY);
	BLooper(BMessage* archive);
	virtual ~BLooper();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	status_t PostMessage(uint32 command);
	status_t PostMessage(BMessage* message);
	status_t PostMessage(uint32 command, BHandler* handler,
		BHandler* replyTo = NULL);
	status_t PostMessage(BMessage* message, BHandler* handler,
		BHandler* replyTo = NULL);

	virtual void DispatchMessage(BMessage* message, BHandler* handler);
	virtual void MessageReceived(BMessage* message);
	// The message being dispatched, or NULL outside dispatching.
	BMessage* CurrentMessage() const;
	// Takes the current message away from the loop, which then does not
	// delete it.
	BMessage* DetachCurrentMessage();
	// NULL: the queue belongs to the looper's port and is not handed out.
	bool IsMessageWaiting() const;

	void AddHandler(BHandler* handler);
	bool RemoveHandler(BHandler* handler);
	int32 CountHandlers() const;
	BHandler* HandlerAt(int32 index) const;
	int32 IndexOf(BHandler* handler) const;

	BHandler* PreferredHandler() const;
	void SetPreferredHandler(BHandler* handler);

	virtual thread_id Run();
	virtual void Quit();
	virtual bool QuitRequested();
	bool Lock();
	void Unlock();
	bool IsLocked() const;
	status_t LockWithTimeout(bigtime_t timeout);
	thread_id Thread() const;
	team_id Team() const;
	static BLooper* LooperForThread(thread_id thread);

	thread_id LockingThread() const;
	int32 CountLocks() const;
	// The threads that hold the lock or wait for it.
	int32 CountLockRequests() const;

	// The port of this looper within its team; messengers address it.
	port_id Port() const;

protected:
	// Hook for subclasses with their own work after each turn of the loop
	// (a window runs its pending updates here). Runs with the looper locked.
	virtual void DispatchMessagesDone();

private:
	friend class BPrivate::LooperPrivate;
	struct Data;

	void _RemoveHandlers(const std::vector<BHandler*>& handlers);

	std::unique_ptr<Data> fData;
};

#endif
