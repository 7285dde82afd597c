#ifndef _QUIT_SIGNALS_H
#define _QUIT_SIGNALS_H

#include <Messenger.h>

namespace BPrivate {

// SIGTERM (a session ending at logout), SIGINT and SIGHUP as a quit
// request: the first one becomes B_QUIT_REQUESTED to the application, so
// that its windows are asked in turn and the program ends through its
// normal path (files saved, standard output flushed); a second one while
// that request is pending ends the process at once, by the signal.
//
// The handler only writes the signal's number to a pipe; a thread of ours
// ("quit signals") reads it and posts the request. A signal that the
// process was started ignoring (nohup) stays ignored.
//
// BApplication::Run starts it on its own thread and stops it (thread
// joined, previous handlers back) before returning.
class QuitSignals {
public:
	static status_t Start(const BMessenger& application);
	static void Stop();
};

} // namespace BPrivate

#endif
