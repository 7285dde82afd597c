/*
 * Receives drags from XDND sources and passes file paths or platform messages to the listener.
 * Client messages move the state from idle to dragging, and a drop with a usable type starts a
 * selection conversion into a property on fRequestor. SelectionNotify then delivers the data at
 * once or switches to incremental fetching, where PropertyNotify events bring the pieces. Drops
 * that reach the fetching stage end in FinishDrop, whether by data, failure or timeout, which
 * answers the source and resets. One set of fields holds the single current drag, so handlers
 * compare events with the state and the stored windows.
 */
#include "display/x11/XdndTarget.h"

#include "display/PlatformDrop.h"
#include "display/UriList.h"
#include "display/x11/X11Connection.h"
#include "display/x11/X11Errors.h"

#include <Errors.h>

#include <stdio.h>
#include <stdlib.h>

namespace BPrivate {

namespace {

// The version used is the lower of the source's and ours: a source announcing 6 is handled as 5,
// while one announcing 2 is ignored.
const uint32 kOurVersion = 5;
const uint32 kOldestVersion = 3;
// In microseconds, as system_time() counts: five seconds.
const bigtime_t kDefaultTimeout = 5000000;
// How much of a property one request reads, in 32-bit units.
const uint32 kPropertyChunk = 64 * 1024;

} // namespace


XdndTarget::XdndTarget(X11Connection& connection, xcb_window_t requestor,
	Listener* listener) :
	fConnection(connection),
	fRequestor(requestor),
	fListener(listener),
	fTimeout(kDefaultTimeout),
	fState(kIdle),
	fSource(XCB_WINDOW_NONE),
	fTarget(XCB_WINDOW_NONE),
	fVersion(0),
	fOffersUriList(false),
	fOffersMessage(false),
	fAction(XCB_ATOM_NONE),
	fHovering(false),
	fDeadline(B_INFINITE_TIMEOUT)
{
}


bool
XdndTarget::HandleClientMessage(const xcb_client_message_event_t* event)
{
	const X11Atoms& atoms = fConnection.Atoms();
	// The handlers read data32, which is only meaningful for 32-bit format messages.
	if (event->format != 32)
		return false;
	if (event->type == atoms.xdndEnter)
		HandleEnter(event);
	else if (event->type == atoms.xdndPosition)
		HandlePosition(event);
	else if (event->type == atoms.xdndLeave)
		HandleLeave(event);
	else if (event->type == atoms.xdndDrop)
		HandleDrop(event);
	else
		return false;
	return true;
}


void
XdndTarget::HandleEnter(const xcb_client_message_event_t* event)
{
	// The top byte holds the version and bit 0 says that the types are in a property: 0x05000001
	// means version 5 with a type list.
	uint32 version = event->data.data32[1] >> 24;
	if (version < kOldestVersion)
		return;

	// A new drag while an old drop still waits: the old one has lost.
	if (fState == kFetching || fState == kFetchingIncremental) {
		SendFinished(false);
		EndHover();
	} else if (fState == kDragging)
		EndHover();
	// Must run before fSource is overwritten, because it clears the event mask on the previous
	// source. The refusal above likewise needs the old source, version and target.
	Reset();

	fState = kDragging;
	fSource = event->data.data32[0];
	fTarget = event->window;
	fVersion = std::min(version, kOurVersion);

	std::vector<xcb_atom_t> types;
	if ((event->data.data32[1] & 1) != 0)
		ReadTypeList(fSource, &types);
	else {
		// Without a list, the message itself carries up to three types in slots 2 to 4, with
		// unused slots set to none.
		for (int i = 2; i < 5; i++) {
			if (event->data.data32[i] != XCB_ATOM_NONE)
				types.push_back(event->data.data32[i]);
		}
	}
	for (xcb_atom_t type : types) {
		if (type == fConnection.Atoms().textUriList)
			fOffersUriList = true;
		if (type == fConnection.Atoms().platformMessage)
			fOffersMessage = true;
	}

	// Learn when the source goes away in the middle of the drag; never
	// change the event mask of one of our own windows.
	if (!fListener->IsOwnWindow(fSource)) {
		uint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
		xcb_change_window_attributes(fConnection.Connection(), fSource,
			XCB_CW_EVENT_MASK, &mask);
	}
}


void
XdndTarget::HandlePosition(const xcb_client_message_event_t* event)
{
	if (fState != kDragging || event->data.data32[0] != fSource
		|| event->window != fTarget)
		return;

	uint32 position = event->data.data32[2];
	// x is in the high half and y in the low half: 0x00640032 is (100, 50). The int16 casts keep
	// negative coordinates, so 0xffff becomes -1 and not 65535.
	fPoint = BPoint((int16)(position >> 16), (int16)(position & 0xffff));

	const X11Atoms& atoms = fConnection.Atoms();
	xcb_atom_t requested = fVersion >= 2 ? event->data.data32[4]
										 : atoms.xdndActionCopy;
	// Any request other than move is answered as copy, so the source never gets back an action
	// that is not handled here.
	fAction = requested == atoms.xdndActionMove ? atoms.xdndActionMove
												: atoms.xdndActionCopy;

	// A drag without a usable type never reaches the listener, but it still gets a status, since
	// the source waits for one.
	bool accept = fOffersUriList || fOffersMessage;
	if (accept) {
		fHovering = true;
		fListener->DragMoved(fTarget, fPoint);
	}
	SendStatus(accept);
}


void
XdndTarget::HandleLeave(const xcb_client_message_event_t* event)
{
	// Once a drop is being fetched, a leave no longer cancels it; only FinishDrop, a new enter or
	// a destroyed window ends it.
	if (fState != kDragging || event->data.data32[0] != fSource)
		return;
	EndHover();
	Reset();
}


void
XdndTarget::HandleDrop(const xcb_client_message_event_t* event)
{
	if (fState != kDragging || event->data.data32[0] != fSource)
		return;

	// Answered at once, so the source need not wait for a conversion that will not be requested.
	if (!fOffersUriList && !fOffersMessage) {
		SendFinished(false);
		EndHover();
		Reset();
		return;
	}

	const X11Atoms& atoms = fConnection.Atoms();
	xcb_timestamp_t time = fVersion >= 1 ? event->data.data32[2]
										 : XCB_CURRENT_TIME;
	// Removes leftovers of an earlier transfer, so that what is read later comes from this
	// conversion.
	xcb_delete_property(fConnection.Connection(), fRequestor, atoms.dropData);
	// Another platform process's drag brings its message itself.
	xcb_convert_selection(fConnection.Connection(), fRequestor,
		atoms.xdndSelection,
		fOffersMessage ? atoms.platformMessage : atoms.textUriList,
		atoms.dropData, time);
	fConnection.Flush();
	fState = kFetching;
	fData.clear();
	fDeadline = system_time() + fTimeout;
}


bool
XdndTarget::HandleSelectionNotify(const xcb_selection_notify_event_t* event)
{
	const X11Atoms& atoms = fConnection.Atoms();
	if (event->requestor != fRequestor
		|| event->selection != atoms.xdndSelection)
		return false;
	// A late answer, for example after a timeout, is consumed but changes nothing.
	if (fState != kFetching)
		return true;

	if (event->property == XCB_ATOM_NONE) {
		// The source refused the conversion.
		FinishDrop(false);
		return true;
	}

	xcb_atom_t type = XCB_ATOM_NONE;
	if (!ReadProperty(&fData, &type)) {
		FinishDrop(false);
		return true;
	}
	if (type == atoms.incr) {
		// The data comes in pieces, each announced by a new property value;
		// deleting the property (done by the read) asks for the first.
		fData.clear();
		fState = kFetchingIncremental;
		fDeadline = system_time() + fTimeout;
		return true;
	}
	FinishDrop(true);
	return true;
}


bool
XdndTarget::HandlePropertyNotify(const xcb_property_notify_event_t* event)
{
	if (event->window != fRequestor
		|| event->atom != fConnection.Atoms().dropData)
		return false;
	// Deleting the property raises a notify too, including the deletes made by ReadProperty; only
	// new values carry a piece.
	if (fState != kFetchingIncremental
		|| event->state != XCB_PROPERTY_NEW_VALUE)
		return true;

	std::string piece;
	xcb_atom_t type = XCB_ATOM_NONE;
	if (!ReadProperty(&piece, &type)) {
		FinishDrop(false);
		return true;
	}
	// A zero-length piece marks the end of an incremental transfer.
	if (piece.empty()) {
		FinishDrop(true);
		return true;
	}
	// ReadProperty limits a single piece, so the sum needs its own check: 10 MiB held plus a 7 MiB
	// piece exceeds the 16 MiB limit.
	if (fData.size() + piece.size() > kMaxDataSize) {
		FinishDrop(false);
		return true;
	}
	fData += piece;
	// Each piece restarts the wait, so the timeout limits the gap between pieces, not the whole
	// transfer.
	fDeadline = system_time() + fTimeout;
	return true;
}


void
XdndTarget::HandleDestroyNotify(xcb_window_t window)
{
	if (fState == kIdle)
		return;
	if (window == fSource) {
		// Nobody to answer any more.
		EndHover();
		Reset();
	} else if (window == fTarget) {
		// A source that has already dropped waits for a finished message, while one still dragging
		// does not. The listener gets no DragExited for the destroyed window.
		if (fState != kDragging)
			SendFinished(false);
		Reset();
	}
}


bigtime_t
XdndTarget::Deadline() const
{
	if (fState == kFetching || fState == kFetchingIncremental)
		return fDeadline;
	return B_INFINITE_TIMEOUT;
}


void
XdndTarget::CheckTimeout(bigtime_t now)
{
	// Outside a fetch the deadline is infinite, so this does nothing.
	if (now >= Deadline())
		FinishDrop(false);
}


void
XdndTarget::ReadTypeList(xcb_window_t source, std::vector<xcb_atom_t>* types)
{
	xcb_connection_t* connection = fConnection.Connection();
	xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
		xcb_get_property(connection, 0, source,
			fConnection.Atoms().xdndTypeList, XCB_ATOM_ATOM, 0, 1024),
		NULL);
	if (reply == NULL)
		return;
	if (reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
		const xcb_atom_t* atoms = (const xcb_atom_t*)xcb_get_property_value(
			reply);
		// Each atom takes 4 bytes, so a 12-byte value holds 3 types.
		int count = xcb_get_property_value_length(reply) / 4;
		types->assign(atoms, atoms + count);
	}
	free(reply);
}


