#include "display/x11/XdndSource.h"

#include "display/PlatformDrop.h"
#include "display/UriList.h"
#include "display/x11/X11Connection.h"
#include "display/x11/X11Errors.h"
#include "display/x11/X11Stacking.h"

#include "app/MessagePrivate.h"
#include "app/ChannelKey.h"
#include "storage/ReservedDestination.h"
#include "support/MutexLocker.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Errors.h>
#include <StorageDefs.h>

#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace BPrivate {

namespace {

const uint32 kOurVersion = 5;
const uint32 kOldestVersion = 3;
// Enough for the target to answer a position, and for a file manager to
// finish after the row has moved its entry.
const bigtime_t kStatusTimeout = 3000000;
const bigtime_t kFinishTimeout = 30000000;
const bigtime_t kReplyTimeout = 20000000;
// Window trees are shallow; a deeper walk means something odd.
const int kMaxDepth = 32;


bool
has_path_component(const char* path, const char* component)
{
	size_t length = strlen(component);
	const char* start = path;
	while (*start != '\0') {
		while (*start == '/')
			start++;
		const char* end = strchr(start, '/');
		size_t size = end != NULL ? (size_t)(end - start) : strlen(start);
		if (size == length && strncmp(start, component, length) == 0)
			return true;
		if (end == NULL)
			break;
		start = end;
	}
	return false;
}

} // namespace


XdndSource::XdndSource(X11Connection& connection, Listener* listener) :
	fConnection(connection),
	fListener(listener),
	fWindow(XCB_WINDOW_NONE),
	fTransparent(XCB_WINDOW_NONE),
	fState(kIdle),
	fFileDrag(false),
	fButtons(0),
	fTime(XCB_CURRENT_TIME),
	fStatusPending(false),
	fPositionPending(false),
	fAccepted(false),
	fDeadline(B_INFINITE_TIMEOUT),
	fSaving(false)
{
	// A window of its own that never shows: targets answer it, and it holds
	// the drag's selection and properties.
	xcb_connection_t* c = fConnection.Connection();
	fWindow = xcb_generate_id(c);
	uint32 mask = XCB_EVENT_MASK_NO_EVENT;
	xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fConnection.Root(), -10,
		-10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
		XCB_CW_EVENT_MASK, &mask);
	uint32 version = kOurVersion;
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow,
		fConnection.Atoms().xdndAware, XCB_ATOM_ATOM, 32, 1, &version);
	fConnection.Flush();
}


XdndSource::~XdndSource()
{
	if (fSaver.joinable())
		fSaver.join();
	xcb_destroy_window(fConnection.Connection(), fWindow);
	fConnection.Flush();
}


bool
XdndSource::IsFileDrag(const BMessage& message)
{
	const char* name = NULL;
	if (message.FindString("be:clip_name", &name) != B_OK || name == NULL
		|| name[0] == '\0')
		return false;
	int32 action;
	for (int32 i = 0; message.FindInt32("be:actions", i, &action) == B_OK;
		 i++) {
		if ((uint32)action == B_MOVE_TARGET)
			return true;
	}
	return false;
}


status_t
XdndSource::ParseDestination(const char* uri, size_t length,
	const char* hostName, BString* folder, BString* leaf)
{
	// Some targets count a terminating NUL or a line end in the property.
	while (length > 0
		&& (uri[length - 1] == '\0' || uri[length - 1] == '\n'
			|| uri[length - 1] == '\r'))
		length--;
	BString path;
	if (file_uri_to_path(uri, length, hostName, &path) != B_OK)
		return B_BAD_VALUE;
	const char* text = path.String();
	if (strstr(text, "//") != NULL || has_path_component(text, ".")
		|| has_path_component(text, ".."))
		return B_BAD_VALUE;
	const char* slash = strrchr(text, '/');
	if (slash == NULL || slash[1] == '\0')
		return B_BAD_VALUE;
	if (strlen(slash + 1) >= B_FILE_NAME_LENGTH)
		return B_BAD_VALUE;
	leaf->SetTo(slash + 1);
	if (slash == text)
		folder->SetTo("/");
	else
		folder->SetTo(text, slash - text);
	return B_OK;
}


