#ifndef _APP_PRIVATE_H
#define _APP_PRIVATE_H

#include <SupportDefs.h>

class BLooper;

namespace BPrivate {

// The application's list of windows, for the interface kit: a window adds
// itself when it is built and removes itself when it is deleted. The list
// is the process's, so windows also work without a BApplication (tests).
class AppPrivate {
public:
	static void AddWindow(BLooper* window);
	static void RemoveWindow(BLooper* window);
	static int32 CountWindows();
	// NULL past the last window.
	static BLooper* WindowAt(int32 index);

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
