#ifndef _APP_PRIVATE_H
#define _APP_PRIVATE_H

#include <Messenger.h>
#include <OS.h>
#include <SupportDefs.h>

#include <vector>

class BWindow;

namespace BPrivate {

// The process's one list of windows: a window adds itself when it is
// built and removes itself when it is deleted. The list is the process's,
// so windows also work without a BApplication (tests); the test harness
// reads it too.
class AppPrivate {
public:
	// Adding twice or removing an unknown window does nothing. port and
	// token are the window's looper's (BWindow is the interface kit's: the
	// list knows it only by pointer).
	static void AddWindow(BWindow* window, port_id port, int32 token);
	static void RemoveWindow(BWindow* window);
	static int32 CountWindows();
	// NULL past the last window.
	static BWindow* WindowAt(int32 index);

	// The window's loop runs (from its first Show); messenger targets it.
	static void SetWindowRunning(BWindow* window, const BMessenger& messenger);
	// Messengers of the windows whose loops run, oldest first.
	static std::vector<BMessenger> RunningWindows();
	// Counts messages handled by windows: the harness waits until it stands.
	static void NoteWindowActivity();
	static uint64 WindowActivity();

	// Asks every window to quit, each deciding on its own thread: a window
	// whose loop runs gets a B_QUIT_REQUESTED it must answer (BLooper's
	// DispatchMessage does, through LooperPrivate::AnswerQuitRequest) and
	// is waited for; one that never ran is asked and quit on the calling
	// thread. Windows that go away meanwhile count as quit. True when every
	// window quit.
	static bool QuitAllWindows();
};

} // namespace BPrivate

#endif