// #pragma mark - following the pointer


bool
XdndSource::Begin(const BMessage& message, BPoint where, BPoint offset)
{
	MutexLocker locker(fLock);
	if (fState != kIdle || fSaving)
		return false;

	const X11Atoms& atoms = fConnection.Atoms();
	xcb_connection_t* c = fConnection.Connection();
	fMessage = std::make_shared<BMessage>(message);
	fReplyTo = MessagePrivate(&message).ReplyTo();
	fOffset = offset;
	fFileDrag = IsFileDrag(message);

	fTypes.clear();
	if (fFileDrag)
		fTypes.push_back(atoms.xdndDirectSave);
	fTypes.push_back(atoms.platformMessage);
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow, atoms.xdndTypeList,
		XCB_ATOM_ATOM, 32, fTypes.size(), fTypes.data());
	if (fFileDrag) {
		// With its NUL: some file managers (PCManFM) read the value as a C
		// string, and those that count bytes stop at the NUL all the same.
		const char* name = message.GetString("be:clip_name", "");
		xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow,
			atoms.xdndDirectSave, atoms.textPlain, 8, strlen(name) + 1, name);
		xcb_atom_t actions[] = {atoms.xdndActionCopy,
			atoms.xdndActionDirectSave};
		xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow,
			atoms.xdndActionList, XCB_ATOM_ATOM, 32, 2, actions);
	} else {
		xcb_delete_property(c, fWindow, atoms.xdndDirectSave);
		xcb_delete_property(c, fWindow, atoms.xdndActionList);
	}
	xcb_set_selection_owner(c, fWindow, atoms.xdndSelection, fTime);

	fState = kDragging;
	SetTarget(Target());
	fDeadline = B_INFINITE_TIMEOUT;

	if (fButtons == 0 && fTime != XCB_CURRENT_TIME) {
		// The event thread saw the release before the screen handed the drag
		// over: it ends where the button came up.
		Follow(fPointer, fTime);
		Release(fPointer, fTime);
	} else
		Follow(where, fTime);
	fConnection.Flush();
	return true;
}


void
XdndSource::PointerEvent(BPoint where, uint32 buttons, xcb_timestamp_t time)
{
	MutexLocker locker(fLock);
	fPointer = where;
	fButtons = buttons;
	fTime = time;
	if (fState != kDragging)
		return;
	Follow(where, time);
	if (buttons == 0)
		Release(where, time);
	fConnection.Flush();
}


bool
XdndSource::TargetTakesDrop()
{
	MutexLocker locker(fLock);
	if (fState == kIdle)
		return true;
	return fTarget.own || (fTarget.window != XCB_WINDOW_NONE && fAccepted);
}


// Finds the window under the pointer that takes drops; our own windows
// count as none for XDND, the screen handles drags among them.
XdndSource::Target
XdndSource::FindTarget(BPoint where)
{
	Target target;
	xcb_connection_t* c = fConnection.Connection();
	xcb_window_t root = fConnection.Root();
	xcb_window_t window = root;
	for (int depth = 0; depth < kMaxDepth; depth++) {
		xcb_translate_coordinates_reply_t* reply
			= xcb_translate_coordinates_reply(c,
				xcb_translate_coordinates(c, root, window, (int16)where.x,
					(int16)where.y),
				NULL);
		if (reply == NULL)
			break;
		xcb_window_t child = reply->child;
		free(reply);
		// The drag's own picture stands over what is under the pointer.
		if (child != XCB_WINDOW_NONE && child == fTransparent)
			child = x11_top_level_at(fConnection, where, fTransparent);
		if (child == XCB_WINDOW_NONE)
			break;
		window = child;
		if (fListener->IsOwnWindow(window)) {
			target.own = true;
			target.window = window;
			return target;
		}
		uint32 version = AwareVersion(window);
		if (version >= kOldestVersion) {
			target.window = window;
			target.version = std::min(version, kOurVersion);
			xcb_window_t proxy = Proxy(window);
			target.proxy = proxy != XCB_WINDOW_NONE ? proxy : window;
			return target;
		}
	}
	return target;
}


