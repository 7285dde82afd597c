// A stand-in for a file manager dragging files with XDND (version 5) onto a
// window of the program under test. It reads commands, one a line, on its
// standard input and answers on its standard output:
//   enter            XdndEnter             -> "entered"
//   move X Y         XdndPosition (root)   -> "status accept=A action=NAME"
//   leave            XdndLeave             -> "left"
//   drop             XdndDrop, serves the data, waits for XdndFinished
//                                          -> "finished accept=A action=NAME"
// A reply that does not come in time reads "status none" or "finished none".
// Options: --window ID (the target), --uri URI (repeatable), --action
// copy|move, --extra-types N (offer N more types, so that more than three go
// through XdndTypeList), --no-uri-list (offer text/plain only),
// --never-answer (ignore the selection request), --incr (send the data in
// small INCR pieces), --message FILE (offer the platform's private message
// type in place of the file list, with FILE's bytes: a flattened message)
// and --seal MODE for it: none (the bytes as they are), fresh (sealed with
// the user's channel key for the window that asks, as the platform's own
// processes do), wrong (sealed, then one byte of the proof changed), stale
// (sealed a minute ago), replay (sealed once, the same proof for every
// request). The command "offer-uri" makes the next drag offer the file
// list only.

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "Clock.h"
#include "XdndPeer.h"

#include "app/MessageSeal.h"

#include <fstream>
#include <iterator>

namespace {

XdndPeer sPeer;
xcb_connection_t* sConnection;
xcb_window_t sSource;
xcb_window_t sTarget;
xcb_timestamp_t sTime;
std::string sData;
std::vector<xcb_atom_t> sTypes;
xcb_atom_t sAction;
bool sNeverAnswer;
bool sIncremental;
std::string sMessage;
std::string sSeal = "none";
std::string sReplayed;
const char* kMessageType = "application/x-vnd.tuckbox-message";

// An INCR transfer in progress.
xcb_window_t sIncrRequestor;
xcb_atom_t sIncrProperty;
size_t sIncrOffset;
bool sIncrActive;
const size_t kIncrChunk = 64;


void
send_message(const char* type, uint32_t data1, uint32_t data2, uint32_t data3,
	uint32_t data4)
{
	sPeer.Send(sTarget, sSource, type, data1, data2, data3, data4);
}


void
send_incr_piece()
{
	size_t length = std::min(kIncrChunk, sData.size() - sIncrOffset);
	xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE, sIncrRequestor,
		sIncrProperty, sPeer.Atom("text/uri-list"), 8, length,
		sData.data() + sIncrOffset);
	sIncrOffset += length;
	if (length == 0)
		sIncrActive = false;
	xcb_flush(sConnection);
}


// The message as the drag hands it to requestor.
std::string
sealed_message(xcb_window_t requestor)
{
	using BPrivate::MessageSeal;
	std::string sealed;
	if (sSeal == "none")
		return sMessage;
	if (sSeal == "replay" && !sReplayed.empty())
		return sReplayed;
	bigtime_t when = system_time();
	if (sSeal == "stale")
		when -= 60000000;
	if (MessageSeal::SealAt(sMessage, requestor, when, &sealed) != B_OK) {
		fprintf(stderr, "xdnd_source: cannot seal the message\n");
		return sMessage;
	}
	if (sSeal == "wrong")
		sealed[40] ^= 1;
	if (sSeal == "replay")
		sReplayed = sealed;
	return sealed;
}


void
answer_request(const xcb_selection_request_event_t* request)
{
	if (sNeverAnswer)
		return;
	xcb_selection_notify_event_t notify;
	memset(&notify, 0, sizeof(notify));
	notify.response_type = XCB_SELECTION_NOTIFY;
	notify.time = request->time;
	notify.requestor = request->requestor;
	notify.selection = request->selection;
	notify.target = request->target;
	notify.property = XCB_ATOM_NONE;

	xcb_atom_t property = request->property != XCB_ATOM_NONE ? request->property
															 : request->target;
	bool offersMessage = std::find(sTypes.begin(), sTypes.end(),
							 sPeer.Atom(kMessageType))
		!= sTypes.end();
	if (request->target == sPeer.Atom(kMessageType) && offersMessage) {
		std::string data = sealed_message(request->requestor);
		notify.property = property;
		xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE,
			request->requestor, property, request->target, 8, data.size(),
			data.data());
	} else if (request->target == sPeer.Atom("text/uri-list")) {
		notify.property = property;
		if (sIncremental) {
			uint32_t size = sData.size();
			uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
			xcb_change_window_attributes(sConnection, request->requestor,
				XCB_CW_EVENT_MASK, &mask);
			xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE,
				request->requestor, property, sPeer.Atom("INCR"), 32, 1, &size);
			sIncrRequestor = request->requestor;
			sIncrProperty = property;
			sIncrOffset = 0;
			sIncrActive = true;
		} else {
			xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE,
				request->requestor, property, request->target, 8, sData.size(),
				sData.data());
		}
	}
	xcb_send_event(sConnection, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&notify);
	xcb_flush(sConnection);
}


