#include "QuitSignals.h"

#include "support/PosixErrors.h"

#include <AppDefs.h>
#include <Message.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace BPrivate {

namespace {

const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
const int kSignalCount = sizeof(kSignals) / sizeof(kSignals[0]);

// What the handler may touch: plain numbers only.
int sPipe[2] = {-1, -1};
std::atomic<bool> sRequested{false};

struct Watcher {
	std::mutex lock;
	std::thread thread;
	bool running = false;
	struct sigaction previous[kSignalCount];
	bool installed[kSignalCount] = {};
};

Watcher&
watcher()
{
	static Watcher* instance = new Watcher;
	return *instance;
}


void
on_signal(int number)
{
	if (sRequested.exchange(true)) {
		// The second one: the user means it.
		signal(number, SIG_DFL);
		raise(number);
		return;
	}
	int saved = errno;
	unsigned char byte = (unsigned char)number;
	(void)!write(sPipe[1], &byte, 1);
	errno = saved;
}


// Reads signal numbers until the pipe's byte 0 says stop.
void
watch(BMessenger application)
{
	pthread_setname_np(pthread_self(), "quit signals");
	for (;;) {
		unsigned char byte;
		ssize_t count = read(sPipe[0], &byte, 1);
		if (count < 0 && errno == EINTR)
			continue;
		if (count <= 0 || byte == 0)
			return;
		application.SendMessage(B_QUIT_REQUESTED);
	}
}

} // namespace


status_t
QuitSignals::Start(const BMessenger& application)
{
	Watcher& w = watcher();
	std::lock_guard<std::mutex> guard(w.lock);
	if (w.running)
		return B_OK;
	if (pipe2(sPipe, O_CLOEXEC) != 0)
		return status_from_errno();
	sRequested = false;
	try {
		w.thread = std::thread(watch, application);
	} catch (...) {
		close(sPipe[0]);
		close(sPipe[1]);
		sPipe[0] = sPipe[1] = -1;
		return B_NO_MORE_THREADS;
	}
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
		w.installed[i] = sigaction(kSignals[i], &action, &w.previous[i]) == 0;
	}
	return B_OK;
}


void
QuitSignals::Stop()
{
	Watcher& w = watcher();
	std::lock_guard<std::mutex> guard(w.lock);
	if (!w.running)
		return;
	for (int i = 0; i < kSignalCount; i++) {
		if (w.installed[i])
			sigaction(kSignals[i], &w.previous[i], NULL);
		w.installed[i] = false;
	}
	unsigned char stop = 0;
	(void)!write(sPipe[1], &stop, 1);
	w.thread.join();
	close(sPipe[0]);
	close(sPipe[1]);
	sPipe[0] = sPipe[1] = -1;
	w.running = false;
}

} // namespace BPrivate