bool
XdndTarget::ReadProperty(std::string* data, xcb_atom_t* type)
{
	xcb_connection_t* connection = fConnection.Connection();
	xcb_atom_t property = fConnection.Atoms().dropData;
	uint32 offset = 0;
	bool ok = true;
	while (true) {
		xcb_get_property_reply_t* reply = xcb_get_property_reply(connection,
			xcb_get_property(connection, 0, fRequestor, property,
				XCB_GET_PROPERTY_TYPE_ANY, offset, kPropertyChunk),
			NULL);
		if (reply == NULL) {
			ok = false;
			break;
		}
		*type = reply->type;
		int length = xcb_get_property_value_length(reply);
		uint32 after = reply->bytes_after;
		if (data->size() + length > kMaxDataSize) {
			free(reply);
			ok = false;
			break;
		}
		data->append((const char*)xcb_get_property_value(reply), length);
		free(reply);
		if (after == 0 || length == 0)
			break;
		// Offsets count 32-bit units while length is in bytes: a full chunk of 262144 bytes
		// advances the offset by 65536.
		offset += (length + 3) / 4;
	}
	// Done after a failed read as well. In an incremental transfer this delete is what asks the
	// source for the next piece.
	xcb_delete_property(connection, fRequestor, property);
	fConnection.Flush();
	return ok;
}


