// The XDND target state machine against a source program of our own, with
// an event loop of the test's own standing in for the backend's.

#include "display/x11/X11Connection.h"
#include "display/x11/X11Window.h"
#include "display/x11/XdndTarget.h"

#include "TempFolder.h"
#include "XdndSourceProcess.h"
#include "XvfbServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>

using namespace BPrivate;

namespace {

// Drives an XdndTarget with a real source process and records what it tells its listener. A test
// sends text commands to the source through Command, which keeps running Pump until an answer line
// arrives; Pump hands the X events to the target and lets it check its timeout. Both must go on
// together, because the source's answer can depend on a reply from the target. Recorder keeps the
// order of the calls, the last point and the dropped paths, and its takeDrops flag chooses how a
// drop is answered.
struct Recorder : XdndTarget::Listener {
	void DragMoved(xcb_window_t window, BPoint where) override
	{
		events.push_back("moved");
		lastWindow = window;
		lastPoint = where;
	}

	void DragExited(xcb_window_t window) override
	{
		events.push_back("exited");
	}

	bool DragDropped(xcb_window_t window, BPoint where,
		const std::vector<BString>& dropped) override
	{
		events.push_back("dropped");
		lastWindow = window;
		lastPoint = where;
		paths = dropped;
		// The answer reaches the source: false makes it see "finished accept=0", even though the
		// paths were delivered.
		return takeDrops;
	}

	bool IsOwnWindow(xcb_window_t window) override
	{
		return window == ownWindow;
	}

	std::vector<std::string> events;
	std::vector<BString> paths;
	xcb_window_t lastWindow = XCB_WINDOW_NONE;
	BPoint lastPoint;
	bool takeDrops = true;
	xcb_window_t ownWindow = XCB_WINDOW_NONE;
};


class XdndTargetTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		ASSERT_EQ(B_OK, X11Connection::Open(NULL, &fConnection));
		fWindow.reset(new X11Window(*fConnection));
		ASSERT_EQ(B_OK,
			fWindow->Create(BRect(100, 100, 299, 299), "target",
				X11WindowLook()));
		fWindow->Show();
		fRecorder.ownWindow = fWindow->ID();

		xcb_connection_t* connection = fConnection->Connection();
		fRequestor = xcb_generate_id(connection);
		// Property changes on the requestor have to be reported, since a selection sent by INCR
		// announces its pieces that way.
		uint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
		// An input-only window of one pixel, placed off the screen and never mapped. It serves
		// only as the target's end of selection transfers.
		xcb_create_window(connection, XCB_COPY_FROM_PARENT, fRequestor,
			fConnection->Root(), -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
			XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
		fConnection->Sync();
		fTarget.reset(new XdndTarget(*fConnection, fRequestor, &fRecorder));
		ASSERT_TRUE(fFolder.IsValid());
	}

	void StartSource(const std::vector<std::string>& options)
	{
		ASSERT_TRUE(fSource.Launch(fWindow->ID(), options));
	}

	// Sends a command to the source and runs the target's events until
	// the source answers.
	std::string Command(const std::string& command)
	{
		EXPECT_TRUE(fSource.WriteLine(command));
		std::string answer;
		// Up to 2000 rounds of at most 10 ms, so a silent source ends the wait after about 20
		// seconds. ReadLine is given no time of its own, as the waiting is done in Pump, where
		// events are handled.
		for (int i = 0; i < 2000; i++) {
			Pump(10);
			if (fSource.ReadLine(&answer, 0))
				return answer;
		}
		// Matches none of the expected answers, so a comparison in the test fails with a readable
		// text.
		return "no answer";
	}

