#ifndef _XSETTINGS_OWNER_H
#define _XSETTINGS_OWNER_H

#include "X11TestClient.h"

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include <xcb/xcb.h>

// Stands in for a desktop's settings manager (xsettingsd, xfsettingsd): it
// owns _XSETTINGS_S0 on its own connection, keeps the settings in its
// window's _XSETTINGS_SETTINGS property and announces itself with MANAGER
// on the root, as the XSETTINGS protocol has it.
class XSettingsOwner {
public:
	XSettingsOwner();

	bool Start(const char* display = NULL);
	// Replaces the string settings (and one integer, which readers must
	// step over); the server has handled it when this returns.
	void SetStrings(const std::map<std::string, std::string>& strings);
	// Gives up the selection and destroys the window, as a manager that
	// quits; handled by the server on return.
	void Stop();

	// The property's bytes for these settings, in the given byte order.
	static std::vector<uint8_t>
	Encode(const std::map<std::string, std::string>& strings, bool bigEndian,
		uint32_t serial);

private:
	X11TestClient fClient;
	xcb_window_t fWindow;
	uint32_t fSerial;
};

#endif
