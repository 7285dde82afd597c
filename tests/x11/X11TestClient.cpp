/*
 * Drives and inspects windows over a separate XCB connection. Connect must succeed first, as it
 * sets the connection and root window that the other methods use. Queries send a request, block
 * for its reply, copy out what they need and free it, and a missing reply becomes an empty, false
 * or "none" result. Input goes through XTEST and ends in a round trip, so the server has handled
 * it by the time the call returns. The waiting functions poll such queries against a deadline,
 * pausing between looks.
 */
#include "X11TestClient.h"

#include "Clock.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xtest.h>

void
short_pause()
{
	usleep(10000);
}


// The check runs before the deadline is compared, so it runs at least once even with a timeout of
// 0. A check that itself blocks can carry the wait past the deadline.
bool
wait_until(const std::function<bool()>& check, int timeoutMs)
{
	long long deadline = now_ms() + timeoutMs;
	while (!check()) {
		if (now_ms() > deadline)
			return false;
		short_pause();
	}
	return true;
}


X11TestClient::X11TestClient()
	:
	fConnection(NULL),
	fRoot(XCB_WINDOW_NONE)
{
}


X11TestClient::~X11TestClient()
{
	// xcb_connect returns an object even when connecting fails, and that one has to be released
	// too, so the test is for NULL and not for a connection error.
	if (fConnection != NULL)
		xcb_disconnect(fConnection);
}


bool
X11TestClient::Connect(const char* display)
{
	int screenNumber = 0;
	fConnection = xcb_connect(display, &screenNumber);
	if (xcb_connection_has_error(fConnection))
		return false;
	xcb_screen_iterator_t screens
		= xcb_setup_roots_iterator(xcb_get_setup(fConnection));
	// The display string chooses the screen: ":1.0" gives 0 and leaves the iterator on the first
	// root, ":1.1" steps once.
	for (int i = 0; i < screenNumber; i++)
		xcb_screen_next(&screens);
	fRoot = screens.data->root;
	return true;
}


xcb_atom_t
X11TestClient::Atom(const char* name)
{
	xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(fConnection,
		xcb_intern_atom(fConnection, 0, strlen(name), name), NULL);
	if (reply == NULL)
		return XCB_ATOM_NONE;
	xcb_atom_t atom = reply->atom;
	free(reply);
	return atom;
}


void
X11TestClient::Sync()
{
	// The focus itself is unimportant. The server handles one connection's requests in order, so
	// this reply proves that everything sent earlier has been processed.
	free(xcb_get_input_focus_reply(fConnection,
		xcb_get_input_focus(fConnection), NULL));
}


std::string
X11TestClient::Title(xcb_window_t window)
{
	xcb_atom_t names[] = { Atom("_NET_WM_NAME"), XCB_ATOM_WM_NAME };
	for (xcb_atom_t name : names) {
		// The length counts 4-byte units, so at most 4096 bytes of a title are read.
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, window, name,
				XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), NULL);
		if (reply == NULL)
			continue;
		std::string title((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
		// Type none means the property doesn't exist, which moves on to the older name. A property
		// that exists but is empty counts as found.
		bool found = reply->type != XCB_ATOM_NONE;
		free(reply);
		if (found)
			return title;
	}
	return std::string();
}


bool
X11TestClient::IsViewable(xcb_window_t window)
{
	xcb_get_window_attributes_reply_t* reply
		= xcb_get_window_attributes_reply(fConnection,
			xcb_get_window_attributes(fConnection, window), NULL);
	if (reply == NULL)
		return false;
	bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
	free(reply);
	return viewable;
}


xcb_window_t
X11TestClient::WaitForWindow(const std::string& title, int timeoutMs)
{
	long long deadline = now_ms() + timeoutMs;
	// Unlike wait_until, a timeout of 0 returns without looking. Only direct children of the root
	// are examined.
	while (now_ms() < deadline) {
		xcb_query_tree_reply_t* tree = xcb_query_tree_reply(fConnection,
			xcb_query_tree(fConnection, fRoot), NULL);
		if (tree != NULL) {
			xcb_window_t* children = xcb_query_tree_children(tree);
			int count = xcb_query_tree_children_length(tree);
			for (int i = 0; i < count; i++) {
				if (Title(children[i]) == title && IsViewable(children[i])) {
					// The children array lies inside the reply, so the id is copied before the
					// reply is freed.
					xcb_window_t found = children[i];
					free(tree);
					return found;
				}
			}
			free(tree);
		}
		short_pause();
	}
	return XCB_WINDOW_NONE;
}


bool
X11TestClient::Geometry(xcb_window_t window, int* x, int* y, int* width,
	int* height)
{
	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(fConnection,
		xcb_get_geometry(fConnection, window), NULL);
	if (geometry == NULL)
		return false;
	*width = geometry->width;
	*height = geometry->height;
	free(geometry);
	// The geometry reply's position is relative to the parent. Translating the window's origin to
	// the root gives screen coordinates: a window at (1, 20) in a borderless parent at (100, 80)
	// yields (101, 100).
	xcb_translate_coordinates_reply_t* position
		= xcb_translate_coordinates_reply(fConnection,
			xcb_translate_coordinates(fConnection, window, fRoot, 0, 0), NULL);
	if (position == NULL)
		return false;
	*x = position->dst_x;
	*y = position->dst_y;
	free(position);
	return true;
}


