#include "XSettingsOwner.h"

#include <stdlib.h>
#include <string.h>

namespace {

void
Put32(std::vector<uint8_t>* data, uint32_t value, bool bigEndian)
{
	for (int i = 0; i < 4; i++) {
		int shift = bigEndian ? 24 - 8 * i : 8 * i;
		data->push_back((uint8_t)(value >> shift));
	}
}

void
Put16(std::vector<uint8_t>* data, uint16_t value, bool bigEndian)
{
	data->push_back((uint8_t)(bigEndian ? value >> 8 : value));
	data->push_back((uint8_t)(bigEndian ? value : value >> 8));
}

void
PutPadded(std::vector<uint8_t>* data, const std::string& text)
{
	data->insert(data->end(), text.begin(), text.end());
	while (data->size() % 4 != 0)
		data->push_back(0);
}

} // namespace


XSettingsOwner::XSettingsOwner()
	:
	fConnection(NULL),
	fRoot(XCB_WINDOW_NONE),
	fWindow(XCB_WINDOW_NONE),
	fSerial(0)
{
}


XSettingsOwner::~XSettingsOwner()
{
	if (fConnection != NULL)
		xcb_disconnect(fConnection);
}


std::vector<uint8_t>
XSettingsOwner::Encode(const std::map<std::string, std::string>& strings,
	bool bigEndian, uint32_t serial)
{
	std::vector<uint8_t> data = {(uint8_t)(bigEndian ? 1 : 0), 0, 0, 0};
	Put32(&data, serial, bigEndian);
	Put32(&data, strings.size() + 1, bigEndian);
	// An integer first (Net/DoubleClickTime, as desktops set), to step over.
	data.push_back(0);
	data.push_back(0);
	Put16(&data, strlen("Net/DoubleClickTime"), bigEndian);
	PutPadded(&data, "Net/DoubleClickTime");
	Put32(&data, serial, bigEndian);
	Put32(&data, 400, bigEndian);
	for (const auto& setting : strings) {
		data.push_back(1);
		data.push_back(0);
		Put16(&data, setting.first.size(), bigEndian);
		PutPadded(&data, setting.first);
		Put32(&data, serial, bigEndian);
		Put32(&data, setting.second.size(), bigEndian);
		PutPadded(&data, setting.second);
	}
	return data;
}


bool
XSettingsOwner::Start(const char* display)
{
	int screenNumber = 0;
	fConnection = xcb_connect(display, &screenNumber);
	if (xcb_connection_has_error(fConnection))
		return false;
	xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(fConnection)).data;
	fRoot = screen->root;
	fWindow = xcb_generate_id(fConnection);
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, fWindow, fRoot,
		-1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
	SetStrings({});
	xcb_atom_t selection = Atom("_XSETTINGS_S0");
	xcb_set_selection_owner(fConnection, fWindow, selection, XCB_CURRENT_TIME);

	xcb_client_message_event_t manager;
	memset(&manager, 0, sizeof(manager));
	manager.response_type = XCB_CLIENT_MESSAGE;
	manager.format = 32;
	manager.window = fRoot;
	manager.type = Atom("MANAGER");
	manager.data.data32[0] = XCB_CURRENT_TIME;
	manager.data.data32[1] = selection;
	manager.data.data32[2] = fWindow;
	xcb_send_event(fConnection, 0, fRoot, XCB_EVENT_MASK_STRUCTURE_NOTIFY,
		(const char*)&manager);
	Sync();
	return true;
}


void
XSettingsOwner::SetStrings(const std::map<std::string, std::string>& strings)
{
	std::vector<uint8_t> data = Encode(strings, false, ++fSerial);
	xcb_atom_t settings = Atom("_XSETTINGS_SETTINGS");
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, fWindow, settings,
		settings, 8, data.size(), data.data());
	Sync();
}


void
XSettingsOwner::Stop()
{
	xcb_destroy_window(fConnection, fWindow);
	Sync();
}


xcb_atom_t
XSettingsOwner::Atom(const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection,
		xcb_intern_atom(fConnection, 0, strlen(name), name), NULL);
	xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return atom;
}


void
XSettingsOwner::Sync()
{
	free(xcb_get_input_focus_reply(fConnection, xcb_get_input_focus(fConnection),
		NULL));
}
