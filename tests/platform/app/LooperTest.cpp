#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HandlerGate.h"
#include "TestEnvironment.h"

namespace {

// What a handler saw of one message.
struct Seen {
	uint32 what;
	// -1 when the message carried no "sequence" field.
	int32 sequence;
	thread_id thread;
	bool locked;
	// Not a copy: it points at a literal or at what Name() returned, so read it while the handler
	// still exists.
	const char* handler;
};

// A thread-safe log that tests wait on.
class Log {
public:
	void Add(const Seen& seen)
	{
		std::lock_guard<std::mutex> guard(fMutex);
		fSeen.push_back(seen);
		fChanged.notify_all();
	}

	// Returns true once at least count entries exist, and false when the timeout, in microseconds
	// and ten seconds by default, runs out first. The condition is tested under the mutex, so
	// entries added before the call count too.
	bool WaitFor(size_t count, bigtime_t timeout = 10000000)
	{
		std::unique_lock<std::mutex> guard(fMutex);
		return fChanged.wait_for(guard, std::chrono::microseconds(timeout),
			[&] { return fSeen.size() >= count; });
	}

	// Hands out a copy, so callers can index it without the mutex while looper threads go on
	// adding.
	std::vector<Seen> Entries()
	{
		std::lock_guard<std::mutex> guard(fMutex);
		return fSeen;
	}

private:
	std::mutex fMutex;
	std::condition_variable fChanged;
	std::vector<Seen> fSeen;
};


class RecordingHandler : public BHandler {
public:
	RecordingHandler(const char* name, Log* log) :
		BHandler(name),
		fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// Left to the base class and kept out of the log, so that WaitFor counts only the tests'
		// own messages.
		if (message->what == B_NO_REPLY) {
			BHandler::MessageReceived(message);
			return;
		}
		// IsLocked answers for the calling thread, so this records whether the thread running the
		// handler holds the lock.
		fLog->Add(Seen{message->what, message->GetInt32("sequence", -1),
			find_thread(NULL), Looper()->IsLocked(), Name()});
		if (message->what == 'ping')
			message->SendReply('pong');
	}

private:
	Log* fLog;
};


class TestLooper : public BLooper {
public:
	TestLooper(Log* log, std::atomic<bool>* deleted = NULL) :
		BLooper("test looper"),
		fLog(log),
		fDeleted(deleted)
	{
	}
	~TestLooper() override
	{
		// The flag belongs to the test, because no member could be read once the looper is gone.
		if (fDeleted != NULL)
			*fDeleted = true;
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'detc') {
			// Detaching takes the message away from the loop, so whoever reads fDetached has to
			// delete it. Nothing is logged for this code.
			fDetached = DetachCurrentMessage();
			return;
		}
		fLog->Add(Seen{message->what, message->GetInt32("sequence", -1),
			find_thread(NULL), IsLocked(), "looper"});
		if (message->what == 'ping')
			message->SendReply('pong');
	}

	bool QuitRequested() override { return fMayQuit; }

	void DispatchMessagesDone() override
	{
		// Both flags keep their verdict: one call without the lock turns fDrainedLocked false for
		// good, and one call with a message waiting turns fDrainedWithQueue true for good. A
		// single look at the end therefore covers all calls.
		fDrained++;
		fDrainedLocked = fDrainedLocked && IsLocked();
		fDrainedWithQueue = fDrainedWithQueue || IsMessageWaiting();
	}

	std::atomic<bool> fMayQuit{true};
	std::atomic<int> fDrained{0};
	std::atomic<bool> fDrainedLocked{true};
	std::atomic<bool> fDrainedWithQueue{false};
	BMessage* fDetached = NULL;

private:
	Log* fLog;
	std::atomic<bool>* fDeleted;
};


// Quits a running looper from the test thread and waits until it is gone.
void
quit_looper(BLooper* looper)
{
	// Quit is called with the lock held, and there is no Unlock afterwards because the looper no
	// longer exists.
	ASSERT_TRUE(looper->Lock());
	looper->Quit();
}

} // unnamed namespace


