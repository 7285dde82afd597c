/*
 * Runs real loopers on their own threads and checks how BMessenger delivers messages and brings
 * replies back. One looper answers according to the code it receives and notes the status of its
 * replies; a second one collects asynchronous replies. Both publish through atomics, which the
 * tests poll from their own thread. A status of B_NO_INIT means that nothing has been noted yet,
 * so a test has to wait for it to change before it compares.
 */
#include <AppDefs.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "TestEnvironment.h"

namespace {

// Answers as each test needs: 'echo' with its "value" plus one, 'slow'
// after "delay" microseconds, 'mute' never (the message is deleted
// unanswered), 'twic' twice, 'ask ' by asking its sender back.
class Answerer : public BLooper {
public:
	Answerer() :
		BLooper("answerer")
	{
	}

	// The status is stored after SendReply() returns, by which time a waiting sender may already
	// be running again. Tests therefore wait for the status even when they hold the reply.
	void MessageReceived(BMessage* message) override
	{
		switch (message->what) {
			case 'echo': {
				BMessage reply('ecco');
				reply.AddInt32("value", message->GetInt32("value", 0) + 1);
				fReplyStatus = message->SendReply(&reply);
				break;
			}
			case 'slow':
				snooze(message->GetInt64("delay", 0));
				fReplyStatus = message->SendReply('late');
				break;
			case 'mute':
				break;
			case 'twic':
				fReplyStatus = message->SendReply('one ');
				fSecondStatus = message->SendReply('two ');
				break;
			case 'ask ': {
				BMessage question('quiz');
				BMessage answer;
				// Blocks this looper's thread until the question is answered, so the answer must
				// come from another thread.
				fReplyStatus = message->SendReply(&question, &answer);
				// Stored after fReplyStatus, so a test that sees the answer can read the status
				// without waiting again.
				fAnswer = answer.what;
				break;
			}
			case 'self': {
				BMessage reply;
				// Would wait for a reply that only this very thread could give.
				fReplyStatus = BMessenger(this).SendMessage('echo', &reply);
				break;
			}
			default:
				BLooper::MessageReceived(message);
		}
	}

	std::atomic<status_t> fReplyStatus{B_NO_INIT};
	std::atomic<status_t> fSecondStatus{B_NO_INIT};
	std::atomic<uint32> fAnswer{0};
};


// Collects the asynchronous replies it is named for.
class ReplyCatcher : public BLooper {
public:
	ReplyCatcher() :
		BLooper("catcher")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// Answered without being counted, so fCount covers only the messages that are recorded
		// below.
		if (message->what == 'quiz') {
			message->SendReply('sure');
			return;
		}
		fWhat = message->what;
		fValue = message->GetInt32("value", -1);
		fIsReply = message->IsReply();
		fThread = find_thread(NULL);
		// Raised last: a test that sees the new count also sees the values stored before it.
		fCount++;
	}

	std::atomic<uint32> fWhat{0};
	std::atomic<int32> fValue{-1};
	std::atomic<bool> fIsReply{false};
	std::atomic<thread_id> fThread{-1};
	std::atomic<int> fCount{0};
};


class MessengerTest : public testing::Test {
protected:
	void SetUp() override
	{
		// Never deleted by the fixture: a looper deletes itself in Quit(), which needs the lock,
		// hence TearDown().
		fAnswerer = new Answerer;
		fAnswerer->Run();
		fTarget = BMessenger(fAnswerer);
	}

	void TearDown() override
	{
		if (fAnswerer->Lock())
			fAnswerer->Quit();
	}

	Answerer* fAnswerer;
	BMessenger fTarget;
};

} // unnamed namespace