// Handles events until a client message of the given type comes; false
// after timeoutMs.
bool
wait_for(const char* type, xcb_client_message_event_t* result, int timeoutMs)
{
	xcb_atom_t wanted = sPeer.Atom(type);
	long long deadline = now_ms() + timeoutMs;
	int fd = xcb_get_file_descriptor(sConnection);
	while (true) {
		while (xcb_generic_event_t* event = xcb_poll_for_event(sConnection)) {
			uint8_t kind = event->response_type & 0x7f;
			if (kind == XCB_CLIENT_MESSAGE) {
				xcb_client_message_event_t* message
					= (xcb_client_message_event_t*)event;
				if (message->type == wanted) {
					*result = *message;
					free(event);
					return true;
				}
			} else if (kind == XCB_SELECTION_REQUEST) {
				answer_request((xcb_selection_request_event_t*)event);
			} else if (kind == XCB_PROPERTY_NOTIFY && sIncrActive) {
				xcb_property_notify_event_t* property
					= (xcb_property_notify_event_t*)event;
				if (property->window == sIncrRequestor
					&& property->atom == sIncrProperty
					&& property->state == XCB_PROPERTY_DELETE)
					send_incr_piece();
			}
			free(event);
		}
		if (xcb_connection_has_error(sConnection))
			return false;
		int left = (int)(deadline - now_ms());
		if (left <= 0)
			return false;
		struct pollfd poller = {fd, POLLIN, 0};
		poll(&poller, 1, left);
	}
}


xcb_timestamp_t
server_time()
{
	// A property change on our own window tells the server's time.
	uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
	xcb_change_window_attributes(sConnection, sSource, XCB_CW_EVENT_MASK,
		&mask);
	xcb_change_property(sConnection, XCB_PROP_MODE_APPEND, sSource,
		sPeer.Atom("XDND_SOURCE_TIME"), XCB_ATOM_STRING, 8, 0, "");
	xcb_flush(sConnection);
	while (xcb_generic_event_t* event = xcb_wait_for_event(sConnection)) {
		if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
			xcb_timestamp_t time = ((xcb_property_notify_event_t*)event)->time;
			free(event);
			return time;
		}
		free(event);
	}
	return XCB_CURRENT_TIME;
}


void
enter()
{
	bool useList = sTypes.size() > 3;
	if (useList) {
		xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE, sSource,
			sPeer.Atom("XdndTypeList"), XCB_ATOM_ATOM, 32, sTypes.size(),
			sTypes.data());
	}
	uint32_t types[3] = {0, 0, 0};
	for (size_t i = 0; i < 3 && i < sTypes.size(); i++)
		types[i] = sTypes[i];
	send_message("XdndEnter", (5u << 24) | (useList ? 1 : 0), types[0],
		types[1], types[2]);
	printf("entered\n");
}


// Waits for the target's answer reply and prints it as "label accept=A
// action=NAME", the action from its field actionField; "label none" when
// it does not come in time.
void
report_answer(const char* reply, const char* label, int actionField,
	int timeoutMs)
{
	xcb_client_message_event_t answer;
	if (!wait_for(reply, &answer, timeoutMs)) {
		printf("%s none\n", label);
		return;
	}
	printf("%s accept=%u action=%s\n", label, answer.data.data32[1] & 1,
		sPeer.AtomName(answer.data.data32[actionField]).c_str());
}


void
move(int x, int y)
{
	send_message("XdndPosition", 0,
		((uint32_t)x << 16) | (uint32_t)(y & 0xffff), sTime, sAction);
	report_answer("XdndStatus", "status", 4, 10000);
}