uint32
XdndSource::AwareVersion(xcb_window_t window)
{
	xcb_connection_t* c = fConnection.Connection();
	xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
		xcb_get_property(c, 0, window, fConnection.Atoms().xdndAware,
			XCB_ATOM_ATOM, 0, 1),
		NULL);
	if (reply == NULL)
		return 0;
	uint32 version = 0;
	if (reply->type == XCB_ATOM_ATOM && reply->format == 32
		&& xcb_get_property_value_length(reply) >= 4)
		version = *(const uint32*)xcb_get_property_value(reply);
	free(reply);
	return version;
}


// The proxy a window names, if the proxy names itself as the protocol asks.
xcb_window_t
XdndSource::Proxy(xcb_window_t window)
{
	xcb_connection_t* c = fConnection.Connection();
	xcb_atom_t atom = fConnection.Atoms().xdndProxy;
	xcb_window_t proxy = XCB_WINDOW_NONE;
	for (int i = 0; i < 2; i++) {
		xcb_window_t asked = i == 0 ? window : proxy;
		xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
			xcb_get_property(c, 0, asked, atom, XCB_ATOM_WINDOW, 0, 1), NULL);
		xcb_window_t named = XCB_WINDOW_NONE;
		if (reply != NULL && reply->type == XCB_ATOM_WINDOW
			&& reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
			named = *(const xcb_window_t*)xcb_get_property_value(reply);
		free(reply);
		if (i == 0) {
			if (named == XCB_WINDOW_NONE)
				return XCB_WINDOW_NONE;
			proxy = named;
		} else if (named != proxy)
			return XCB_WINDOW_NONE;
	}
	return proxy;
}


void
XdndSource::Follow(BPoint where, xcb_timestamp_t time)
{
	(void)time;
	fPosition = where;
	Target target = FindTarget(where);
	if (target.window != fTarget.window) {
		SendLeave();
		SetTarget(target);
		SendEnter();
	}
	SendPosition();
}


void
XdndSource::Release(BPoint where, xcb_timestamp_t time)
{
	(void)time;
	if (fTarget.own) {
		std::shared_ptr<BMessage> message = fMessage;
		BMessenger replyTo = fReplyTo;
		BPoint offset = fOffset;
		xcb_window_t window = fTarget.window;
		End();
		fListener->DropHere(window, *message, where, replyTo, offset);
		return;
	}
	if (fTarget.window == XCB_WINDOW_NONE) {
		End();
		return;
	}
	if (fStatusPending || fPositionPending) {
		// The target has yet to say whether it takes the drop here.
		fState = kReleased;
		fDeadline = system_time() + kStatusTimeout;
		return;
	}
	if (!fAccepted) {
		SendLeave();
		End();
		return;
	}
	SendDrop();
}


void
XdndSource::SendEnter()
{
	if (fTarget.window == XCB_WINDOW_NONE || fTarget.own)
		return;
	uint32 flags = fTarget.version << 24;
	if (fTypes.size() > 3)
		flags |= 1;
	uint32 types[3] = {XCB_ATOM_NONE, XCB_ATOM_NONE, XCB_ATOM_NONE};
	for (size_t i = 0; i < fTypes.size() && i < 3; i++)
		types[i] = fTypes[i];
	Send(fConnection.Atoms().xdndEnter, flags, types[0], types[1], types[2]);
}