std::vector<uint32_t>
X11TestClient::Property32(xcb_window_t window, const char* name,
	xcb_atom_t* type)
{
	std::vector<uint32_t> values;
	xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
		xcb_get_property(fConnection, 0, window, Atom(name),
			XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), NULL);
	if (reply == NULL)
		return values;
	if (type != NULL)
		*type = reply->type;
	if (reply->format == 32) {
		const uint32_t* data = (const uint32_t*)xcb_get_property_value(reply);
		// The length is in bytes: 12 bytes make 3 values. Other formats leave the vector empty, as
		// a missing property does.
		values.assign(data, data + xcb_get_property_value_length(reply) / 4);
	}
	free(reply);
	return values;
}


std::vector<uint32_t>
X11TestClient::ReadPixels(xcb_window_t window, int x, int y, int width,
	int height)
{
	std::vector<uint32_t> pixels;
	xcb_get_image_reply_t* image = xcb_get_image_reply(fConnection,
		xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y,
			width, height, 0xffffffff), NULL);
	if (image == NULL)
		return pixels;
	const uint32_t* data = (const uint32_t*)xcb_get_image_data(image);
	// Assumes 4 bytes per pixel. Pixels come row by row, so (x, y) within the area is at index y *
	// width + x.
	int count = xcb_get_image_data_length(image) / 4;
	for (int i = 0; i < count; i++)
		pixels.push_back(data[i] & 0xffffff);
	free(image);
	return pixels;
}


uint32_t
X11TestClient::ReadPixel(xcb_window_t window, int x, int y)
{
	std::vector<uint32_t> pixels = ReadPixels(window, x, y, 1, 1);
	// ReadPixels clears the top byte, so 0xffffffff can't be a real colour and marks a failed
	// read.
	return pixels.empty() ? 0xffffffff : pixels[0];
}


bool
X11TestClient::WaitForPixel(xcb_window_t window, int x, int y, uint32_t color,
	int timeoutMs)
{
	long long deadline = now_ms() + timeoutMs;
	while (now_ms() < deadline) {
		if (ReadPixel(window, x, y) == color)
			return true;
		short_pause();
	}
	return false;
}


void
X11TestClient::MovePointer(int x, int y)
{
	// Detail 0 makes the motion absolute; 1 would make it relative to the current position.
	xcb_test_fake_input(fConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
		fRoot, x, y, 0);
	Sync();
}


void
X11TestClient::PressButton(int button)
{
	xcb_test_fake_input(fConnection, XCB_BUTTON_PRESS, button,
		XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
	Sync();
}


void
X11TestClient::ReleaseButton(int button)
{
	xcb_test_fake_input(fConnection, XCB_BUTTON_RELEASE, button,
		XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
	Sync();
}


void
X11TestClient::Click(int x, int y)
{
	MovePointer(x, y);
	PressButton();
	ReleaseButton();
}


bool
X11TestClient::TypeKey(uint32_t keysym)
{
	const xcb_setup_t* setup = xcb_get_setup(fConnection);
	uint8_t first = setup->min_keycode;
	uint8_t count = setup->max_keycode - setup->min_keycode + 1;
	xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
		fConnection, xcb_get_keyboard_mapping(fConnection, first, count), NULL);
	if (mapping == NULL)
		return false;
	const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
	int perKeycode = mapping->keysyms_per_keycode;
	int keycode = 0;
	for (int i = 0; i < count && keycode == 0; i++) {
		// Only the first keysym of each keycode is compared, the one typed without modifiers. With
		// 7 keysyms per keycode and first = 8, i = 28 looks at entry 196 and gives keycode 36.
		// Keycode 0 can mean "not found" because X keycodes start at 8.
		if (keysyms[i * perKeycode] == keysym)
			keycode = first + i;
	}
	free(mapping);
	if (keycode == 0)
		return false;
	xcb_test_fake_input(fConnection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME,
		XCB_WINDOW_NONE, 0, 0, 0);
	xcb_test_fake_input(fConnection, XCB_KEY_RELEASE, keycode,
		XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
	Sync();
	return true;
}


void
X11TestClient::SendDeleteWindow(xcb_window_t window)
{
	xcb_client_message_event_t message;
	memset(&message, 0, sizeof(message));
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = Atom("WM_PROTOCOLS");
	message.data.data32[0] = Atom("WM_DELETE_WINDOW");
	message.data.data32[1] = XCB_CURRENT_TIME;
	// With an empty event mask the server delivers the event to the client that created the
	// window, whatever events it selected.
	xcb_send_event(fConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
		(const char*)&message);
	Sync();
}
