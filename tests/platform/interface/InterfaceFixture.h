/*
 * Lets a test put views in windows and read back, from its own thread, what those views were told.
 * RecordingView turns its hooks into ViewEvents and adds them to an EventLog, which several views
 * and a window can share, so the log keeps one order across them. A mutex guards the log because
 * window threads write while the test reads. InterfaceTest::Add() attaches a view and waits until
 * all is idle, so the test goes on from a settled screen.
 */
#ifndef _INTERFACE_FIXTURE_H
#define _INTERFACE_FIXTURE_H

// Windows on the headless screen for the interface kit's tests.

#include <Message.h>
#include <View.h>
#include <Window.h>

#include "testing/Harness.h"

#include "ScreenFixture.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

// What a view saw, in order, recorded on its window's thread.
struct ViewEvent {
	// RecordingView puts its name and a colon in front, as in "target:moved", and Events()
	// compares the whole string.
	std::string kind; // "down", "up", "moved", "key", "message", "draw"
	BPoint where;
	uint32 transit = 0;
	bool withDrag = false;
	uint32 what = 0;
	bool dropped = false;
	BPoint dropPoint;
	BPoint dropOffset;
	std::string text;
	// Whether the calling thread held the window's lock when the event was made.
	bool onWindowThread = false;
};

class EventLog {
public:
	void Add(const ViewEvent& event)
	{
		std::lock_guard<std::mutex> guard(fLock);
		fEvents.push_back(event);
	}
	// Returns a copy, so the caller can walk it without the lock while views go on recording. NULL
	// gives all events.
	std::vector<ViewEvent> Events(const char* kind = NULL) const
	{
		std::lock_guard<std::mutex> guard(fLock);
		std::vector<ViewEvent> result;
		for (const ViewEvent& event : fEvents) {
			if (kind == NULL || event.kind == kind)
				result.push_back(event);
		}
		return result;
	}
	void Clear()
	{
		std::lock_guard<std::mutex> guard(fLock);
		fEvents.clear();
	}

private:
	mutable std::mutex fLock;
	std::vector<ViewEvent> fEvents;
};

// A view that records its hooks; with maskOnPress it masks pointer events
// at each press, as the application's views do.
class RecordingView : public BView {
public:
	RecordingView(BRect frame, const char* name, EventLog* log,
		bool maskOnPress = false, uint32 flags = B_WILL_DRAW) :
		BView(frame, name, B_FOLLOW_LEFT | B_FOLLOW_TOP, flags),
		fLog(log),
		fMaskOnPress(maskOnPress)
	{
	}

	void MouseDown(BPoint where) override
	{
		// The mask is set inside the press and lasts until the release, so it is asked for again
		// at each press.
		if (fMaskOnPress)
			SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
		_Add("down", where);
	}
	void MouseUp(BPoint where) override { _Add("up", where); }
	void MouseMoved(BPoint where, uint32 transit, const BMessage* drag) override
	{
		ViewEvent event = _Make("moved", where);
		event.transit = transit;
		event.withDrag = drag != NULL;
		if (drag != NULL)
			event.what = drag->what;
		fLog->Add(event);
	}
	void KeyDown(const char* bytes, int32 numBytes) override
	{
		ViewEvent event = _Make("key", BPoint());
		event.text.assign(bytes, numBytes);
		fLog->Add(event);
	}
	void MessageReceived(BMessage* message) override
	{
		ViewEvent event = _Make("message", BPoint());
		event.what = message->what;
		event.dropped = message->WasDropped();
		if (event.dropped)
			event.dropPoint = message->DropPoint();
		fLog->Add(event);
		BView::MessageReceived(message);
	}

protected:
	ViewEvent _Make(const char* kind, BPoint where)
	{
		ViewEvent event;
		event.kind = std::string(Name()) + ":" + kind;
		event.where = where;
		event.onWindowThread = Window() != NULL && Window()->IsLocked();
		return event;
	}
	void _Add(const char* kind, BPoint where) { fLog->Add(_Make(kind, where)); }

	EventLog* fLog;
	bool fMaskOnPress;
};

class InterfaceTest : public ScreenTest {
protected:
	// Adds view to window with the window locked, then settles.
	void Add(BWindow* window, BView* view, BView* parent = NULL)
	{
		ASSERT_TRUE(window->Lock());
		if (parent != NULL)
			parent->AddChild(view);
		else
			window->AddChild(view);
		// Unlocked before the wait: the window's thread needs the lock to draw the new view, and
		// could not become idle without it.
		window->Unlock();
		EXPECT_TRUE(BTesting::WaitForIdle());
	}
};

#endif