TEST(LooperTest, ConstructorLocksAndRunHandsTheLockToTheLoop)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	EXPECT_TRUE(looper->IsLocked());
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));
	EXPECT_EQ(looper->CountLocks(), 1);

	thread_id thread = looper->Run();
	ASSERT_GT(thread, 0);
	EXPECT_NE(thread, find_thread(NULL));
	EXPECT_EQ(looper->Thread(), thread);
	// This thread never called Unlock; Run itself took the constructor's lock away from it.
	EXPECT_FALSE(looper->IsLocked());
	EXPECT_EQ(BLooper::LooperForThread(thread), looper);
	EXPECT_EQ(find_thread("test looper"), thread);
	// A looper that is already running refuses a second Run and keeps its thread.
	EXPECT_EQ(looper->Run(), B_BAD_THREAD_STATE);
	quit_looper(looper);
}


TEST(LooperTest, MessagesArriveInOrderOnTheLooperThreadWithTheLockHeld)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	RecordingHandler* handler = new RecordingHandler("handler", &log);
	looper->AddHandler(handler);
	// Posted before Run: they wait in the queue.
	for (int32 i = 0; i < 50; i++) {
		BMessage message('seq ');
		message.AddInt32("sequence", i);
		// Even numbers go to the handler and odd ones to the looper, through one queue, so the
		// order must hold across targets.
		ASSERT_EQ(looper->PostMessage(&message,
					  i % 2 == 0 ? (BHandler*)handler : looper),
			B_OK);
	}
	thread_id thread = looper->Run();
	BMessenger messenger(handler);
	for (int32 i = 50; i < 100; i++) {
		BMessage message('seq ');
		message.AddInt32("sequence", i);
		ASSERT_EQ(messenger.SendMessage(&message), B_OK);
	}
	ASSERT_TRUE(log.WaitFor(100));

	std::vector<Seen> seen = log.Entries();
	for (int32 i = 0; i < 100; i++) {
		EXPECT_EQ(seen[i].sequence, i);
		EXPECT_EQ(seen[i].thread, thread);
		EXPECT_TRUE(seen[i].locked);
		// Message 3 was posted to the looper and 4 to the handler; 51 is odd too, but went through
		// the messenger, which names the handler.
		EXPECT_STREQ(seen[i].handler,
			i < 50 && i % 2 == 1 ? "looper" : "handler");
	}
	ASSERT_TRUE(looper->Lock());
	// Removed while we hold the lock, so the loop cannot be dispatching to the handler when it is
	// deleted.
	looper->RemoveHandler(handler);
	delete handler;
	looper->Quit();
}


TEST(LooperTest, LockIsRecursiveAndOwnedByOneThread)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	looper->Run();

	ASSERT_TRUE(looper->Lock());
	ASSERT_TRUE(looper->Lock());
	EXPECT_EQ(looper->CountLocks(), 2);
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));

	status_t other = B_OK;
	bigtime_t waited = 0;
	std::thread([&] {
		bigtime_t start = system_time();
		other = looper->LockWithTimeout(100000);
		waited = system_time() - start;
		EXPECT_FALSE(looper->IsLocked());
	}).join();
	EXPECT_EQ(other, B_TIMED_OUT);
	EXPECT_GE(waited, 90000);

	// One level released: still ours.
	looper->Unlock();
	std::thread([&] { other = looper->LockWithTimeout(0); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);

	// Messages wait while we hold the lock: the handler runs with it held,
	// so only after we let it go.
	ASSERT_EQ(looper->PostMessage('wait'), B_OK);
	looper->Unlock();
	ASSERT_TRUE(log.WaitFor(1));
	EXPECT_TRUE(log.Entries()[0].locked);
	EXPECT_NE(log.Entries()[0].thread, find_thread(NULL));

	std::thread([&] {
		other = looper->LockWithTimeout(5000000);
		if (other == B_OK)
			looper->Unlock();
	}).join();
	EXPECT_EQ(other, B_OK);
	quit_looper(looper);
}


