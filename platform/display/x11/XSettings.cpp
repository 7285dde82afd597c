/*
 * Follows the desktop's XSETTINGS manager and passes the icon theme it announces to
 * DesktopSettings. _FindOwner looks up the window that owns the settings selection, asks for its
 * events and calls _Read, which fetches the property and has ParseStrings take it apart. The
 * handlers return whether an event was theirs and enter that path again: at _FindOwner when a
 * manager comes or goes, at _Read when its settings change. Without a manager or a theme, NULL is
 * announced.
 */
#include "display/x11/XSettings.h"

#include "display/x11/X11Connection.h"
#include "storage/DesktopSettings.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace BPrivate {

namespace {

const char* const kIconThemeName = "Net/IconThemeName";
// Far more than any desktop sets; a bigger value is not read.
const uint32 kMaxSettingsBytes = 1024 * 1024;

// The 0 has the server create a missing atom, so the names can be matched even if no manager has
// run yet. Gives XCB_ATOM_NONE when no reply comes.
xcb_atom_t
intern_atom(xcb_connection_t* connection, const std::string& name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection,
		xcb_intern_atom(connection, 0, name.size(), name.c_str()), NULL);
	xcb_atom_t atom = reply != NULL ? reply->atom : (xcb_atom_t)XCB_ATOM_NONE;
	free(reply);
	return atom;
}

// Reads the value's fields in the byte order it names, never past its end.
class Reader {
public:
	Reader(const uint8* data, size_t length) :
		fData(data),
		fLength(length),
		fOffset(0),
		fBigEndian(false)
	{
	}

	void SetBigEndian(bool bigEndian) { fBigEndian = bigEndian; }

	bool Skip(size_t count)
	{
		// fOffset never passes fLength, so the subtraction cannot wrap, whereas fOffset + count
		// could with a huge count.
		if (count > fLength - fOffset)
			return false;
		fOffset += count;
		return true;
	}

	bool Byte(uint8* value)
	{
		if (fOffset >= fLength)
			return false;
		*value = fData[fOffset++];
		return true;
	}

	bool Card16(uint16* value)
	{
		if (fLength - fOffset < 2)
			return false;
		// Put together byte by byte, so neither alignment nor the host's own order matters: the
		// bytes 1, 2 are 258 big-endian and 513 little-endian.
		const uint8* p = fData + fOffset;
		*value = fBigEndian ? (uint16)(p[0] << 8 | p[1])
							: (uint16)(p[1] << 8 | p[0]);
		fOffset += 2;
		return true;
	}

	bool Card32(uint32* value)
	{
		if (fLength - fOffset < 4)
			return false;
		const uint8* p = fData + fOffset;
		*value = fBigEndian
			? (uint32)p[0] << 24 | (uint32)p[1] << 16 | (uint32)p[2] << 8 | p[3]
			: (uint32)p[3] << 24 | (uint32)p[2] << 16 | (uint32)p[1] << 8
				| p[0];
		fOffset += 4;
		return true;
	}

	// count bytes, then the padding to a multiple of four.
	bool PaddedText(size_t count, std::string* text)
	{
		if (count > fLength - fOffset)
			return false;
		text->assign((const char*)fData + fOffset, count);
		// A count of 5 skips 3 more bytes; for 8 the outer % 4 turns 4 into 0. Text whose padding
		// is cut off fails too.
		return Skip(count) && Skip((4 - count % 4) % 4);
	}

private:
	// Borrowed, not copied: the bytes must outlive the reader.
	const uint8* fData;
	size_t fLength;
	size_t fOffset;
	bool fBigEndian;
};

enum SettingType {
	kInteger = 0,
	kString = 1,
	kColor = 2
};

} // namespace


XSettings::XSettings(X11Connection& connection) :
	fConnection(connection),
	fOwner(XCB_WINDOW_NONE)
{
	xcb_connection_t* c = connection.Connection();
	// Each screen has a selection of its own; screen 0 gives _XSETTINGS_S0.
	fSelection = intern_atom(c,
		"_XSETTINGS_S" + std::to_string(connection.ScreenNumber()));
	fSettings = intern_atom(c, "_XSETTINGS_SETTINGS");
	fManager = intern_atom(c, "MANAGER");
	_FindOwner();
}


XSettings::~XSettings()
{
	DesktopSettings::SetAnnouncedIconTheme(NULL);
}