void
XdndSource::SendPosition()
{
	if (fTarget.window == XCB_WINDOW_NONE || fTarget.own)
		return;
	if (fStatusPending) {
		// One position at a time: the latest goes when the status comes.
		fPositionPending = true;
		return;
	}
	const X11Atoms& atoms = fConnection.Atoms();
	uint32 point = ((uint32)(uint16)(int16)fPosition.x << 16)
		| (uint16)(int16)fPosition.y;
	// Direct save names XdndActionDirectSave, but GTK's file managers
	// (Thunar) refuse an action GTK does not know: copy is what they take,
	// and the type list says that the file is to be saved directly.
	Send(atoms.xdndPosition, 0, point, fTime, atoms.xdndActionCopy);
	fStatusPending = true;
	fPositionPending = false;
}


void
XdndSource::SendLeave()
{
	if (fTarget.window == XCB_WINDOW_NONE || fTarget.own)
		return;
	Send(fConnection.Atoms().xdndLeave, 0, 0, 0, 0);
}


void
XdndSource::SendDrop()
{
	Send(fConnection.Atoms().xdndDrop, 0, fTime, 0, 0);
	fState = kDropped;
	fDeadline = system_time() + kFinishTimeout;
}


void
XdndSource::Send(xcb_atom_t type, uint32 data1, uint32 data2, uint32 data3,
	uint32 data4)
{
	fConnection.SendClientMessage(fTarget.proxy, fTarget.window, type, fWindow,
		data1, data2, data3, data4);
}


void
XdndSource::End()
{
	const X11Atoms& atoms = fConnection.Atoms();
	xcb_connection_t* c = fConnection.Connection();
	xcb_delete_property(c, fWindow, atoms.xdndDirectSave);
	xcb_delete_property(c, fWindow, atoms.xdndActionList);
	xcb_delete_property(c, fWindow, atoms.xdndTypeList);
	xcb_set_selection_owner(c, XCB_WINDOW_NONE, atoms.xdndSelection, fTime);
	fConnection.Flush();
	fState = kIdle;
	fMessage.reset();
	fReplyTo = BMessenger();
	fFileDrag = false;
	SetTarget(Target());
	fDeadline = B_INFINITE_TIMEOUT;
}


// A new target, or none: nothing is known yet of its answers.
void
XdndSource::SetTarget(const Target& target)
{
	fTarget = target;
	fStatusPending = false;
	fPositionPending = false;
	fAccepted = false;
}


// #pragma mark - the target's answers


bool
XdndSource::HandleClientMessage(const xcb_client_message_event_t* event)
{
	const X11Atoms& atoms = fConnection.Atoms();
	if (event->format != 32 || event->window != fWindow)
		return false;
	if (event->type != atoms.xdndStatus && event->type != atoms.xdndFinished)
		return false;

	MutexLocker locker(fLock);
	if (fState == kIdle || event->data.data32[0] != fTarget.window)
		return true;

	if (event->type == atoms.xdndFinished) {
		if (fState == kDropped && !fSaving)
			End();
		else if (fState == kDropped)
			fDeadline = B_INFINITE_TIMEOUT;
		return true;
	}

	// XdndStatus
	fStatusPending = false;
	fAccepted = (event->data.data32[1] & 1) != 0;
	if (fState == kDragging) {
		if (fPositionPending)
			SendPosition();
	} else if (fState == kReleased) {
		if (fPositionPending) {
			SendPosition();
		} else if (fAccepted)
			SendDrop();
		else {
			SendLeave();
			End();
		}
	}
	fConnection.Flush();
	return true;
}


void
XdndSource::HandleDestroyNotify(xcb_window_t window)
{
	MutexLocker locker(fLock);
	if (fState != kIdle && window == fTarget.window && !fSaving)
		End();
}


bigtime_t
XdndSource::Deadline()
{
	MutexLocker locker(fLock);
	return fState == kIdle ? B_INFINITE_TIMEOUT : fDeadline;
}