TEST(LooperTest, TargetIsTheNamedHandlerElseThePreferredElseTheLooper)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	RecordingHandler* named = new RecordingHandler("named", &log);
	RecordingHandler* preferred = new RecordingHandler("preferred", &log);
	looper->AddHandler(named);
	looper->AddHandler(preferred);
	looper->Run();

	ASSERT_EQ(BMessenger(NULL, looper).SendMessage('pref'), B_OK);
	// The first message must be handled while no preferred handler is set, hence the wait before
	// the change.
	ASSERT_TRUE(log.WaitFor(1));
	ASSERT_TRUE(looper->Lock());
	looper->SetPreferredHandler(preferred);
	looper->Unlock();
	ASSERT_EQ(BMessenger(NULL, looper).SendMessage('pref'), B_OK);
	ASSERT_EQ(looper->PostMessage('pref', NULL), B_OK);
	ASSERT_EQ(looper->PostMessage('name', named), B_OK);
	// Without a handler argument the message is for the looper itself, even now that a preferred
	// handler is set; the explicit NULL above chooses the preferred one.
	ASSERT_EQ(looper->PostMessage('self'), B_OK);
	ASSERT_TRUE(log.WaitFor(5));

	std::vector<Seen> seen = log.Entries();
	EXPECT_STREQ(seen[0].handler, "looper");
	EXPECT_STREQ(seen[1].handler, "preferred");
	EXPECT_STREQ(seen[2].handler, "preferred");
	EXPECT_STREQ(seen[3].handler, "named");
	EXPECT_STREQ(seen[4].handler, "looper");

	// A handler of another looper cannot be posted to here.
	RecordingHandler stranger("stranger", &log);
	EXPECT_EQ(looper->PostMessage('name', &stranger), B_MISMATCHED_VALUES);

	ASSERT_TRUE(looper->Lock());
	// Removal also clears the preferred role, so the looper keeps no pointer to the handler
	// deleted below. Removing it again just returns false.
	EXPECT_TRUE(looper->RemoveHandler(preferred));
	EXPECT_EQ(looper->PreferredHandler(), nullptr);
	EXPECT_FALSE(looper->RemoveHandler(preferred));
	looper->Unlock();
	delete preferred;
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(named);
	looper->Quit();
	delete named;
}


TEST(LooperTest, HandlersAreListedInOrderAndLockTheirLooper)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	// Positions are counted from here, so the test does not depend on how many handlers a new
	// looper lists.
	int32 own = looper->CountHandlers();
	RecordingHandler* first = new RecordingHandler("first", &log);
	RecordingHandler* second = new RecordingHandler("second", &log);
	looper->AddHandler(first);
	looper->AddHandler(second);
	EXPECT_EQ(looper->CountHandlers(), own + 2);
	EXPECT_EQ(looper->HandlerAt(own), first);
	EXPECT_EQ(looper->HandlerAt(own + 1), second);
	EXPECT_EQ(looper->HandlerAt(own + 2), nullptr);
	EXPECT_EQ(looper->HandlerAt(-1), nullptr);
	looper->Run();

	// A handler locks and unlocks its looper; while one thread holds it,
	// another's attempt times out.
	ASSERT_TRUE(second->LockLooper());
	EXPECT_EQ(looper->LockingThread(), find_thread(NULL));
	status_t other = B_OK;
	std::thread([&] { other = second->LockLooperWithTimeout(10000); }).join();
	EXPECT_EQ(other, B_TIMED_OUT);
	EXPECT_TRUE(looper->RemoveHandler(first));
	// The list closes up: second moves from own + 1 to own.
	EXPECT_EQ(looper->HandlerAt(own), second);
	second->UnlockLooper();
	EXPECT_FALSE(looper->IsLocked());
	std::thread([&] {
		other = second->LockLooperWithTimeout(5000000);
		if (other == B_OK)
			second->UnlockLooper();
	}).join();
	EXPECT_EQ(other, B_OK);

	// Out of its looper, a handler has nothing to lock.
	EXPECT_FALSE(first->LockLooper());
	EXPECT_EQ(first->LockLooperWithTimeout(0), B_BAD_VALUE);
	delete first;
	ASSERT_TRUE(looper->Lock());
	looper->RemoveHandler(second);
	looper->Quit();
	delete second;
}