void
XdndTarget::FinishDrop(bool haveData)
{
	if (fState != kFetching && fState != kFetchingIncremental)
		return;

	bool taken = false;
	// Mirrors the choice in HandleDrop: when a message was offered, it was the type requested, so
	// the data is never a URI list.
	if (haveData && fOffersMessage) {
		taken = MessageDropped();
	} else if (haveData) {
		std::vector<BString> paths;
		parse_uri_list(fData.data(), fData.size(), fConnection.HostName(),
			&paths);
		if (!paths.empty())
			taken = fListener->DragDropped(fTarget, fPoint, paths);
	}
	// A drop ends the drag without an exit: the pointer is still there. A
	// drop that was not taken leaves the views as if the drag had left.
	if (taken)
		fHovering = false;
	// Has to precede Reset, which clears the source, version and action that the answer is built
	// from.
	SendFinished(taken);
	EndHover();
	Reset();
}


// A platform message counts only with its proof that one of this user's
// platform processes sealed it, just now, for our window that asked: any
// client on the display can offer our type.
bool
XdndTarget::MessageDropped()
{
	std::shared_ptr<BMessage> message;
	BMessenger replyTo;
	BPoint offset;
	const char* reason = NULL;
	if (open_platform_drop(fData.data(), fData.size(), fRequestor, &message,
			&replyTo, &offset, &reason)
		!= B_OK) {
		if (x11_debug_enabled()) {
			fprintf(stderr,
				"XDND: refused a platform message from window 0x%x: %s\n",
				(unsigned)fSource, reason);
		}
		return false;
	}
	return fListener->MessageDropped(fTarget, fPoint, message, replyTo, offset);
}