void
XdndSource::CheckTimeout(bigtime_t now)
{
	MutexLocker locker(fLock);
	if (fState == kIdle || now < fDeadline || fSaving)
		return;
	// The target never answered: leave it, so it does not wait for ever.
	if (fState == kReleased)
		SendLeave();
	End();
}


// #pragma mark - the selection


bool
XdndSource::HandleSelectionRequest(const xcb_selection_request_event_t* event)
{
	const X11Atoms& atoms = fConnection.Atoms();
	if (event->owner != fWindow || event->selection != atoms.xdndSelection)
		return false;
	// Obsolete requestors name no property: the target serves as one.
	xcb_atom_t property = event->property != XCB_ATOM_NONE ? event->property
														   : event->target;

	MutexLocker locker(fLock);
	if (fState == kIdle || !fMessage) {
		Notify(event, XCB_ATOM_NONE);
		return true;
	}

	if (event->target == atoms.targets) {
		std::vector<xcb_atom_t> types = fTypes;
		types.push_back(atoms.targets);
		WriteAnswer(event->requestor, property, XCB_ATOM_ATOM, 32, types.data(),
			types.size());
		Notify(event, property);
	} else if (event->target == atoms.xdndDirectSave && fFileDrag) {
		AnswerDirectSave(event, property);
	} else if (event->target == atoms.platformMessage) {
		AnswerMessage(event, property);
	} else
		Notify(event, XCB_ATOM_NONE);
	fConnection.Flush();
	return true;
}


// The message itself, for a platform process whose window took the drop.
// Anybody on the display may ask for the selection: it goes only to the
// client the drop went to, and sealed for the window that asks, so that
// what another client reads from the property is worth nothing elsewhere.
void
XdndSource::AnswerMessage(const xcb_selection_request_event_t* event,
	xcb_atom_t property)
{
	if (fState != kDropped
		|| !fConnection.SameClient(event->requestor, fTarget.window)) {
		Notify(event, XCB_ATOM_NONE);
		return;
	}
	// Marked dropped where the pointer is, so that the target learns the
	// pointer's offset in the drag's rectangle too.
	std::string sealed;
	if (!SealFor(event->requestor, &sealed)
		|| sealed.size() + 64 > fConnection.MaxRequestBytes()) {
		Notify(event, XCB_ATOM_NONE);
		return;
	}
	WriteAnswer(event->requestor, property, fConnection.Atoms().platformMessage,
		8, sealed.data(), sealed.size());
	Notify(event, property);
}


bool
XdndSource::SealFor(xcb_window_t requestor, std::string* sealed)
{
	if (seal_platform_drop(*fMessage, fPosition, fOffset, requestor, sealed)
		== B_OK)
		return true;
	if (x11_debug_enabled()) {
		std::string key;
		std::string problem;
		ChannelKey::Get(&key, &problem);
		fprintf(stderr, "XDND: cannot seal the drag's message: %s\n",
			problem.empty() ? "no key" : problem.c_str());
	}
	return false;
}