bool
XSettings::ParseStrings(const uint8* data, size_t length,
	std::map<std::string, std::string>* strings)
{
	Reader reader(data, length);
	uint8 order;
	uint32 serial;
	uint32 count;
	// The first byte gives the order, 0 for little-endian and 1 for big-endian, and must be
	// applied before any number is read.
	if (!reader.Byte(&order) || order > 1)
		return false;
	reader.SetBigEndian(order == 1);
	if (!reader.Skip(3) || !reader.Card32(&serial) || !reader.Card32(&count))
		return false;
	// Gathered apart, so that *strings stays untouched when a later setting turns out to be
	// broken.
	std::map<std::string, std::string> found;
	// A count larger than the data holds ends at the first read that runs out of bytes.
	for (uint32 i = 0; i < count; i++) {
		uint8 type;
		uint16 nameLength;
		std::string name;
		uint32 lastChange;
		if (!reader.Byte(&type) || !reader.Skip(1)
			|| !reader.Card16(&nameLength)
			|| !reader.PaddedText(nameLength, &name)
			|| !reader.Card32(&lastChange))
			return false;
		switch (type) {
			case kInteger:
				// Values of other types are not kept, but must be stepped over to reach the next
				// setting: 4 bytes here, 8 for a colour.
				if (!reader.Skip(4))
					return false;
				break;
			case kString: {
				uint32 valueLength;
				std::string value;
				if (!reader.Card32(&valueLength)
					|| !reader.PaddedText(valueLength, &value))
					return false;
				found[name] = value;
				break;
			}
			case kColor:
				if (!reader.Skip(8))
					return false;
				break;
			default:
				// The length of an unknown type is unknown as well, so the next setting could not
				// be found.
				return false;
		}
	}
	*strings = std::move(found);
	return true;
}


bool
XSettings::HandleClientMessage(const xcb_client_message_event_t* event)
{
	// Managers of other selections announce themselves by the same message; the second item tells
	// which selection was taken.
	if (event->type != fManager || event->format != 32
		|| event->data.data32[1] != fSelection)
		return false;
	_FindOwner();
	return true;
}


bool
XSettings::HandlePropertyNotify(const xcb_property_notify_event_t* event)
{
	if (event->window != fOwner || fOwner == XCB_WINDOW_NONE
		|| event->atom != fSettings)
		return false;
	_Read();
	return true;
}


bool
XSettings::HandleDestroyNotify(xcb_window_t window)
{
	if (window != fOwner || fOwner == XCB_WINDOW_NONE)
		return false;
	// The manager went; another may take the selection at once.
	_FindOwner();
	return true;
}


void
XSettings::_FindOwner()
{
	xcb_connection_t* c = fConnection.Connection();
	// Held, so that the owner cannot go between being found and watched.
	xcb_grab_server(c);
	xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c,
		xcb_get_selection_owner(c, fSelection), NULL);
	fOwner = reply != NULL ? reply->owner : (xcb_window_t)XCB_WINDOW_NONE;
	free(reply);
	if (fOwner != XCB_WINDOW_NONE) {
		// These two masks bring the events that HandleDestroyNotify and HandlePropertyNotify wait
		// for.
		uint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY
			| XCB_EVENT_MASK_PROPERTY_CHANGE;
		xcb_change_window_attributes(c, fOwner, XCB_CW_EVENT_MASK, &mask);
	}
	xcb_ungrab_server(c);
	// Other clients stay blocked until the ungrab is actually sent, so it is flushed before the
	// settings are read.
	fConnection.Flush();
	_Read();
}


void
XSettings::_Read()
{
	std::map<std::string, std::string> strings;
	if (fOwner != XCB_WINDOW_NONE) {
		xcb_connection_t* c = fConnection.Connection();
		// The length is asked for in units of four bytes, hence the division.
		xcb_get_property_reply_t* reply = xcb_get_property_reply(c,
			xcb_get_property(c, 0, fOwner, fSettings, fSettings, 0,
				kMaxSettingsBytes / 4),
			NULL);
		// A property of another type comes back without data, and ParseStrings then fails at its
		// first byte and leaves the map empty.
		if (reply != NULL && reply->format == 8) {
			ParseStrings((const uint8*)xcb_get_property_value(reply),
				xcb_get_property_value_length(reply), &strings);
		}
		free(reply);
	}
	auto theme = strings.find(kIconThemeName);
	DesktopSettings::SetAnnouncedIconTheme(
		theme != strings.end() ? theme->second.c_str() : NULL);
}

} // namespace BPrivate
