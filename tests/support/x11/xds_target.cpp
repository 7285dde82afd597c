// A stand-in for a file manager's folder window that takes drops with XDND
// (version 5) and saves them by direct save (XdndDirectSave0), as Thunar or
// PCManFM do. It maps a window of its own, prints "ready", and then reports
// on its standard output, one line each:
//   enter types=T1,T2,...        a drag came in
//   position action=NAME         (first position of each drag only)
//   saved name=N answer=A        a direct save: the suggested name (with
//                                "<no NUL>" when its property lacks the
//                                NUL), and the source's answer (S, E, F, or
//                                "none")
//   dropped type=NAME data=...   a drop without direct save, converted to
//                                the first type offered (data in hex)
//   left                         the drag left without a drop
//   peeked data=...              (with --peek) what the source gave,
//                                asked at the first position, before any
//                                drop, for the platform's private type
//                                (data in hex, or "none")
// Options: --geometry X,Y,W,H; --title T; --folder DIR (the destination is
// file://DIR/NAME); --uri URI (written as it stands instead); --peek.

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <xcb/xcb.h>

#include "Clock.h"
#include "XdndPeer.h"

namespace {

XdndPeer sPeer;
xcb_connection_t* sConnection;
xcb_window_t sWindow;
std::string sFolder;
std::string sUri;
bool sPeek = false;


std::string
read_property(xcb_window_t window, xcb_atom_t property, bool remove)
{
	xcb_get_property_reply_t* reply = xcb_get_property_reply(sConnection,
		xcb_get_property(sConnection, remove, window, property,
			XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 20),
		NULL);
	std::string value;
	if (reply != NULL) {
		value.assign((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
	}
	free(reply);
	return value;
}


void
send_to(xcb_window_t source, const char* type, uint32_t data1, uint32_t data2,
	uint32_t data3, uint32_t data4)
{
	sPeer.Send(source, sWindow, type, data1, data2, data3, data4);
}


// Asks the source for the selection in type; the answer's bytes, or false
// when it refused or did not answer in time.
bool
convert(xcb_atom_t type, xcb_timestamp_t time, std::string* data)
{
	xcb_atom_t property = sPeer.Atom("XDS_TARGET_DATA");
	xcb_convert_selection(sConnection, sWindow, sPeer.Atom("XdndSelection"),
		type, property, time);
	xcb_flush(sConnection);
	long long deadline = now_ms() + 30000;
	int fd = xcb_get_file_descriptor(sConnection);
	while (now_ms() < deadline) {
		while (xcb_generic_event_t* event = xcb_poll_for_event(sConnection)) {
			if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
				xcb_selection_notify_event_t* notify
					= (xcb_selection_notify_event_t*)event;
				bool ok = notify->property != XCB_ATOM_NONE;
				free(event);
				if (ok)
					*data = read_property(sWindow, property, true);
				return ok;
			}
			free(event);
		}
		if (xcb_connection_has_error(sConnection))
			return false;
		struct pollfd poller = {fd, POLLIN, 0};
		poll(&poller, 1, 100);
	}
	return false;
}


std::string
hex(const std::string& data)
{
	std::string text;
	char digits[3];
	for (unsigned char byte : data) {
		snprintf(digits, sizeof(digits), "%02x", byte);
		text += digits;
	}
	return text;
}


struct Drag {
	xcb_window_t source = XCB_WINDOW_NONE;
	std::vector<xcb_atom_t> types;
	bool positioned = false;
};


void
handle_drop(Drag& drag, xcb_timestamp_t time)
{
	xcb_atom_t directSave = sPeer.Atom("XdndDirectSave0");
	bool offersDirectSave = false;
	for (xcb_atom_t type : drag.types) {
		if (type == directSave)
			offersDirectSave = true;
	}

	if (!offersDirectSave) {
		std::string data;
		xcb_atom_t type = drag.types.empty() ? (xcb_atom_t)XCB_ATOM_NONE
											 : drag.types[0];
		bool ok = type != XCB_ATOM_NONE && convert(type, time, &data);
		printf("dropped type=%s data=%s\n", sPeer.AtomName(type).c_str(),
			ok ? hex(data).c_str() : "none");
		send_to(drag.source, "XdndFinished", ok ? 1 : 0,
			ok ? sPeer.Atom("XdndActionCopy") : 0, 0, 0);
		return;
	}

	// Some file managers take the name for a C string: it must end in a
	// NUL, or they read past it.
	std::string value = read_property(drag.source, directSave, false);
	std::string name = value.c_str();
	if (value.empty() || value.back() != '\0')
		name += "<no NUL>";
	std::string uri = !sUri.empty() ? sUri : "file://" + sFolder + "/" + name;
	xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE, drag.source,
		directSave, sPeer.Atom("text/plain"), 8, uri.size(), uri.data());
	std::string answer;
	bool ok = convert(directSave, time, &answer);
	printf("saved name=%s answer=%s\n", name.c_str(),
		ok ? answer.c_str() : "none");
	send_to(drag.source, "XdndFinished", ok && answer == "S" ? 1 : 0,
		ok && answer == "S" ? sPeer.Atom("XdndActionCopy") : 0, 0, 0);
}


void
handle(const xcb_client_message_event_t* message, Drag& drag)
{
	std::string type = sPeer.AtomName(message->type);
	if (type == "XdndEnter") {
		drag = Drag();
		drag.source = message->data.data32[0];
		if (message->data.data32[1] & 1) {
			std::string list = read_property(drag.source,
				sPeer.Atom("XdndTypeList"), false);
			const xcb_atom_t* atoms = (const xcb_atom_t*)list.data();
			drag.types.assign(atoms, atoms + list.size() / 4);
		} else {
			for (int i = 2; i < 5; i++) {
				if (message->data.data32[i] != XCB_ATOM_NONE)
					drag.types.push_back(message->data.data32[i]);
			}
		}
		std::string names;
		for (xcb_atom_t type : drag.types)
			names += (names.empty() ? "" : ",") + sPeer.AtomName(type);
		printf("enter types=%s\n", names.c_str());
	} else if (type == "XdndPosition") {
		if (!drag.positioned) {
			printf("position action=%s\n",
				sPeer.AtomName(message->data.data32[4]).c_str());
			drag.positioned = true;
			if (sPeek) {
				std::string data;
				bool ok = convert(sPeer.Atom(
									  "application/x-vnd.tuckbox-message"),
					message->data.data32[3], &data);
				printf("peeked data=%s\n", ok ? hex(data).c_str() : "none");
			}
		}
		send_to(drag.source, "XdndStatus", 1 | 2, 0, 0,
			message->data.data32[4]);
	} else if (type == "XdndLeave") {
		printf("left\n");
		drag = Drag();
	} else if (type == "XdndDrop") {
		handle_drop(drag, message->data.data32[2]);
		drag = Drag();
	}
}

} // namespace