TEST(LooperTest, MessageToARemovedHandlerIsDroppedAndItsWaitingSenderTold)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	RecordingHandler* handler = new RecordingHandler("handler", &log);
	looper->AddHandler(handler);
	BMessenger messenger(handler);
	EXPECT_TRUE(messenger.IsValid());

	// Queued for the handler, which leaves before the loop runs.
	BMessage reply;
	// A send that waits for its reply blocks, and the loop is not running yet, so it needs a
	// thread of its own.
	std::thread sender([&] {
		BMessage ping('ping');
		EXPECT_EQ(messenger.SendMessage(&ping, &reply), B_OK);
	});
	ASSERT_TRUE(looper->IsLocked());
	// The handler may leave only after the ping was queued; otherwise the send would fail at once
	// instead of being dropped later.
	while (!looper->IsMessageWaiting())
		snooze(1000);
	looper->RemoveHandler(handler);
	looper->Run();
	sender.join();
	// Delivery itself succeeded, so SendMessage returns B_OK and only the reply's code tells that
	// nobody answered.
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
	EXPECT_EQ(log.Entries().size(), 0u);

	EXPECT_FALSE(messenger.IsValid());
	// The looper still exists here, so the handler is at fault; once the looper is gone the error
	// is B_BAD_PORT_ID.
	EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_HANDLER);
	delete handler;
	quit_looper(looper);
}


TEST(LooperTest, UnattachedHandlerGivesAnInvalidMessenger)
{
	BHandler handler("alone");
	status_t status = B_OK;
	BMessenger messenger(&handler, NULL, &status);
	EXPECT_EQ(status, B_BAD_HANDLER);
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_PORT_ID);

	// The cast selects the constructor that takes a handler. With neither handler nor looper the
	// status is B_BAD_VALUE, unlike the unattached handler above.
	BMessenger none((BHandler*)NULL, NULL, &status);
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_FALSE(BMessenger().IsValid());
}


TEST(LooperTest, QuitFromAnotherThreadWaitsUntilTheLooperIsDeleted)
{
	Log log;
	std::atomic<bool> deleted{false};
	TestLooper* looper = new TestLooper(&log, &deleted);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_TRUE(messenger.IsValid());

	ASSERT_TRUE(looper->Lock());
	looper->Quit();
	// Checked without waiting, since Quit from another thread returns only after the deletion.
	EXPECT_TRUE(deleted);

	// Nothing of the looper is touched through its messenger any more.
	EXPECT_FALSE(messenger.IsValid());
	EXPECT_EQ(messenger.SendMessage('ping'), B_BAD_PORT_ID);
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage('ping', &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(messenger.LockTarget());
	EXPECT_EQ(messenger.LockTargetWithTimeout(1000), B_BAD_PORT_ID);
	// Starts as a non-null value that is never followed, to show that Target clears it.
	BLooper* target = (BLooper*)1;
	EXPECT_EQ(messenger.Target(&target), nullptr);
	EXPECT_EQ(target, nullptr);
}


TEST(LooperTest, NothingIsDispatchedAfterQuitFromAnotherThread)
{
	Log log;
	std::atomic<bool> deleted{false};
	TestLooper* looper = new TestLooper(&log, &deleted);
	looper->Run();
	BMessenger messenger(looper);

	// The loop takes the first message and waits for the lock we hold; a
	// synchronous one waits in the queue behind it.
	ASSERT_TRUE(looper->Lock());
	ASSERT_EQ(looper->PostMessage('late'), B_OK);
	ASSERT_TRUE(wait_for([&] { return !looper->IsMessageWaiting(); }));
	BMessage reply;
	std::thread sender(
		[&] { EXPECT_EQ(messenger.SendMessage('wait', &reply), B_OK); });
	ASSERT_TRUE(wait_for([&] { return looper->IsMessageWaiting(); }));
	// Both messages are lost: the one already taken is never logged, and the sender blocked on the
	// other is released with B_NO_REPLY.
	looper->Quit();
	sender.join();
	EXPECT_TRUE(deleted);
	EXPECT_TRUE(log.Entries().empty());
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
}


TEST(LooperTest, QuitBeforeRunDeletesOnTheCallingThread)
{
	Log log;
	std::atomic<bool> deleted{false};
	TestLooper* looper = new TestLooper(&log, &deleted);
	BMessenger messenger(looper);
	// The constructor's lock is still ours, and with no loop thread to end, the deletion happens
	// inside this call.
	looper->Quit();
	EXPECT_TRUE(deleted);
	EXPECT_FALSE(messenger.IsValid());
}


TEST(LooperTest, QuitRequestedDecidesAndTheVerdictIsReplied)
{
	Log log;
	std::atomic<bool> deleted{false};
	TestLooper* looper = new TestLooper(&log, &deleted);
	looper->fMayQuit = false;
	looper->Run();
	BMessenger messenger(looper);

	BMessage reply;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_REPLY);
	// The default is the opposite of the expected verdict, so a reply without "result" would fail
	// too.
	EXPECT_FALSE(reply.GetBool("result", true));
	EXPECT_TRUE(messenger.IsValid());
	EXPECT_FALSE(deleted);

	looper->fMayQuit = true;
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED, &reply), B_OK);
	EXPECT_TRUE(reply.GetBool("result", false));
	// Deleted on its own thread, after the request was answered. The
	// subclass's destructor runs before BLooper's, which unregisters the
	// port: the messenger goes invalid a moment after "deleted" is set.
	EXPECT_TRUE(wait_for([&] { return deleted.load(); }));
	EXPECT_TRUE(wait_for([&] { return !messenger.IsValid(); }));
}