TEST_F(MessengerTest, SynchronousReplyComesBackToTheWaitingSender)
{
	BMessage request('echo');
	request.AddInt32("value", 41);
	BMessage reply;
	ASSERT_EQ(fTarget.SendMessage(&request, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ecco');
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	EXPECT_TRUE(reply.IsReply());
	// The reply may arrive before the looper has noted its status.
	ASSERT_TRUE(
		wait_for([&] { return fAnswerer->fReplyStatus.load() != B_NO_INIT; }));
	EXPECT_EQ(fAnswerer->fReplyStatus.load(), B_OK);
	// The caller's message is its own and left as it was.
	EXPECT_FALSE(request.WasDelivered());
	EXPECT_FALSE(request.IsSourceWaiting());
}


TEST_F(MessengerTest, ManySendersEachGetTheirOwnReply)
{
	std::atomic<int> right{0};
	std::vector<std::thread> senders;
	for (int32 t = 0; t < 8; t++) {
		senders.emplace_back([&, t] {
			for (int32 i = 0; i < 25; i++) {
				BMessage request('echo');
				// Gives each request its own number: sender 3 in round 7 sends 3007 and accepts
				// only 3008. The default of 0 for a missing value never matches, as the smallest
				// expected answer is 1.
				request.AddInt32("value", t * 1000 + i);
				BMessage reply;
				if (fTarget.SendMessage(&request, &reply) == B_OK
					&& reply.GetInt32("value", 0) == t * 1000 + i + 1)
					right++;
			}
		});
	}
	for (std::thread& sender : senders)
		sender.join();
	// 8 senders with 25 requests each.
	EXPECT_EQ(right.load(), 200);
}


TEST_F(MessengerTest, ReplyTimeoutEndsTheWaitAndALateReplyIsHarmless)
{
	// The reply comes long after the timeout, so that a loaded machine's
	// scheduling delay cannot be taken for the wait lasting until the reply.
	BMessage request('slow');
	// The reply is due after 2 s, the wait ends after 50 ms, and anything below 1.9 s passes as
	// having ended early.
	request.AddInt64("delay", 2000000);
	BMessage reply;
	bigtime_t start = system_time();
	EXPECT_EQ(fTarget.SendMessage(&request, &reply, B_INFINITE_TIMEOUT, 50000),
		B_TIMED_OUT);
	EXPECT_LT(system_time() - start, 1900000);

	// The late reply finds no slot; the looper goes on answering.
	ASSERT_TRUE(
		wait_for([&] { return fAnswerer->fReplyStatus.load() != B_NO_INIT; }));
	EXPECT_EQ(fAnswerer->fReplyStatus.load(), B_BAD_PORT_ID);
	BMessage echo('echo');
	ASSERT_EQ(fTarget.SendMessage(&echo, &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ecco');
}


TEST_F(MessengerTest, UnansweredMessageGivesNoReply)
{
	BMessage reply;
	// B_OK speaks only of the delivery; that no answer came is told by the reply's code.
	ASSERT_EQ(fTarget.SendMessage('mute', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
	// A code nobody handles ends the chain unanswered as well.
	ASSERT_EQ(fTarget.SendMessage('unkn', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_MESSAGE_NOT_UNDERSTOOD);
}


TEST_F(MessengerTest, SecondReplyToAWaitingSenderIsRefused)
{
	BMessage reply;
	ASSERT_EQ(fTarget.SendMessage('twic', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'one ');
	// The first reply already released the sender, so the second status may still be missing.
	ASSERT_TRUE(
		wait_for([&] { return fAnswerer->fSecondStatus.load() != B_NO_INIT; }));
	EXPECT_EQ(fAnswerer->fSecondStatus.load(), B_DUPLICATE_REPLY);
}


TEST_F(MessengerTest, AsynchronousReplyReachesTheReplyHandlerOnItsThread)
{
	ReplyCatcher* catcher = new ReplyCatcher;
	thread_id catcherThread = catcher->Run();
	BMessage request('echo');
	request.AddInt32("value", 6);
	ASSERT_EQ(fTarget.SendMessage(&request, catcher), B_OK);
	ASSERT_TRUE(wait_for([&] { return catcher->fCount.load() == 1; }));
	EXPECT_EQ(catcher->fWhat.load(), (uint32)'ecco');
	EXPECT_EQ(catcher->fValue.load(), 7);
	EXPECT_TRUE(catcher->fIsReply.load());
	EXPECT_EQ(catcher->fThread.load(), catcherThread);

	// Without a reply handler (and no application) the reply has nowhere
	// to go; the target learns it.
	ASSERT_TRUE(
		wait_for([&] { return fAnswerer->fReplyStatus.load() == B_OK; }));
	// Reset only after the first status has been seen; otherwise a late store from the first
	// request could be taken for the result of the second.
	fAnswerer->fReplyStatus = B_NO_INIT;
	ASSERT_EQ(fTarget.SendMessage('echo'), B_OK);
	ASSERT_TRUE(
		wait_for([&] { return fAnswerer->fReplyStatus.load() != B_NO_INIT; }));
	EXPECT_EQ(fAnswerer->fReplyStatus.load(), B_BAD_REPLY);

	ASSERT_TRUE(catcher->Lock());
	catcher->Quit();
}


TEST_F(MessengerTest, ReplyCanWaitForAnAnswerOfItsOwn)
{
	ReplyCatcher* catcher = new ReplyCatcher;
	catcher->Run();
	// The 'quiz' goes to the catcher as the reply to 'ask ', and the catcher's 'sure' goes back to
	// the answerer, which is still waiting for it.
	ASSERT_EQ(fTarget.SendMessage('ask ', catcher), B_OK);
	ASSERT_TRUE(wait_for([&] { return fAnswerer->fAnswer.load() != 0; }));
	EXPECT_EQ(fAnswerer->fReplyStatus.load(), B_OK);
	EXPECT_EQ(fAnswerer->fAnswer.load(), (uint32)'sure');
	ASSERT_TRUE(catcher->Lock());
	catcher->Quit();
}


TEST_F(MessengerTest, WaitingOnTheOwnLoopIsRefused)
{
	// Sent without waiting, so that only the looper's own request is put to the test.
	ASSERT_EQ(fTarget.SendMessage('self'), B_OK);
	ASSERT_TRUE(
		wait_for([&] { return fAnswerer->fReplyStatus.load() != B_NO_INIT; }));
	EXPECT_EQ(fAnswerer->fReplyStatus.load(), B_MESSAGE_TO_SELF);
}


TEST_F(MessengerTest, TargetAndLockTargetReachTheLiveLooper)
{
	BLooper* looper = NULL;
	EXPECT_EQ(fTarget.Target(&looper), fAnswerer);
	EXPECT_EQ(looper, fAnswerer);
	EXPECT_TRUE(fTarget.IsTargetLocal());
	ASSERT_TRUE(fTarget.LockTarget());
	EXPECT_TRUE(fAnswerer->IsLocked());
	// LockTarget() leaves the looper locked by this thread, and it could handle nothing more until
	// released.
	fAnswerer->Unlock();

	// Without a handler the messenger means the looper's preferred one: Target() gives NULL but
	// still reports the looper, and the two messengers differ.
	BMessenger preferred(NULL, fAnswerer);
	EXPECT_EQ(preferred.Target(&looper), nullptr);
	EXPECT_EQ(looper, fAnswerer);
	EXPECT_NE(preferred, fTarget);
	EXPECT_TRUE(preferred < fTarget || fTarget < preferred);
}


TEST(MessengerDeadTargetTest, PendingSynchronousSenderLearnsOfTheQuit)
{
	// The looper quits with a synchronous request still queued.
	Answerer* answerer = new Answerer;
	// Run() is not called, so nothing takes the request out of the queue before the quit.
	BMessenger target(answerer);
	BMessage reply;
	std::thread sender(
		[&] { EXPECT_EQ(target.SendMessage('echo', &reply), B_OK); });
	// Quitting sooner could leave the sender without a looper to send to, which is a different
	// case.
	while (!answerer->IsMessageWaiting())
		snooze(1000);
	answerer->Quit();
	// Has to come before the check, since the sender's thread writes to reply.
	sender.join();
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
}
