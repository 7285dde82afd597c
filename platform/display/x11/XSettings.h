#ifndef _X_SETTINGS_H
#define _X_SETTINGS_H

#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <map>
#include <string>

namespace BPrivate {

class X11Connection;

// Reads the desktop's settings from its XSETTINGS manager (the owner of the
// selection _XSETTINGS_S<screen>, whose window holds them in its
// _XSETTINGS_SETTINGS property) and follows them: a changed property, a
// manager that goes and one that comes (its MANAGER message on the root).
// Net/IconThemeName is handed to the type database, so that icons follow
// the user's theme.
//
// Runs on the backend's event thread, which hands it the events; the root
// must be selected for StructureNotify (the MANAGER message).
class XSettings {
public:
	explicit XSettings(X11Connection& connection);
	~XSettings();

	// Each returns whether the event was the settings'.
	bool HandleClientMessage(const xcb_client_message_event_t* event);
	bool HandlePropertyNotify(const xcb_property_notify_event_t* event);
	bool HandleDestroyNotify(xcb_window_t window);

	// The string settings of a _XSETTINGS_SETTINGS value (integers and
	// colours are passed over); false for a malformed one, which is
	// dropped whole.
	static bool ParseStrings(const uint8* data, size_t length,
		std::map<std::string, std::string>* strings);

private:
	void _FindOwner();
	void _Read();

	X11Connection& fConnection;
	xcb_atom_t fSelection;
	xcb_atom_t fSettings;
	xcb_atom_t fManager;
	xcb_window_t fOwner;
};

} // namespace BPrivate

#endif