TEST(LooperTest, DetachedMessageOutlivesItsDispatch)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	looper->Run();
	BMessage detach('detc');
	detach.AddString("text", "kept");
	ASSERT_EQ(looper->PostMessage(&detach), B_OK);
	// 'detc' leaves no log entry, so this second message, handled after it, shows when it is done.
	ASSERT_EQ(looper->PostMessage('sync'), B_OK);
	ASSERT_TRUE(log.WaitFor(1));

	ASSERT_TRUE(looper->Lock());
	ASSERT_NE(looper->fDetached, nullptr);
	EXPECT_STREQ(looper->fDetached->GetString("text"), "kept");
	EXPECT_EQ(looper->CurrentMessage(), nullptr);
	delete looper->fDetached;
	looper->Quit();
}


TEST(LooperTest, DrainedQueueRunsTheHookWithTheLockHeld)
{
	Log log;
	TestLooper* looper = new TestLooper(&log);
	for (int32 i = 0; i < 20; i++)
		ASSERT_EQ(looper->PostMessage('burs'), B_OK);
	looper->Run();
	ASSERT_TRUE(log.WaitFor(20));
	// The last message is logged during its dispatch and the hook runs after that, so the log
	// alone does not tell that the hook has run.
	ASSERT_TRUE(wait_for([&] { return looper->fDrained.load() >= 1; }));

	ASSERT_TRUE(looper->Lock());
	// A burst queued at once drains once; the hook saw an empty queue.
	EXPECT_EQ(looper->fDrained.load(), 1);
	EXPECT_TRUE(looper->fDrainedLocked.load());
	EXPECT_FALSE(looper->fDrainedWithQueue.load());
	looper->Quit();
}


// A looper whose every message keeps it busy for a while, as a window
// flooded with work is. It counts the messages it began while another
// thread waited for its lock.
class BusyLooper : public BLooper {
public:
	// Room for the whole flood.
	BusyLooper() :
		BLooper("busy looper", 10, 20000)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// The loop holds the lock: more requests are waiting ones.
		if (CountLockRequests() > 1)
			fBegunWhileWaited++;
		bigtime_t until = system_time() + 200;
		while (system_time() < until) {
		}
		fHandled++;
	}

	std::atomic<int32> fHandled{0};
	std::atomic<int32> fBegunWhileWaited{0};
};


TEST(LooperTest, WaitingLockerGetsTheLockBeforeTheNextMessage)
{
	BusyLooper* looper = new BusyLooper;
	looper->Run();
	for (int32 i = 0; i < 20000; i++)
		ASSERT_EQ(looper->PostMessage('busy'), B_OK);

	// Each round waits while the loop keeps taking the lock for message
	// after message; the lock is handed over in turn, so once the request
	// waits only the message in hand (which may look after the request
	// came) goes first. Counted from the request's wait, not from the call,
	// which a loaded machine may hold back for many messages.
	for (int round = 0; round < 5; round++) {
		int32 before = looper->fBegunWhileWaited;
		ASSERT_EQ(looper->LockWithTimeout(5000000), B_OK) << "round " << round;
		EXPECT_LE(looper->fBegunWhileWaited - before, 1) << "round " << round;
		// The loop, with its next message, now waits behind us.
		EXPECT_TRUE(wait_for([&] { return looper->CountLockRequests() == 2; }))
			<< "round " << round;
		looper->Unlock();
		ASSERT_TRUE(looper->fHandled < 20000) << "the flood ran out";
	}
	quit_looper(looper);
}


