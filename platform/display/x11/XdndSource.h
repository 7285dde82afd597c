#ifndef _XDND_SOURCE_H
#define _XDND_SOURCE_H

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Point.h>
#include <String.h>
#include <SupportDefs.h>

#include <sys/types.h>
#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/Mutex.h"

namespace BPrivate {

class X11Connection;

// The sending side of XDND (version 5) for a platform drag that left our
// windows: it follows the pointer over other programs' windows and hands
// them the drag at the release. A negotiated file drag (a "be:clip_name"
// and B_MOVE_TARGET among "be:actions") is offered for direct save
// (XdndDirectSave0): the file manager's destination becomes the move
// request the drag's reply handler expects. Every drag also offers the
// flattened message itself, for the windows of other platform processes.
//
// Pointer and protocol events come from the event thread; Begin from the
// screen's thread; the answer of a direct save from a thread of its own.
class XdndSource {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// The window is one of this process's own.
		virtual bool IsOwnWindow(xcb_window_t window) = 0;
		// The drag ended over window, one of this process's: the screen
		// drops it there.
		virtual void DropHere(xcb_window_t window, const BMessage& message,
			BPoint where, const BMessenger& replyTo, BPoint offset)
			= 0;
		// The deadline changed outside the event thread.
		virtual void DeadlineChanged() = 0;
	};

	XdndSource(X11Connection& connection, Listener* listener);
	~XdndSource();

	// The window named as the drag's source.
	xcb_window_t Window() const { return fWindow; }

	// Takes over the drag of message, the pointer at where and at offset
	// in the drag's rectangle. false when a drag of ours is still
	// finishing.
	bool Begin(const BMessage& message, BPoint where, BPoint offset);

	// Every pointer event of our windows (buttons: held after it).
	void PointerEvent(BPoint where, uint32 buttons, xcb_timestamp_t time);

	// While it carries a drag: whether the window under the pointer takes
	// it (one of ours, or a target whose last status accepted). true when
	// no drag is out.
	bool TargetTakesDrop();
	// A window of ours that is never a target (the drag's picture).
	void SetTransparent(xcb_window_t window) { fTransparent = window; }

	// Each returns true when the event belonged to the protocol.
	bool HandleClientMessage(const xcb_client_message_event_t* event);
	bool HandleSelectionRequest(const xcb_selection_request_event_t* event);
	void HandleDestroyNotify(xcb_window_t window);

	bigtime_t Deadline();
	void CheckTimeout(bigtime_t now);

	// The folder and leaf name a direct-save destination URI names: a local
	// file URI (as file_uri_to_path takes it) whose path has no empty, "."
	// or ".." component and ends in a name. B_BAD_VALUE otherwise.
	static status_t ParseDestination(const char* uri, size_t length,
		const char* hostName, BString* folder, BString* leaf);

	// The drag is a row's negotiated file drag.
	static bool IsFileDrag(const BMessage& message);

private:
	enum State {
		kIdle,
		kDragging, // button held
		kReleased, // released over a target, its status awaited
		kDropped, // XdndDrop sent, XdndFinished awaited
	};

	struct Target {
		xcb_window_t window = XCB_WINDOW_NONE; // the XdndAware window
		xcb_window_t proxy = XCB_WINDOW_NONE; // where messages go
		uint32 version = 0;
		bool own = false; // one of this process's
	};

	Target FindTarget(BPoint where);
	uint32 AwareVersion(xcb_window_t window);
	xcb_window_t Proxy(xcb_window_t window);

	void Follow(BPoint where, xcb_timestamp_t time) REQUIRES(fLock);
	void Release(BPoint where, xcb_timestamp_t time) REQUIRES(fLock);
	void SendEnter() REQUIRES(fLock);
	void SendPosition() REQUIRES(fLock);
	void SendLeave() REQUIRES(fLock);
	void SendDrop() REQUIRES(fLock);
	void Send(xcb_atom_t type, uint32 data1, uint32 data2, uint32 data3,
		uint32 data4) REQUIRES(fLock);
	void End() REQUIRES(fLock);
	void SetTarget(const Target& target) REQUIRES(fLock);

	void AnswerDirectSave(const xcb_selection_request_event_t* event,
		xcb_atom_t property) REQUIRES(fLock);
	// Where a direct save goes: the folder's device and node, and the name.
	struct Destination {
		dev_t device;
		ino_t folder;
		std::string leaf;
	};

	void AnswerMessage(const xcb_selection_request_event_t* event,
		xcb_atom_t property) REQUIRES(fLock);
	// The drag sealed for requestor; false (said when debugging) without a
	// key.
	bool SealFor(xcb_window_t requestor, std::string* sealed) REQUIRES(fLock);
	void MoveAndAnswer(BMessage drag, BMessage move, Destination destination,
		xcb_window_t requestor, xcb_atom_t property, xcb_timestamp_t time);
	void WriteAnswer(xcb_window_t requestor, xcb_atom_t property,
		xcb_atom_t type, int format, const void* data, uint32 length);
	void Notify(const xcb_selection_request_event_t* event,
		xcb_atom_t property);
	void Notify(xcb_window_t requestor, xcb_atom_t target, xcb_atom_t property,
		xcb_timestamp_t time);
	std::string ReadDirectSaveProperty();

	X11Connection& fConnection;
	Listener* fListener;
	xcb_window_t fWindow;
	xcb_window_t fTransparent;

	Mutex fLock;
	State fState GUARDED_BY(fLock);
	std::shared_ptr<BMessage> fMessage GUARDED_BY(fLock);
	BMessenger fReplyTo GUARDED_BY(fLock);
	BPoint fOffset GUARDED_BY(fLock);
	bool fFileDrag GUARDED_BY(fLock);
	std::vector<xcb_atom_t> fTypes GUARDED_BY(fLock);

	// The pointer as the event thread last saw it.
	BPoint fPointer GUARDED_BY(fLock);
	uint32 fButtons GUARDED_BY(fLock);
	xcb_timestamp_t fTime GUARDED_BY(fLock);

	Target fTarget GUARDED_BY(fLock);
	bool fStatusPending GUARDED_BY(fLock);
	bool fPositionPending GUARDED_BY(fLock);
	bool fAccepted GUARDED_BY(fLock);
	BPoint fPosition GUARDED_BY(fLock);
	bigtime_t fDeadline GUARDED_BY(fLock);

	bool fSaving GUARDED_BY(fLock);
	std::thread fSaver;
};

} // namespace BPrivate

#endif