void
XdndTarget::SendStatus(bool accept)
{
	// Bit 0 is acceptance, so an accepted drag sends 3 and a refused one sends 2.
	uint32 flags = accept ? 1 : 0;
	// Every move within the window should come as a position (bit 1, and an
	// empty rectangle).
	flags |= 2;
	xcb_atom_t action = accept ? fAction : (xcb_atom_t)XCB_ATOM_NONE;
	SendToSource(fConnection.Atoms().xdndStatus, flags, 0, 0, action);
}


void
XdndTarget::SendFinished(bool accepted)
{
	if (fSource == XCB_WINDOW_NONE)
		return;
	uint32 flags = 0;
	xcb_atom_t action = XCB_ATOM_NONE;
	// Result and action exist in XdndFinished only from version 5; older sources get zeros even
	// for a taken drop.
	if (fVersion >= 5) {
		flags = accepted ? 1 : 0;
		action = accepted ? fAction : (xcb_atom_t)XCB_ATOM_NONE;
	}
	SendToSource(fConnection.Atoms().xdndFinished, flags, action, 0, 0);
}


void
XdndTarget::SendToSource(xcb_atom_t type, uint32 data1, uint32 data2,
	uint32 data3, uint32 data4)
{
	fConnection.SendClientMessage(fSource, fSource, type, fTarget, data1, data2,
		data3, data4);
	fConnection.Flush();
}


void
XdndTarget::EndHover()
{
	if (!fHovering)
		return;
	// Cleared before the call, so one hover reports at most one exit.
	fHovering = false;
	fListener->DragExited(fTarget);
}


void
XdndTarget::Reset()
{
	// Undoes the event selection made in HandleEnter, with the same exception for our own windows,
	// whose masks must stay as they are.
	if (fSource != XCB_WINDOW_NONE && !fListener->IsOwnWindow(fSource)) {
		uint32 mask = XCB_EVENT_MASK_NO_EVENT;
		xcb_change_window_attributes(fConnection.Connection(), fSource,
			XCB_CW_EVENT_MASK, &mask);
		fConnection.Flush();
	}
	fState = kIdle;
	fSource = XCB_WINDOW_NONE;
	fTarget = XCB_WINDOW_NONE;
	fVersion = 0;
	fOffersUriList = false;
	fOffersMessage = false;
	fAction = XCB_ATOM_NONE;
	fHovering = false;
	fDeadline = B_INFINITE_TIMEOUT;
	fData.clear();
}

} // namespace BPrivate