int
main(int argc, char** argv)
{
	setvbuf(stdout, NULL, _IOLBF, 0);
	if (!sPeer.ConnectAs("xds_target"))
		return 2;
	sConnection = sPeer.Connection();
	xcb_screen_t* screen = sPeer.Screen();

	int x = 600, y = 300, width = 200, height = 200;
	std::string title = "Folder";
	for (int i = 1; i < argc; i++) {
		std::string option = argv[i];
		bool hasValue = i + 1 < argc;
		if (option == "--geometry" && hasValue)
			sscanf(argv[++i], "%d,%d,%d,%d", &x, &y, &width, &height);
		else if (option == "--title" && hasValue)
			title = argv[++i];
		else if (option == "--folder" && hasValue)
			sFolder = argv[++i];
		else if (option == "--uri" && hasValue)
			sUri = argv[++i];
		else if (option == "--peek")
			sPeek = true;
		else {
			fprintf(stderr, "xds_target: unknown option %s\n", argv[i]);
			return 2;
		}
	}

	sWindow = xcb_generate_id(sConnection);
	uint32_t values[] = {screen->white_pixel, 1};
	xcb_create_window(sConnection, XCB_COPY_FROM_PARENT, sWindow, screen->root,
		x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
		values);
	uint32_t version = 5;
	xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE, sWindow,
		sPeer.Atom("XdndAware"), XCB_ATOM_ATOM, 32, 1, &version);
	xcb_change_property(sConnection, XCB_PROP_MODE_REPLACE, sWindow,
		XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, title.size(), title.data());
	xcb_map_window(sConnection, sWindow);
	xcb_flush(sConnection);
	xcb_get_input_focus_reply_t* sync = xcb_get_input_focus_reply(sConnection,
		xcb_get_input_focus(sConnection), NULL);
	free(sync);
	printf("ready\n");

	Drag drag;
	while (xcb_generic_event_t* event = xcb_wait_for_event(sConnection)) {
		if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE)
			handle((xcb_client_message_event_t*)event, drag);
		free(event);
	}
	return 0;
}