void
drop()
{
	send_message("XdndDrop", 0, sTime, 0, 0);
	report_answer("XdndFinished", "finished", 2, 15000);
}


struct Options {
	xcb_window_t target = XCB_WINDOW_NONE;
	std::vector<std::string> uris;
	bool moveAction = false;
	int extraTypes = 0;
	bool offerUriList = true;
	bool neverAnswer = false;
	bool incremental = false;
	std::string messageFile;
	std::string seal = "none";
};


bool
parse_options(int argc, char** argv, Options* options)
{
	for (int i = 1; i < argc; i++) {
		std::string option = argv[i];
		bool hasValue = i + 1 < argc;
		if (option == "--window" && hasValue)
			options->target = strtoul(argv[++i], NULL, 0);
		else if (option == "--uri" && hasValue)
			options->uris.push_back(argv[++i]);
		else if (option == "--action" && hasValue)
			options->moveAction = std::string(argv[++i]) == "move";
		else if (option == "--extra-types" && hasValue)
			options->extraTypes = atoi(argv[++i]);
		else if (option == "--no-uri-list")
			options->offerUriList = false;
		else if (option == "--never-answer")
			options->neverAnswer = true;
		else if (option == "--incr")
			options->incremental = true;
		else if (option == "--message" && hasValue)
			options->messageFile = argv[++i];
		else if (option == "--seal" && hasValue)
			options->seal = argv[++i];
		else {
			fprintf(stderr, "xdnd_source: unknown option %s\n", argv[i]);
			return false;
		}
	}
	if (options->target == XCB_WINDOW_NONE) {
		fprintf(stderr, "xdnd_source: no --window\n");
		return false;
	}
	return true;
}


// What the drag offers: its data, types and action.
void
offer(const Options& options)
{
	sTarget = options.target;
	sNeverAnswer = options.neverAnswer;
	sIncremental = options.incremental;
	sAction = sPeer.Atom(
		options.moveAction ? "XdndActionMove" : "XdndActionCopy");
	for (const std::string& uri : options.uris)
		sData += uri + "\r\n";
	for (int i = 0; i < options.extraTypes; i++) {
		sTypes.push_back(
			sPeer.Atom(("application/x-test-" + std::to_string(i)).c_str()));
	}
	if (!options.messageFile.empty()) {
		std::ifstream in(options.messageFile, std::ios::binary);
		sMessage.assign(std::istreambuf_iterator<char>(in),
			std::istreambuf_iterator<char>());
		sSeal = options.seal;
		sTypes.push_back(sPeer.Atom(kMessageType));
		return;
	}
	sTypes.push_back(
		sPeer.Atom(options.offerUriList ? "text/uri-list" : "text/plain"));
}


// A window of our own that owns the drag's selection from the server's
// present time on.
void
take_selection()
{
	sSource = xcb_generate_id(sConnection);
	xcb_create_window(sConnection, XCB_COPY_FROM_PARENT, sSource, sPeer.Root(),
		-10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
		NULL);
	sTime = server_time();
	xcb_set_selection_owner(sConnection, sSource, sPeer.Atom("XdndSelection"),
		sTime);
	xcb_flush(sConnection);
}


// The commands on standard input, one a line, until "quit" or its end.
void
run_commands()
{
	char line[256];
	while (fgets(line, sizeof(line), stdin) != NULL) {
		int x, y;
		if (strncmp(line, "enter", 5) == 0)
			enter();
		else if (sscanf(line, "move %d %d", &x, &y) == 2)
			move(x, y);
		else if (strncmp(line, "leave", 5) == 0) {
			send_message("XdndLeave", 0, 0, 0, 0);
			printf("left\n");
		} else if (strncmp(line, "drop", 4) == 0)
			drop();
		else if (strncmp(line, "offer-uri", 9) == 0) {
			sTypes.assign(1, sPeer.Atom("text/uri-list"));
			printf("offering uri\n");
		} else if (strncmp(line, "quit", 4) == 0)
			break;
	}
}

} // namespace


int
main(int argc, char** argv)
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	if (!sPeer.ConnectAs("xdnd_source"))
		return 2;
	sConnection = sPeer.Connection();
	Options options;
	if (!parse_options(argc, argv, &options))
		return 2;
	offer(options);
	take_selection();
	run_commands();
	return 0;
}