	// The target's part of the backend's event loop, for up to timeoutMs.
	void Pump(int timeoutMs)
	{
		xcb_connection_t* connection = fConnection->Connection();
		struct pollfd poller = {xcb_get_file_descriptor(connection), POLLIN, 0};
		// The result is not needed. xcb may already hold events in its own queue, and the timeout
		// check below has to run even when nothing has arrived.
		poll(&poller, 1, timeoutMs);
		while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
			// The top bit marks events that were sent by another client, as XDND messages are.
			// Without the mask they would match no case.
			switch (event->response_type & 0x7f) {
				case XCB_CLIENT_MESSAGE:
					fTarget->HandleClientMessage(
						(xcb_client_message_event_t*)event);
					break;
				case XCB_SELECTION_NOTIFY:
					fTarget->HandleSelectionNotify(
						(xcb_selection_notify_event_t*)event);
					break;
				case XCB_PROPERTY_NOTIFY:
					fTarget->HandlePropertyNotify(
						(xcb_property_notify_event_t*)event);
					break;
				case XCB_DESTROY_NOTIFY:
					fTarget->HandleDestroyNotify(
						((xcb_destroy_notify_event_t*)event)->window);
					break;
			}
			// xcb allocates each event with malloc and leaves it to the caller to free.
			free(event);
		}
		// Comes after the events, so an answer that has already arrived is handled before the
		// target can give up on it.
		fTarget->CheckTimeout(system_time());
		// Sends what the handlers queued; the source may be waiting for just that reply.
		fConnection->Flush();
	}

	std::string FolderUri() const { return "file://" + fFolder.Path(); }

	// The order matters on destruction, which runs backwards: the target goes before the recorder
	// it reports to, and before the window, the connection and the server.
	XvfbServer fServer;
	std::unique_ptr<X11Connection> fConnection;
	std::unique_ptr<X11Window> fWindow;
	xcb_window_t fRequestor;
	Recorder fRecorder;
	std::unique_ptr<XdndTarget> fTarget;
	XdndSourceProcess fSource;
	TempFolder fFolder{"/tmp"};
};

} // namespace


TEST_F(XdndTargetTest, DropOfAFolderHandsOverItsPath)
{
	StartSource({"--uri", FolderUri()});
	EXPECT_EQ("entered", Command("enter"));
	EXPECT_EQ("status accept=1 action=XdndActionCopy", Command("move 150 160"));
	ASSERT_EQ(1u, fRecorder.events.size());
	EXPECT_EQ("moved", fRecorder.events[0]);
	EXPECT_EQ(fWindow->ID(), fRecorder.lastWindow);
	EXPECT_EQ(BPoint(150, 160), fRecorder.lastPoint);

	EXPECT_EQ("finished accept=1 action=XdndActionCopy", Command("drop"));
	ASSERT_EQ(2u, fRecorder.events.size());
	EXPECT_EQ("dropped", fRecorder.events[1]);
	ASSERT_EQ(1u, fRecorder.paths.size());
	EXPECT_EQ(fFolder.Path(), fRecorder.paths[0].String());
	// No deadline is left once the drop is finished, so an event loop could sleep without a limit.
	EXPECT_EQ(B_INFINITE_TIMEOUT, fTarget->Deadline());
}


TEST_F(XdndTargetTest, MoveIsAcceptedAsMoveAndManyTypesComeByList)
{
	// An XdndEnter message has room for three types. Five extra ones force the source to publish a
	// list, from which the target has to pick the URI type.
	StartSource(
		{"--uri", FolderUri(), "--action", "move", "--extra-types", "5"});
	Command("enter");
	EXPECT_EQ("status accept=1 action=XdndActionMove", Command("move 120 120"));
	EXPECT_EQ("finished accept=1 action=XdndActionMove", Command("drop"));
	ASSERT_EQ(1u, fRecorder.paths.size());
}


TEST_F(XdndTargetTest, HoverThenLeaveEndsWithAnExit)
{
	StartSource({"--uri", FolderUri()});
	Command("enter");
	Command("move 110 110");
	Command("move 200 250");
	EXPECT_EQ(BPoint(200, 250), fRecorder.lastPoint);
	EXPECT_EQ("left", Command("leave"));
	// "left" only says that the source has sent its message. The target may not have read it yet,
	// so events are run until the third one is recorded, for about a second at most.
	for (int i = 0; i < 100 && fRecorder.events.size() < 3; i++)
		Pump(10);
	std::vector<std::string> expected = {"moved", "moved", "exited"};
	EXPECT_EQ(expected, fRecorder.events);
}


TEST_F(XdndTargetTest, DragWithoutFilesIsRefused)
{
	StartSource({"--no-uri-list"});
	Command("enter");
	EXPECT_EQ("status accept=0 action=None", Command("move 150 150"));
	EXPECT_EQ("finished accept=0 action=None", Command("drop"));
	// The drag is refused by its types alone, so the listener never hears of it, not even of the
	// move.
	EXPECT_TRUE(fRecorder.events.empty());
}


TEST_F(XdndTargetTest, DropOfNoLocalFileIsRefused)
{
	StartSource({"--uri", "http://example.com/x", "--uri",
		"file://elsewhere.example/tmp"});
	Command("enter");
	// The offered types look right, so the hover is accepted. Only the drop brings the URIs, and
	// as neither names a local file, the listener gets an exit instead of a drop.
	EXPECT_EQ("status accept=1 action=XdndActionCopy", Command("move 150 150"));
	EXPECT_EQ("finished accept=0 action=None", Command("drop"));
	std::vector<std::string> expected = {"moved", "exited"};
	EXPECT_EQ(expected, fRecorder.events);
}


