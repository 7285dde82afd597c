/*
 * Plays the user by posting input events to this process's Desktop and then waiting until the
 * screen, the running windows and the application have nothing left to do. The pointer position
 * and held buttons are remembered between calls, so that a press lands where the last move ended.
 * An AppRunner publishes its application's messenger in the same shared state, which lets the idle
 * wait include that looper. Window queries go by the screen's own records and match windows by
 * messenger or title.
 */
#include "testing/Harness.h"

#include <AppDefs.h>
#include <InterfaceDefs.h>
#include <OS.h>

#include "app/AppPrivate.h"
#include "display/Desktop.h"
#include "interface/ViewData.h"
#include "render/PNG.h"
#include "support/ConditionVariable.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <pthread.h>

using BPrivate::ConditionVariable;
using BPrivate::Desktop;
using BPrivate::DisplayInputEvent;
using BPrivate::Mutex;
using BPrivate::MutexLocker;

namespace BTesting {

namespace {

// Held only to read or write the fields below, not while posting or waiting. AppRunner takes it
// inside its state lock, so code holding this one must not take a state lock.
Mutex sLock;
BPoint sPointer GUARDED_BY(sLock)(0, 0);
uint32 sButtons GUARDED_BY(sLock) = 0;
bigtime_t sSettleTimeout GUARDED_BY(sLock) = 10000000;
BMessenger sApplication GUARDED_BY(sLock);

Desktop*
desktop()
{
	return Desktop::Get();
}

// A test may set it from another thread.
bigtime_t
settle_timeout() EXCLUDES(sLock)
{
	MutexLocker guard(sLock);
	return sSettleTimeout;
}


bool
post(const DisplayInputEvent& event)
{
	Desktop* screen = desktop();
	if (screen == NULL)
		return false;
	screen->Post(event);
	return WaitForIdle(settle_timeout());
}

// A round trip through the looper: it has handled everything queued before.
bool
ping(const BMessenger& messenger, bigtime_t timeout)
{
	BMessage sync(BPrivate::kMsgSync);
	BMessage reply;
	status_t status = messenger.SendMessage(&sync, &reply, timeout, timeout);
	// A looper that went away meanwhile is as idle as it gets.
	return status == B_OK || !messenger.IsValid();
}

// A press or a release of buttons where the pointer is; the event carries
// the buttons held after it.
bool
post_button(bool down, uint32 buttons)
{
	DisplayInputEvent event = DisplayInputEvent::OnScreen(down
			? DisplayInputEvent::BUTTON_DOWN
			: DisplayInputEvent::BUTTON_UP,
		BPoint());
	{
		// Position and buttons are taken under one lock, so the event carries a matching pair.
		// With 1 held, pressing 2 gives 3, and releasing 1 then leaves 2.
		MutexLocker guard(sLock);
		sButtons = down ? sButtons | buttons : sButtons & ~buttons;
		event.buttons = sButtons;
		event.screenWhere = sPointer;
	}
	return post(event);
}

} // namespace

status_t
StartHeadlessScreen()
{
	setenv("TUCKBOX_DISPLAY", "headless", 1);
	Desktop* screen = desktop();
	// The variable is set before the screen is first asked for here; comparing the backend's name
	// catches a screen that was already running with another one.
	if (screen == NULL || strcmp(screen->Backend()->Name(), "headless") != 0)
		return B_ERROR;
	return B_OK;
}

void
SetSettleTimeout(bigtime_t timeout)
{
	MutexLocker guard(sLock);
	sSettleTimeout = timeout;
}

bool
WaitForIdle(bigtime_t timeout)
{
	Desktop* screen = desktop();
	if (screen == NULL)
		return false;
	bigtime_t deadline = system_time() + timeout;
	for (;;) {
		// Read before anything is waited for: a window pinged early in the pass may get new work
		// from one pinged later, and only an unchanged count at the end rules that out.
		uint64 before = BPrivate::AppPrivate::WindowActivity();
		bool done = screen->WaitUntilIdle(
			std::max<bigtime_t>(0, deadline - system_time()));
		for (const BMessenger& window :
			BPrivate::AppPrivate::RunningWindows()) {
			// Every ping gets what is left until the common deadline, not a fresh timeout, so many
			// windows cannot stretch the wait one after the other.
			bigtime_t left = deadline - system_time();
			if (left <= 0 || !ping(window, left))
				done = false;
		}
		BMessenger app;
		{
			// The messenger is copied out so that the ping runs without sLock; the application's
			// thread may need that lock before it can answer.
			MutexLocker guard(sLock);
			app = sApplication;
		}
		if (app.IsValid()) {
			bigtime_t left = deadline - system_time();
			if (left <= 0 || !ping(app, left))
				done = false;
		}
		// Handling the pings' backlog may have queued new work for the screen, so it is asked once
		// more, without waiting. If anything moved, the whole pass is repeated until the deadline.
		if (done && screen->WaitUntilIdle(0)
			&& BPrivate::AppPrivate::WindowActivity() == before)
			return true;
		if (system_time() >= deadline)
			return false;
	}
}

bool
MovePointer(BPoint where)
{
	DisplayInputEvent event
		= DisplayInputEvent::OnScreen(DisplayInputEvent::POINTER_MOVED, where);
	{
		MutexLocker guard(sLock);
		// Recorded before posting, so later button events use this position even when the process
		// does not settle in time.
		sPointer = where;
		event.buttons = sButtons;
	}
	return post(event);
}

bool
PressButton(uint32 buttons)
{
	return post_button(true, buttons);
}

bool
ReleaseButton(uint32 buttons)
{
	return post_button(false, buttons);
}

BPoint
PointerPosition()
{
	MutexLocker guard(sLock);
	return sPointer;
}

bool
Click(BPoint where, uint32 buttons)
{
	bool settled = MovePointer(where);
	// The call stands before "&& settled" on purpose: the other way round, a failed move would
	// skip the press, and a failed press would skip the release and leave the button held.
	settled = PressButton(buttons) && settled;
	return ReleaseButton(buttons) && settled;
}

bool
Drag(BPoint from, BPoint to, int32 steps, uint32 buttons)
{
	// With no steps the loop would send no move, and the release would happen at the starting
	// point.
	if (steps < 1)
		steps = 1;
	bool settled = MovePointer(from);
	settled = PressButton(buttons) && settled;
	for (int32 i = 1; i <= steps; i++) {
		// From x 0 to 80 in 8 steps gives 10, 20 and so on up to 80: the starting point is not
		// repeated and the last move lands on the target.
		BPoint step(from.x + (to.x - from.x) * i / steps,
			from.y + (to.y - from.y) * i / steps);
		settled = MovePointer(step) && settled;
	}
	return ReleaseButton(buttons) && settled;
}

bool
DropMessage(BPoint where, const BMessage& message, const BMessenger& replyTo)
{
	Desktop* screen = desktop();
	if (screen == NULL)
		return false;
	screen->DropMessage(message, where, replyTo);
	return WaitForIdle(settle_timeout());
}

bool
HoverMessage(BPoint where, const BMessage& message)
{
	DisplayInputEvent event
		= DisplayInputEvent::OnScreen(DisplayInputEvent::EXTERNAL_DRAG_MOVED,
			where);
	// The event shares ownership of a copy, so the caller's message need not outlive the call.
	event.message = std::make_shared<BMessage>(message);
	return post(event);
}

bool
EndHover()
{
	DisplayInputEvent event
		= DisplayInputEvent::OnScreen(DisplayInputEvent::EXTERNAL_DRAG_EXITED,
			BPoint());
	{
		MutexLocker guard(sLock);
		// The exit is reported at the last MovePointer position, since hovering does not move the
		// remembered pointer.
		event.screenWhere = sPointer;
	}
	return post(event);
}

bool
DropRefs(BPoint where, const std::vector<entry_ref>& refs,
	const BMessenger& replyTo)
{
	BMessage message(B_SIMPLE_DATA);
	for (const entry_ref& ref : refs)
		message.AddRef("refs", &ref);
	return DropMessage(where, message, replyTo);
}

bool
TypeKey(const char* bytes, uint32 modifiers)
{
	DisplayInputEvent down;
	down.kind = DisplayInputEvent::KEY_DOWN;
	down.bytes = bytes != NULL ? bytes : "";
	down.modifiers = modifiers;
	// The uint8 cast keeps the lead byte of a multi-byte character from becoming negative where
	// char is signed.
	down.key = down.bytes.empty() ? 0 : (uint8)down.bytes[0];
	DisplayInputEvent up = down;
	up.kind = DisplayInputEvent::KEY_UP;
	Desktop* screen = desktop();
	if (screen == NULL)
		return false;
	// The press is posted without waiting; the wait after the release covers both.
	screen->Post(down);
	return post(up);
}

bool
TypeText(const char* text)
{
	bool settled = true;
	for (const char* c = text; c != NULL && *c != '\0';) {
		int32 length = 1;
		uint8 lead = (uint8)*c;
		if (lead >= 0xf0)
			length = 4;
		else if (lead >= 0xe0)
			length = 3;
		else if (lead >= 0xc0)
			length = 2;
		// The lead byte gives the length: 0xc3 means 2 bytes, 0xe2 means 3. strnlen stops at the
		// terminator, so a sequence cut short is sent as it is, and the key holds at least one
		// byte, so the loop always advances.
		std::string key(c, strnlen(c, length));
		settled = TypeKey(key.c_str()) && settled;
		c += key.size();
	}
	return settled;
}

bool
CloseWindow(BWindow* window)
{
	if (window == NULL)
		return false;
	DisplayInputEvent event;
	event.kind = DisplayInputEvent::CLOSE_REQUESTED;
	event.windowId = -1;
	BMessenger messenger(window);
	Desktop* screen = desktop();
	if (screen == NULL)
		return false;
	for (const BPrivate::DesktopWindow& record : screen->Windows()) {
		if (record.messenger == messenger)
			event.windowId = record.id;
	}
	// No record matched, so the screen does not know the window and nothing is posted.
	if (event.windowId < 0)
		return false;
	return post(event);
}

std::vector<BWindow*>
Windows()
{
	std::vector<BWindow*> windows;
	Desktop* screen = desktop();
	if (screen == NULL)
		return windows;
	for (const BPrivate::DesktopWindow& record : screen->Windows()) {
		BLooper* looper = NULL;
		record.messenger.Target(&looper);
		// A messenger that yields no local looper leaves NULL here, and the cast then drops the
		// record.
		BWindow* window = dynamic_cast<BWindow*>(looper);
		if (window != NULL && record.shown)
			windows.push_back(window);
	}
	return windows;
}

BWindow*
FindWindow(const char* title)
{
	Desktop* screen = desktop();
	if (screen == NULL || title == NULL)
		return NULL;
	for (const BPrivate::DesktopWindow& record : screen->Windows()) {
		if (!record.shown || record.settings.title != title)
			continue;
		BLooper* looper = NULL;
		record.messenger.Target(&looper);
		if (BWindow* window = dynamic_cast<BWindow*>(looper))
			return window;
	}
	return NULL;
}

int32
CountWindows(const char* title)
{
	Desktop* screen = desktop();
	if (screen == NULL || title == NULL)
		return 0;
	int32 count = 0;
	for (const BPrivate::DesktopWindow& record : screen->Windows()) {
		// Goes by the screen's record alone, whereas FindWindow also needs a BWindow behind the
		// messenger.
		if (record.shown && record.settings.title == title)
			count++;
	}
	return count;
}

bool
WaitFor(const std::function<bool()>& check, bigtime_t timeout)
{
	bigtime_t deadline = system_time() + timeout;
	// The check runs at least once, even with a timeout of 0. Each settling is capped at 1 second,
	// so a window that stays busy does not keep the check from being tried again.
	for (;;) {
		if (check())
			return true;
		if (system_time() >= deadline)
			return false;
		// Another thread (a node monitor, another process) has to act:
		// settle, and give it a moment when everything here is idle.
		if (WaitForIdle(std::min<bigtime_t>(deadline - system_time(), 1000000)))
			snooze(2000);
	}
}

BWindow*
WaitForWindow(const char* title, bigtime_t timeout)
{
	BWindow* window = NULL;
	// The last check leaves its result in window, so a timeout returns NULL.
	WaitFor([&]() { return (window = FindWindow(title)) != NULL; }, timeout);
	return window;
}

bool
WaitForNoWindow(const char* title, bigtime_t timeout)
{
	return WaitFor([&]() { return CountWindows(title) == 0; }, timeout);
}

BRect
WindowFrame(BWindow* window)
{
	Desktop* screen = desktop();
	if (screen == NULL || window == NULL)
		return BRect();
	BMessenger messenger(window);
	for (const BPrivate::DesktopWindow& record : screen->Windows()) {
		if (record.messenger == messenger)
			return record.settings.frame;
	}
	return BRect();
}

BPoint
ToScreen(BView* view, BPoint point)
{
	if (view == NULL)
		return point;
	BWindow* window = view->Window();
	if (window == NULL || !window->Lock())
		return point;
	BPoint screen = view->ConvertToScreen(point);
	window->Unlock();
	return screen;
}

status_t
ReadPixels(BWindow* window, FrameBuffer* pixels)
{
	if (window == NULL || pixels == NULL)
		return B_BAD_VALUE;
	// The lock keeps the window's thread from drawing during the copy; failing to get it for
	// whatever reason is reported as B_TIMED_OUT.
	if (window->LockWithTimeout(settle_timeout()) != B_OK)
		return B_TIMED_OUT;
	bool copied = BPrivate::WindowPrivate::CopyPixels(window, pixels);
	window->Unlock();
	return copied ? B_OK : B_NO_INIT;
}

status_t
WritePixels(BWindow* window, const char* path)
{
	FrameBuffer pixels;
	status_t status = ReadPixels(window, &pixels);
	if (status != B_OK)
		return status;
	return WritePNG(pixels, path);
}

// #pragma mark - AppRunner

struct AppRunner::State {
	Mutex lock;
	ConditionVariable changed;
	BApplication* app GUARDED_BY(lock) = NULL;
	bool started GUARDED_BY(lock) = false;
	bool finished GUARDED_BY(lock) = false;
};

AppRunner::AppRunner(std::function<BApplication*()> make) :
	fState(std::make_shared<State>())
{
	// The thread captures its own reference to the state and not the runner, because the
	// destructor may detach it and it must still find the state afterwards.
	std::shared_ptr<State> state = fState;
	fThread = std::thread([state, make]() {
		pthread_setname_np(pthread_self(), "test app");
		BApplication* app = make();
		{
			MutexLocker guard(state->lock);
			state->app = app;
			// Set even when make returned NULL, or the constructor would wait forever.
			state->started = true;
			if (app != NULL) {
				MutexLocker appGuard(sLock);
				// Published while the state lock is held, so once the constructor returns,
				// WaitForIdle already includes the application.
				sApplication = BMessenger(app);
			}
		}
		state->changed.NotifyAll();
		if (app != NULL) {
			app->Run();
			{
				// Withdrawn before the deletion, so that no later idle wait picks up a messenger
				// to an application on its way out.
				MutexLocker guard(sLock);
				sApplication = BMessenger();
			}
			delete app;
		}
		{
			MutexLocker guard(state->lock);
			state->app = NULL;
			// Set after the deletion, so whoever sees it knows that the application is gone and
			// not merely that Run returned.
			state->finished = true;
		}
		state->changed.NotifyAll();
	});
	MutexLocker guard(fState->lock);
	fState->changed.Wait(guard,
		[this]() REQUIRES(fState->lock) { return fState->started; });
	fApp = fState->app;
}

AppRunner::~AppRunner()
{
	Quit();
	// Quit joins the thread when it succeeds, so a joinable one means the timeout passed.
	// Destroying a std::thread in that state would terminate the process.
	if (fThread.joinable()) {
		// Run did not end: leave the thread rather than hang the test; the
		// process is about to end anyway.
		fThread.detach();
	}
}

bool
AppRunner::Quit(bigtime_t timeout)
{
	BMessenger app;
	{
		MutexLocker guard(fState->lock);
		if (fState->finished) {
			if (fThread.joinable())
				fThread.join();
			fApp = NULL;
			return true;
		}
		if (fState->app != NULL)
			app = BMessenger(fState->app);
	}
	// Sent without the state lock, which the application's thread needs in order to report that it
	// has finished.
	app.SendMessage(B_QUIT_REQUESTED);
	return WaitForExit(timeout);
}

bool
AppRunner::WaitForExit(bigtime_t timeout)
{
	MutexLocker guard(fState->lock);
	// The predicate is tested before waiting, so an application that finished earlier is noticed
	// although its notification has passed.
	bool finished = fState->changed.WaitFor(guard,
		std::chrono::microseconds(timeout),
		[this]() REQUIRES(fState->lock) { return fState->finished; });
	guard.Unlock();
	if (finished) {
		if (fThread.joinable())
			fThread.join();
		fApp = NULL;
	}
	return finished;
}

BMessenger
RunningApplication()
{
	MutexLocker guard(sLock);
	return sApplication;
}

} // namespace BTesting