std::string
XdndSource::ReadDirectSaveProperty()
{
	xcb_connection_t* c = fConnection.Connection();
	xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
		xcb_get_property(c, 0, fWindow, fConnection.Atoms().xdndDirectSave,
			XCB_GET_PROPERTY_TYPE_ANY, 0, 4096),
		NULL);
	std::string value;
	if (reply == NULL)
		return value;
	if (reply->format == 8)
		value.assign((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
	free(reply);
	return value;
}


// The file manager has written where the file is to go into our property:
// the drag's reply handler gets the move request it expects, and the answer
// waits for its reply on a thread of its own, so that the event thread
// goes on.
void
XdndSource::AnswerDirectSave(const xcb_selection_request_event_t* event,
	xcb_atom_t property)
{
	std::string uri = ReadDirectSaveProperty();
	BString folder;
	BString leaf;
	entry_ref folderRef;
	struct stat folderStat;
	bool valid = !fSaving
		&& ParseDestination(uri.data(), uri.size(), fConnection.HostName(),
			   &folder, &leaf)
			== B_OK
		&& stat(folder.String(), &folderStat) == 0
		&& S_ISDIR(folderStat.st_mode)
		&& get_ref_for_path(folder.String(), &folderRef) == B_OK;
	std::string destination;
	if (valid) {
		destination = std::string(folder.String()) + (folder == "/" ? "" : "/")
			+ leaf.String();
	}
	// The row replaces whatever stands at the destination (a file manager
	// of the platform puts a placeholder there first). A file manager
	// speaking direct save puts nothing there: what stands there is the
	// user's own file, which must not be lost to the move.
	struct stat existing;
	if (!valid || lstat(destination.c_str(), &existing) == 0) {
		const char error = 'E';
		WriteAnswer(event->requestor, property, XCB_ATOM_STRING, 8, &error, 1);
		Notify(event, property);
		return;
	}

	BMessage move(B_MOVE_TARGET);
	move.AddRef("directory", &folderRef);
	move.AddString("name", leaf.String());

	if (fSaver.joinable())
		fSaver.join();
	fSaving = true;
	fDeadline = B_INFINITE_TIMEOUT;
	fSaver = std::thread(&XdndSource::MoveAndAnswer, this, *fMessage, move,
		Destination{folderStat.st_dev, folderStat.st_ino, leaf.String()},
		event->requestor, property, event->time);
}


void
XdndSource::MoveAndAnswer(BMessage drag, BMessage move, Destination destination,
	xcb_window_t requestor, xcb_atom_t property, xcb_timestamp_t time)
{
	pthread_setname_np(pthread_self(), "xdnd saver");
	// The row renames with replacing allowed, for the placeholder a file
	// manager of the platform leaves; this one left nothing, so the move
	// must never replace what appeared there since the check. The row
	// answers whether or not its rename worked: the reservation tells.
	BPrivate::ReservedDestination reserved(destination.device,
		destination.folder, destination.leaf.c_str());
	BMessage reply;
	// The move request answers the drag, as a target's reply to the drop.
	status_t status = drag.SendReply(&move, &reply, kReplyTimeout,
		kReplyTimeout);
	bool moved = status == B_OK && reply.what == B_MIME_DATA
		&& reserved.Landed();

	{
		MutexLocker locker(fLock);
		const char answer = moved ? 'S' : 'E';
		WriteAnswer(requestor, property, XCB_ATOM_STRING, 8, &answer, 1);
		Notify(requestor, fConnection.Atoms().xdndDirectSave, property, time);
		fSaving = false;
		if (fState == kDropped)
			fDeadline = system_time() + kStatusTimeout;
		fConnection.Flush();
	}
	fListener->DeadlineChanged();
}


void
XdndSource::WriteAnswer(xcb_window_t requestor, xcb_atom_t property,
	xcb_atom_t type, int format, const void* data, uint32 length)
{
	xcb_change_property(fConnection.Connection(), XCB_PROP_MODE_REPLACE,
		requestor, property, type, format, length, data);
}


void
XdndSource::Notify(const xcb_selection_request_event_t* event,
	xcb_atom_t property)
{
	Notify(event->requestor, event->target, property, event->time);
}


void
XdndSource::Notify(xcb_window_t requestor, xcb_atom_t target,
	xcb_atom_t property, xcb_timestamp_t time)
{
	xcb_selection_notify_event_t notify;
	memset(&notify, 0, sizeof(notify));
	notify.response_type = XCB_SELECTION_NOTIFY;
	notify.time = time;
	notify.requestor = requestor;
	notify.selection = fConnection.Atoms().xdndSelection;
	notify.target = target;
	notify.property = property;
	xcb_send_event(fConnection.Connection(), 0, requestor,
		XCB_EVENT_MASK_NO_EVENT, (const char*)&notify);
}

} // namespace BPrivate
