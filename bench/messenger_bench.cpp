// Message delivery: posting to a looper, and synchronous round trips to a
// looper of this process and to an application in another process.
#include <Application.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "TempFolder.h"

namespace {

const char* kEchoSignature = "application/x-vnd.tuckbox-bench-echo";

// Answers 'echo' and counts everything else, so that a sender can tell when its posts have been
// handled.
class EchoLooper : public BLooper {
public:
	EchoLooper() :
		BLooper("echo")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'echo')
			message->SendReply('ecco');
		else
			fCount++;
	}

	// Atomic because the looper's thread adds to it while the benchmark's thread reads it.
	std::atomic<int64> fCount{0};
};


class EchoApp : public BApplication {
public:
	EchoApp() :
		BApplication(kEchoSignature)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'echo')
			message->SendReply('ecco');
		else
			BApplication::MessageReceived(message);
	}
};


pid_t sEchoPeer = -1;


void
BM_PostMessage(benchmark::State& state)
{
	EchoLooper* looper = new EchoLooper;
	looper->Run();
	BMessage message('post');
	message.AddString("text", "some payload");
	int64 posted = 0;
	for (auto _ : state) {
		looper->PostMessage(&message);
		posted++;
	}
	// Timing ends with the last post, when messages may still be queued; this waits until the
	// looper has handled them.
	while (looper->fCount.load() < posted)
		snooze(100);
	state.SetItemsProcessed(posted);
	// Quit() needs the looper locked and deletes it, so looper must not be used afterwards.
	looper->Lock();
	looper->Quit();
}
BENCHMARK(BM_PostMessage);


void
BM_LocalSynchronousRoundTrip(benchmark::State& state)
{
	EchoLooper* looper = new EchoLooper;
	looper->Run();
	BMessenger target(looper);
	BMessage request('echo');
	BMessage reply;
	for (auto _ : state) {
		// Passing a reply message makes SendMessage wait for the answer, so an iteration covers
		// both directions.
		if (target.SendMessage(&request, &reply) != B_OK) {
			state.SkipWithError("send failed");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations());
	looper->Lock();
	looper->Quit();
}
BENCHMARK(BM_LocalSynchronousRoundTrip);


void
BM_RemoteSynchronousRoundTrip(benchmark::State& state)
{
	// Found by signature, so the peer must be running by now; main waits for it before the
	// benchmarks start.
	BMessenger target(kEchoSignature);
	BMessage request('echo');
	request.AddData("payload", B_RAW_TYPE,
		std::string(state.range(0), 'x').data(), state.range(0));
	BMessage reply;
	for (auto _ : state) {
		// Up to five seconds each for delivery and reply. The code is checked too, since B_OK
		// alone does not show that the echo answered.
		if (target.SendMessage(&request, &reply, 5000000, 5000000) != B_OK
			|| reply.what != 'ecco') {
			state.SkipWithError("round trip failed");
			break;
		}
	}
	state.SetItemsProcessed(state.iterations());
	// Counts the payload one way only, as the reply carries none: 16 bytes per iteration for
	// Arg(16).
	state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RemoteSynchronousRoundTrip)->Arg(16)->Arg(64 * 1024);

} // unnamed namespace


int
main(int argc, char** argv)
{
	TempFolder runtime("/tmp");
	if (!runtime.IsValid())
		return 1;
	// Set before the fork so that both processes inherit the same folders.
	setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
	setenv("XDG_DATA_HOME", (runtime / "data").c_str(), 1);

	// The peer is forked before this process starts any thread.
	sEchoPeer = fork();
	if (sEchoPeer == 0) {
		EchoApp app;
		app.Run();
		// Ends the child here, without exit handlers and without going on to the benchmarks below.
		_exit(0);
	}
	bigtime_t deadline = system_time() + 10000000;
	while (!be_roster->IsRunning(kEchoSignature) && system_time() < deadline)
		snooze(1000);

	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	BMessenger(kEchoSignature).SendMessage(B_QUIT_REQUESTED);
	bigtime_t quitDeadline = system_time() + 5000000;
	// With WNOHANG, waitpid gives 0 while the child still runs. After five seconds the child is
	// killed and then reaped, so main does not return with it still running.
	while (waitpid(sEchoPeer, NULL, WNOHANG) == 0) {
		if (system_time() > quitDeadline) {
			kill(sEchoPeer, SIGKILL);
			waitpid(sEchoPeer, NULL, 0);
			break;
		}
		snooze(1000);
	}
	return 0;
}
