/*
 * Turns a termination signal into a message in two stages, joined by a pipe. on_signal runs in
 * signal context, where locking or allocating could deadlock, so it leaves building and sending
 * the message to the thread in watch. Start and Stop take turns under the Watcher's lock: Start
 * has pipe and thread ready before it installs handlers, and Stop restores the old handlers before
 * it ends the thread.
 */
#include "QuitSignals.h"

#include "Delivery.h"

#include "support/FileDescriptor.h"
#include "support/MutexLocker.h"
#include "support/PosixErrors.h"

#include <AppDefs.h>
#include <Message.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace BPrivate {

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
const int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// What the handler may touch: plain numbers only (the pipe's write end, a
// copy of the one the watcher holds).
std::atomic<int> sWriteEnd{-1};
std::atomic<bool> sRequested{false};

struct Watcher {
	Mutex lock;
	std::thread thread GUARDED_BY(lock);
	FileDescriptor readEnd GUARDED_BY(lock);
	FileDescriptor writeEnd GUARDED_BY(lock);
	bool running GUARDED_BY(lock) = false;
	struct sigaction previous[kSignalCount] GUARDED_BY(lock);
	bool installed[kSignalCount] GUARDED_BY(lock) = {};
};

Watcher&
watcher()
{
	// Never destroyed: the destructor of a std::thread that is still joinable would call
	// std::terminate at exit.
	static Watcher* instance = new Watcher;
	return *instance;
}


void
on_signal(int number)
{
	// The exchange tests and sets in one step, so of two signals arriving together only one takes
	// the pipe.
	if (sRequested.exchange(true)) {
		// The second one: the user means it.
		signal(number, SIG_DFL);
		// A signal is blocked while its own handler runs, so the raised one takes effect as this
		// function returns.
		raise(number);
		return;
	}
	// write may change errno, which the interrupted code could be about to read.
	int saved = errno;
	unsigned char byte = (unsigned char)number;
	(void)!write(sWriteEnd, &byte, 1);
	errno = saved;
}


// Reads signal numbers until the pipe's byte 0 says stop.
void
watch(int readEnd, BMessenger application)
{
	pthread_setname_np(pthread_self(), "quit signals");
	for (;;) {
		unsigned char byte;
		ssize_t count = read(readEnd, &byte, 1);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0 || byte == 0)
			return;
		// Never waits on a full queue: the next signal must be read.
		send_input(BMessage(B_QUIT_REQUESTED), application);
	}
}

} // namespace


status_t
QuitSignals::Start(const BMessenger& application)
{
	Watcher& w = watcher();
	MutexLocker guard(w.lock);
	if (w.running)
		return B_OK;
	int ends[2];
	if (pipe2(ends, O_CLOEXEC) != 0)
		return status_from_errno();
	FileDescriptor readEnd(ends[0]);
	FileDescriptor writeEnd(ends[1]);
	sRequested = false;
	try {
		w.thread = std::thread(watch, readEnd.Get(), application);
	} catch (...) {
		return B_NO_MORE_THREADS;
	}
	w.readEnd = std::move(readEnd);
	w.writeEnd = std::move(writeEnd);
	// Set before any handler is installed, so that on_signal finds a real descriptor.
	sWriteEnd = w.writeEnd.Get();
	w.running = true;

	struct sigaction action = {};
	action.sa_handler = on_signal;
	action.sa_flags = SA_RESTART;
	sigemptyset(&action.sa_mask);
	for (int i = 0; i < kSignalCount; i++) {
		struct sigaction current;
		if (sigaction(kSignals[i], NULL, &current) != 0
			|| current.sa_handler == SIG_IGN)
			continue;
		// previous[i] holds a handler to restore only where installed[i] is true; Stop goes by
		// that.
		w.installed[i] = sigaction(kSignals[i], &action, &w.previous[i]) == 0;
	}
	return B_OK;
}


void
QuitSignals::Stop()
{
	Watcher& w = watcher();
	MutexLocker guard(w.lock);
	if (!w.running)
		return;
	for (int i = 0; i < kSignalCount; i++) {
		if (w.installed[i])
			sigaction(kSignals[i], &w.previous[i], NULL);
		w.installed[i] = false;
	}
	// No signal has the number 0, so this byte cannot be mistaken for one.
	unsigned char stop = 0;
	(void)!write(w.writeEnd.Get(), &stop, 1);
	// The thread reads the pipe by plain number, so it must end before the descriptor is closed
	// and the number can be reused.
	w.thread.join();
	sWriteEnd = -1;
	w.readEnd.Reset();
	w.writeEnd.Reset();
	w.running = false;
}

} // namespace BPrivate