TEST_F(XdndTargetTest, DropNobodyTakesIsReportedAsRefused)
{
	fRecorder.takeDrops = false;
	StartSource({"--uri", FolderUri()});
	Command("enter");
	Command("move 150 150");
	EXPECT_EQ("finished accept=0 action=None", Command("drop"));
	std::vector<std::string> expected = {"moved", "dropped", "exited"};
	EXPECT_EQ(expected, fRecorder.events);
}


TEST_F(XdndTargetTest, SourceThatNeverAnswersTimesOut)
{
	// In microseconds: 0.3 seconds, far below the time Command waits, so the target gives up
	// first.
	fTarget->SetTimeout(300000);
	StartSource({"--uri", FolderUri(), "--never-answer"});
	Command("enter");
	Command("move 150 150");
	bigtime_t start = system_time();
	EXPECT_EQ("finished accept=0 action=None", Command("drop"));
	// Only the lower bound is checked. A refusal for some other reason would come sooner, and a
	// slow machine may take longer.
	EXPECT_GE(system_time() - start, 300000);
	std::vector<std::string> expected = {"moved", "exited"};
	EXPECT_EQ(expected, fRecorder.events);
	EXPECT_EQ(B_INFINITE_TIMEOUT, fTarget->Deadline());

	// The next drag works as usual.
	fSource.WriteLine("quit");
	// The same fSource is launched again below, so its first process has to be gone.
	EXPECT_EQ(0, fSource.Wait(5000));
	fRecorder.events.clear();
	StartSource({"--uri", FolderUri()});
	Command("enter");
	Command("move 150 150");
	EXPECT_EQ("finished accept=1 action=XdndActionCopy", Command("drop"));
}


TEST_F(XdndTargetTest, LargeListComesInPieces)
{
	// Many entries, sent by INCR in pieces of 64 bytes.
	std::vector<std::string> options = {"--incr"};
	for (int i = 0; i < 200; i++) {
		options.push_back("--uri");
		// The escape is exactly two digits long: "entry%200" is "entry 0" and "entry%20199" is
		// "entry 199". A piece can end inside a URI, so the pieces have to be joined before the
		// list is read.
		options.push_back(FolderUri() + "/entry%20" + std::to_string(i));
	}
	StartSource(options);
	Command("enter");
	Command("move 150 150");
	EXPECT_EQ("finished accept=1 action=XdndActionCopy", Command("drop"));
	ASSERT_EQ(200u, fRecorder.paths.size());
	EXPECT_EQ(fFolder / "entry 0", fRecorder.paths[0].String());
	EXPECT_EQ(fFolder / "entry 199", fRecorder.paths[199].String());
}


TEST_F(XdndTargetTest, SourceGoingAwayEndsTheHover)
{
	StartSource({"--uri", FolderUri()});
	Command("enter");
	Command("move 150 150");
	fSource.WriteLine("quit");
	EXPECT_EQ(0, fSource.Wait(5000));
	// The process has ended, but the server's notice of it still has to arrive. Allows about five
	// seconds.
	for (int i = 0; i < 500 && fRecorder.events.size() < 2; i++)
		Pump(10);
	std::vector<std::string> expected = {"moved", "exited"};
	EXPECT_EQ(expected, fRecorder.events);
}


TEST_F(XdndTargetTest, MessagesFromAnotherSourceAreIgnored)
{
	StartSource({"--uri", FolderUri()});
	Command("enter");
	Command("move 150 150");

	// A position and a drop claiming to come from some other window.
	for (const char* type : {"XdndPosition", "XdndDrop"}) {
		xcb_client_message_event_t message = {};
		message.response_type = XCB_CLIENT_MESSAGE;
		message.format = 32;
		message.window = fWindow->ID();
		message.type = strcmp(type, "XdndDrop") == 0
			? fConnection->Atoms().xdndDrop
			: fConnection->Atoms().xdndPosition;
		// The first word names the sending window. fRequestor is a real window but not the one
		// that entered, so both messages must be dropped.
		message.data.data32[0] = fRequestor;
		// A position packs x into the high and y into the low 16 bits, here (10, 10).
		message.data.data32[2] = (10 << 16) | 10;
		fTarget->HandleClientMessage(&message);
	}
	// Still only the "moved" of the real source. The handler was called directly, so there is
	// nothing to wait for.
	EXPECT_EQ(1u, fRecorder.events.size());
	// A deadline here would mean that the false drop had started a transfer.
	EXPECT_EQ(B_INFINITE_TIMEOUT, fTarget->Deadline());
	EXPECT_EQ("finished accept=1 action=XdndActionCopy", Command("drop"));
}
