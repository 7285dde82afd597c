/*
 * Builds an XSETTINGS property byte by byte and publishes it from an input-only window that is
 * never mapped. Start creates the window, stores a first property and only then claims the
 * selection, so a reader that finds an owner also finds settings. SetStrings needs that window;
 * each call encodes with the next serial and replaces the whole property.
 */
#include "XSettingsOwner.h"

#include <stdlib.h>
#include <string.h>

namespace {

void
put32(std::vector<uint8_t>* data, uint32_t value, bool bigEndian)
{
	for (int i = 0; i < 4; i++) {
		// For 0x01020304 the shifts 24, 16, 8, 0 give the bytes 01 02 03 04; the other order gives
		// 04 03 02 01.
		int shift = bigEndian ? 24 - 8 * i : 8 * i;
		data->push_back((uint8_t)(value >> shift));
	}
}

void
put16(std::vector<uint8_t>* data, uint16_t value, bool bigEndian)
{
	data->push_back((uint8_t)(bigEndian ? value >> 8 : value));
	data->push_back((uint8_t)(bigEndian ? value : value >> 8));
}

void
put_padded(std::vector<uint8_t>* data, const std::string& text)
{
	data->insert(data->end(), text.begin(), text.end());
	// Padding goes by the whole buffer's size: 16 bytes precede the 19 of Net/DoubleClickTime, so
	// one zero brings 35 to 36.
	while (data->size() % 4 != 0)
		data->push_back(0);
}

} // namespace


XSettingsOwner::XSettingsOwner() :
	fWindow(XCB_WINDOW_NONE),
	fSerial(0)
{
}


std::vector<uint8_t>
XSettingsOwner::Encode(const std::map<std::string, std::string>& strings,
	bool bigEndian, uint32_t serial)
{
	std::vector<uint8_t> data = {(uint8_t)(bigEndian ? 1 : 0), 0, 0, 0};
	put32(&data, serial, bigEndian);
	put32(&data, strings.size() + 1, bigEndian);
	// An integer first (Net/DoubleClickTime, as desktops set), to step over.
	data.push_back(0);
	data.push_back(0);
	put16(&data, strlen("Net/DoubleClickTime"), bigEndian);
	put_padded(&data, "Net/DoubleClickTime");
	put32(&data, serial, bigEndian);
	put32(&data, 400, bigEndian);
	for (const auto& setting : strings) {
		data.push_back(1);
		data.push_back(0);
		put16(&data, setting.first.size(), bigEndian);
		put_padded(&data, setting.first);
		put32(&data, serial, bigEndian);
		put32(&data, setting.second.size(), bigEndian);
		put_padded(&data, setting.second);
	}
	return data;
}


bool
XSettingsOwner::Start(const char* display)
{
	if (!fClient.Connect(display))
		return false;
	xcb_connection_t* connection = fClient.Connection();
	xcb_window_t root = fClient.Root();
	fWindow = xcb_generate_id(connection);
	xcb_create_window(connection, XCB_COPY_FROM_PARENT, fWindow, root, -1, -1,
		1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, NULL);
	// An empty map still stores the integer setting, with serial 1.
	SetStrings({});
	xcb_atom_t selection = fClient.Atom("_XSETTINGS_S0");
	xcb_set_selection_owner(connection, fWindow, selection, XCB_CURRENT_TIME);

	// Sent after the claim, so that a client woken by it can already look up the owner.
	fClient.SendMessage(root, XCB_EVENT_MASK_STRUCTURE_NOTIFY, root, "MANAGER",
		{XCB_CURRENT_TIME, selection, fWindow});
	fClient.Sync();
	return true;
}


void
XSettingsOwner::SetStrings(const std::map<std::string, std::string>& strings)
{
	std::vector<uint8_t> data = Encode(strings, false, ++fSerial);
	xcb_atom_t settings = fClient.Atom("_XSETTINGS_SETTINGS");
	xcb_change_property(fClient.Connection(), XCB_PROP_MODE_REPLACE, fWindow,
		settings, settings, 8, data.size(), data.data());
	fClient.Sync();
}


void
XSettingsOwner::Stop()
{
	// The server drops a selection whose owner window is destroyed, so no separate release is
	// needed.
	xcb_destroy_window(fClient.Connection(), fWindow);
	fClient.Sync();
}
