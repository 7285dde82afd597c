#ifndef _TESTING_HARNESS_H
#define _TESTING_HARNESS_H

// Drives this process's windows on the headless screen, as a user would.
//
//     BTesting::StartHeadlessScreen();      // before the first window
//     MyWindow* window = new MyWindow(...); window->Show();
//     BTesting::Click(BPoint(120, 80));      // screen coordinates
//     FrameBuffer pixels;
//     BTesting::ReadPixels(window, &pixels); // pixels.ColorAt(x, y)
//
// Every input call hands its event to the screen and then waits until the
// process is idle (see WaitForIdle), so that when it returns every window
// has handled what followed from it and has drawn. They return false when
// that did not happen within the settle timeout (10 s unless set): a window
// stuck in a modal wait (an alert's Go) never becomes idle, so tests of
// modal windows lower the timeout with SetSettleTimeout.
//
// Functions are called from the test's own thread, never from a window's.

#include <Application.h>
#include <Entry.h>
#include <Message.h>
#include <Messenger.h>
#include <Point.h>
#include <View.h>
#include <Window.h>

#include "render/FrameBuffer.h"

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace BTesting {

// Chooses the headless screen for this process and starts it. B_OK, or
// B_ERROR when a screen with another backend runs already.
status_t StartHeadlessScreen();

// How long input calls wait for the process to settle.
void SetSettleTimeout(bigtime_t timeout);

// Waits until the screen's queue is empty and every running window (and an
// application run by AppRunner) has handled its queue and drawn, with no
// new message handled meanwhile. A real condition, no sleep.
bool WaitForIdle(bigtime_t timeout = 10000000);

// The pointer, in screen coordinates. buttons: B_PRIMARY_MOUSE_BUTTON ...
bool MovePointer(BPoint where);
bool PressButton(uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
bool ReleaseButton(uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
BPoint PointerPosition();
// Move, press, release.
bool Click(BPoint where, uint32 buttons = B_PRIMARY_MOUSE_BUTTON);
// Press at from, steps moves along the line to to, release at to.
bool Drag(BPoint from, BPoint to, int32 steps = 8,
	uint32 buttons = B_PRIMARY_MOUSE_BUTTON);

// Drops a copy of message at a screen point, as another program's drag
// would: the view under the point receives it with WasDropped() true and
// DropPoint() == where; its replies go to replyTo.
bool DropMessage(BPoint where, const BMessage& message,
	const BMessenger& replyTo = BMessenger());
// Another program's drag hovering at a screen point: views under it get
// MouseMoved with a copy of message (entered, inside...); EndHover makes it
// leave (exited) without a drop.
bool HoverMessage(BPoint where, const BMessage& message);
bool EndHover();
// A file manager's drop: B_SIMPLE_DATA with one "refs" entry per ref.
bool DropRefs(BPoint where, const std::vector<entry_ref>& refs,
	const BMessenger& replyTo = BMessenger());

// Keys for the focus window: the bytes a key produces ("\x1b" B_ESCAPE,
// "\n" B_ENTER, "a"), pressed and released.
bool TypeKey(const char* bytes, uint32 modifiers = 0);
// Each character of text (UTF-8) as one key.
bool TypeText(const char* text);

// Asks the window to close as its close button would (B_QUIT_REQUESTED
// through the screen; QuitRequested decides).
bool CloseWindow(BWindow* window);

// Windows of this process on the screen, front to back.
std::vector<BWindow*> Windows();
// The front-most window with that title, or NULL. A pointer to a window is
// valid while the window lives: use it before anything can make it quit.
BWindow* FindWindow(const char* title);
int32 CountWindows(const char* title);
// Waits (handling nothing itself) until such a window is on the screen.
BWindow* WaitForWindow(const char* title, bigtime_t timeout = 10000000);
// Waits until no window has that title.
bool WaitForNoWindow(const char* title, bigtime_t timeout = 10000000);
// The window's frame on the screen, in screen coordinates.
BRect WindowFrame(BWindow* window);

// A point of a view (its own coordinates) on the screen, read with the
// view's window locked. For pressing on a view: Click(ToScreen(view, p)).
BPoint ToScreen(BView* view, BPoint point);

// A copy of the window's pixels (after WaitForIdle: what it has drawn), in
// device pixels: its frame times the screen's scale (TUCKBOX_SCALE).
status_t ReadPixels(BWindow* window, FrameBuffer* pixels);
// The same, written as a PNG file for a person to look at.
status_t WritePixels(BWindow* window, const char* path);

// Waits for a condition that some thread of the process makes true,
// settling in between. true once check() is true.
bool WaitFor(const std::function<bool()>& check, bigtime_t timeout = 10000000);

// A BApplication running on a thread of its own. make is called on that
// thread to build the application, whose Run then runs there; Quit (or the
// destructor) posts B_QUIT_REQUESTED and waits until Run has returned and
// the application is deleted.
class AppRunner {
public:
	explicit AppRunner(std::function<BApplication*()> make);
	~AppRunner();

	// NULL once the application has gone.
	BApplication* Application() const { return fApp; }
	// true when Run returned within the timeout.
	bool Quit(bigtime_t timeout = 10000000);
	// true once Run has returned (the application quit by itself).
	bool WaitForExit(bigtime_t timeout = 10000000);

private:
	struct State;
	std::shared_ptr<State> fState;
	std::thread fThread;
	BApplication* fApp = NULL;
};

// The messenger of the application run by an AppRunner (WaitForIdle pings
// it too), or an empty one.
BMessenger RunningApplication();

} // namespace BTesting

#endif
