#ifndef _XDND_TARGET_H
#define _XDND_TARGET_H

#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Point.h>
#include <String.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <memory>
#include <string>
#include <vector>

namespace BPrivate {

class X11Connection;

// The receiving side of XDND (version 5, down to 3) for all of our windows:
// one drag at a time, as the protocol has it. Runs on the event thread.
class XdndTarget {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// A drag that offers files is at where (screen coordinates) over
		// window.
		virtual void DragMoved(xcb_window_t window, BPoint where) = 0;
		// The drag left window, was refused, or its data never came.
		virtual void DragExited(xcb_window_t window) = 0;
		// The drag's files were dropped at where. True when a window took
		// them.
		virtual bool DragDropped(xcb_window_t window, BPoint where,
			const std::vector<BString>& paths)
			= 0;
		// The window is one of this process's own.
		virtual bool IsOwnWindow(xcb_window_t window) = 0;
		// A platform message, from a window of another platform process
		// (its proof checked), was dropped at where, its replies going to
		// replyTo, the pointer at offset in the drag's rectangle. True when
		// a window took it.
		virtual bool MessageDropped(xcb_window_t window, BPoint where,
			const std::shared_ptr<BMessage>& message, const BMessenger& replyTo,
			BPoint offset)
		{
			return false;
		}
	};

	// requestor: a window of ours that receives the converted data.
	XdndTarget(X11Connection& connection, xcb_window_t requestor,
		Listener* listener);

	// Each returns true when the event belonged to the protocol.
	bool HandleClientMessage(const xcb_client_message_event_t* event);
	bool HandleSelectionNotify(const xcb_selection_notify_event_t* event);
	bool HandlePropertyNotify(const xcb_property_notify_event_t* event);
	void HandleDestroyNotify(xcb_window_t window);

	// When the pending drop gives up waiting for its data
	// (B_INFINITE_TIMEOUT: nothing pending), and the check for it.
	bigtime_t Deadline() const;
	void CheckTimeout(bigtime_t now);
	void SetTimeout(bigtime_t timeout) { fTimeout = timeout; }

	// The most data a drop may bring.
	static const size_t kMaxDataSize = 16 * 1024 * 1024;

private:
	enum State {
		kIdle,
		kDragging,
		kFetching,
		kFetchingIncremental,
	};

	void HandleEnter(const xcb_client_message_event_t* event);
	void HandlePosition(const xcb_client_message_event_t* event);
	void HandleLeave(const xcb_client_message_event_t* event);
	void HandleDrop(const xcb_client_message_event_t* event);

	void ReadTypeList(xcb_window_t source, std::vector<xcb_atom_t>* types);
	// Reads and deletes our data property. False when it could not be read.
	bool ReadProperty(std::string* data, xcb_atom_t* type);
	void FinishDrop(bool haveData);
	bool MessageDropped();
	void SendStatus(bool accept);
	void SendFinished(bool accepted);
	void SendToSource(xcb_atom_t type, uint32 data1, uint32 data2, uint32 data3,
		uint32 data4);
	void EndHover();
	void Reset();

	X11Connection& fConnection;
	xcb_window_t fRequestor;
	Listener* fListener;
	bigtime_t fTimeout;

	State fState;
	xcb_window_t fSource;
	xcb_window_t fTarget;
	uint32 fVersion;
	bool fOffersUriList;
	bool fOffersMessage;
	xcb_atom_t fAction;
	BPoint fPoint;
	bool fHovering;
	bigtime_t fDeadline;
	std::string fData;
};

} // namespace BPrivate

#endif