namespace {

// Its thread waits in 'hold' until the gate opens; the test's messages are
// logged.
class HeldLooper : public BLooper {
public:
	HeldLooper(Log* log, int32 capacity) :
		BLooper("held looper", 10, capacity),
		fLog(log)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'hold') {
			fGate.Hold();
			return;
		}
		if (message->what == 'self') {
			for (int32 sequence = 1; sequence <= 3; sequence++) {
				BMessage next('next');
				next.AddInt32("sequence", sequence);
				if (PostMessage(&next) != B_OK)
					fRefused++;
			}
			return;
		}
		fLog->Add(Seen{message->what, message->GetInt32("sequence", -1),
			find_thread(NULL), IsLocked(), "looper"});
	}

	HandlerGate fGate;
	std::atomic<bool> fReleasing{false};
	std::atomic<int32> fRefused{0};

private:
	Log* fLog;
};

} // namespace


// A queue of two holds two: then a send without time fails at once, one
// with a timeout fails when it runs out, and a plain post waits until the
// looper takes a message. Nothing that was taken is lost.
TEST(LooperTest, FullQueueRefusesWaitsOrTimesOutAsAPortDoes)
{
	Log log;
	HeldLooper* looper = new HeldLooper(&log, 2);
	looper->Run();
	BMessenger messenger(looper);
	ASSERT_EQ(looper->PostMessage('hold'), B_OK);
	ASSERT_TRUE(looper->fGate.WaitUntilHeld());
	for (int32 sequence = 1; sequence <= 2; sequence++) {
		BMessage message('fill');
		message.AddInt32("sequence", sequence);
		ASSERT_EQ(messenger.SendMessage(&message, (BHandler*)NULL, 0), B_OK);
	}

	BMessage more('more');
	BMessage reply;
	EXPECT_EQ(messenger.SendMessage(&more, (BHandler*)NULL, 0), B_WOULD_BLOCK);
	EXPECT_EQ(messenger.SendMessage(&more, (BHandler*)NULL, 20000),
		B_TIMED_OUT);
	EXPECT_EQ(messenger.SendMessage(&more, &reply, 0, B_INFINITE_TIMEOUT),
		B_WOULD_BLOCK);

	// The post returns only once the looper has been let go and taken a
	// message; we let it go only after the post has begun.
	std::atomic<bool> posting{false};
	bool releasedFirst = false;
	status_t posted = B_ERROR;
	std::thread poster([&] {
		BMessage last('last');
		last.AddInt32("sequence", 3);
		posting = true;
		posted = looper->PostMessage(&last);
		releasedFirst = looper->fReleasing;
	});
	while (!posting)
		std::this_thread::yield();
	looper->fReleasing = true;
	looper->fGate.Open();
	poster.join();
	EXPECT_EQ(posted, B_OK);
	EXPECT_TRUE(releasedFirst);

	ASSERT_TRUE(log.WaitFor(3));
	std::vector<Seen> seen = log.Entries();
	ASSERT_EQ(seen.size(), 3u);
	for (int32 i = 0; i < 3; i++)
		EXPECT_EQ(seen[i].sequence, i + 1);
	quit_looper(looper);
}


// Nothing would ever make room for a looper waiting on its own queue: its
// own posts are taken beyond the capacity.
TEST(LooperTest, PostToItsOwnFullQueueNeverWaits)
{
	Log log;
	HeldLooper* looper = new HeldLooper(&log, 1);
	looper->Run();
	ASSERT_EQ(looper->PostMessage('self'), B_OK);
	ASSERT_TRUE(log.WaitFor(3));
	EXPECT_EQ(looper->fRefused.load(), 0);
	std::vector<Seen> seen = log.Entries();
	ASSERT_EQ(seen.size(), 3u);
	for (int32 i = 0; i < 3; i++)
		EXPECT_EQ(seen[i].sequence, i + 1);
	quit_looper(looper);
}
