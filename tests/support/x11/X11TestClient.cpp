/*
 * Looks at windows and fakes user input over one xcb connection, which Connect must open before
 * any other request is made. Queries are round trips: they send a request, wait for the reply,
 * copy out what is needed and free it. A failed request, such as one about a destroyed window,
 * gives an empty or "none" result instead of an error. Input and window changes end in Sync, so
 * the server has handled them on return, though other programs may not have reacted yet. For those
 * reactions the waiting methods repeat the queries until a deadline passes.
 */
#include "X11TestClient.h"

#include "Clock.h"

#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <xcb/xtest.h>

namespace {

// The first keycode whose first keysym is keysym; 0 when none is.
int
keycode_for(xcb_connection_t* connection, uint32_t keysym)
{
	const xcb_setup_t* setup = xcb_get_setup(connection);
	uint8_t first = setup->min_keycode;
	// Keycodes lie between 8 and 255, so the count is at most 248 and fits in a byte.
	uint8_t count = setup->max_keycode - setup->min_keycode + 1;
	xcb_get_keyboard_mapping_reply_t* mapping
		= xcb_get_keyboard_mapping_reply(connection,
			xcb_get_keyboard_mapping(connection, first, count), NULL);
	if (mapping == NULL)
		return 0;
	const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
	int perKeycode = mapping->keysyms_per_keycode;
	int keycode = 0;
	for (int i = 0; i < count && keycode == 0; i++) {
		// The table has perKeycode entries for each key, the unshifted one first: with 7 per key,
		// the key at i = 3 is looked up at entry 21. A keysym found only on a shifted level is
		// therefore not matched.
		if (keysyms[i * perKeycode] == keysym)
			keycode = first + i;
	}
	free(mapping);
	return keycode;
}

} // namespace


void
short_pause()
{
	usleep(10000);
}


// Looks before it checks the clock, so a condition that already holds succeeds even with a timeout
// of 0. The deadline is tested only between looks, so a slow check can run past it.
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


X11TestClient::X11TestClient() :
	fConnection(NULL),
	fScreen(NULL),
	fRoot(XCB_WINDOW_NONE)
{
}


X11TestClient::~X11TestClient()
{
	if (fConnection != NULL)
		xcb_disconnect(fConnection);
}


bool
X11TestClient::Connect(const char* display)
{
	int screenNumber = 0;
	// xcb_connect returns an object even when it fails, and that object must be disconnected too.
	// It stays in fConnection for the destructor. A NULL display means the one DISPLAY names.
	fConnection = xcb_connect(display, &screenNumber);
	if (xcb_connection_has_error(fConnection))
		return false;
	xcb_screen_iterator_t screens = xcb_setup_roots_iterator(
		xcb_get_setup(fConnection));
	for (int i = 0; i < screenNumber; i++)
		xcb_screen_next(&screens);
	// Points into the setup data that the connection owns, so it is valid only until the
	// disconnect.
	fScreen = screens.data;
	fRoot = fScreen->root;
	return true;
}


xcb_atom_t
X11TestClient::Atom(const char* name)
{
	// The 0 (only_if_exists) makes the server create an unknown atom, so a name no program has
	// used yet still gets a valid value.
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
	// The server handles a connection's requests in order, so the reply to this cheap query shows
	// that all earlier ones were handled. The answer itself is not used.
	free(xcb_get_input_focus_reply(fConnection,
		xcb_get_input_focus(fConnection), NULL));
}


std::string
X11TestClient::Title(xcb_window_t window)
{
	// The EWMH name is preferred, and WM_NAME is read only when the first is not set.
	xcb_atom_t names[] = {Atom("_NET_WM_NAME"), XCB_ATOM_WM_NAME};
	for (xcb_atom_t name : names) {
		xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
			xcb_get_property(fConnection, 0, window, name,
				XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
			NULL);
		if (reply == NULL)
			continue;
		std::string title((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
		// Type None means that the property does not exist. One that exists but is empty counts as
		// found and gives an empty title, without falling back to WM_NAME.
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
	// Viewable means that the ancestors are mapped as well: a mapped window inside an unmapped
	// frame does not count.
	bool viewable = reply->map_state == XCB_MAP_STATE_VIEWABLE;
	free(reply);
	return viewable;
}


bool
X11TestClient::Exists(xcb_window_t window)
{
	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(fConnection,
		xcb_get_geometry(fConnection, window), NULL);
	free(geometry);
	return geometry != NULL;
}


// Depth first: without a window manager the window is a child of the
// root; under one it sits in a frame or two.
void
X11TestClient::FindTitled(xcb_window_t parent, const std::string& title,
	int depth, size_t limit, std::vector<xcb_window_t>* found)
{
	xcb_query_tree_reply_t* tree = xcb_query_tree_reply(fConnection,
		xcb_query_tree(fConnection, parent), NULL);
	if (tree == NULL)
		return;
	xcb_window_t* children = xcb_query_tree_children(tree);
	int count = xcb_query_tree_children_length(tree);
	for (int i = 0; i < count && found->size() < limit; i++) {
		// A match is not searched further, but a window with the right title that is not viewable
		// still has its children searched. With depth 3 from the root, four levels are seen: the
		// root's children and three below them.
		if (Title(children[i]) == title && IsViewable(children[i]))
			found->push_back(children[i]);
		else if (depth > 0)
			FindTitled(children[i], title, depth - 1, limit, found);
	}
	free(tree);
}


xcb_window_t
X11TestClient::WaitForWindow(const std::string& title, int timeoutMs)
{
	std::vector<xcb_window_t> found;
	wait_until(
		[&]() {
			// found stays empty until a look succeeds, so it needs no clearing between looks.
			FindTitled(fRoot, title, 3, 1, &found);
			return !found.empty();
		},
		timeoutMs);
	if (found.empty())
		return XCB_WINDOW_NONE;
	return found[0];
}


std::vector<xcb_window_t>
X11TestClient::WindowsTitled(const std::string& title)
{
	std::vector<xcb_window_t> found;
	FindTitled(fRoot, title, 3, SIZE_MAX, &found);
	return found;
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
	// The geometry reply gives x and y relative to the parent, which may be a manager's frame.
	// Translating the window's own (0, 0) to the root gives the place on the screen.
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


X11Geometry
X11TestClient::Geometry(xcb_window_t window)
{
	X11Geometry geometry;
	// The other overload may fill in the size and then fail on the position. Reading into a second
	// object keeps the result at all -1 in that case.
	X11Geometry known;
	if (Geometry(window, &known.x, &known.y, &known.width, &known.height))
		geometry = known;
	return geometry;
}


std::ostream&
operator<<(std::ostream& out, const X11Geometry& geometry)
{
	return out << "(" << geometry.x << ", " << geometry.y << ") "
			   << geometry.width << " x " << geometry.height;
}


std::vector<uint32_t>
X11TestClient::Property32(xcb_window_t window, const char* name,
	xcb_atom_t* type)
{
	std::vector<uint32_t> values;
	// The length is asked for in 4-byte units, so 65536 reads up to 256 KiB; the reply's length is
	// in bytes, so 12 bytes make 3 values. For a missing property *type becomes XCB_ATOM_NONE, and
	// when the request fails it is left as it was.
	xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
		xcb_get_property(fConnection, 0, window, Atom(name),
			XCB_GET_PROPERTY_TYPE_ANY, 0, 65536),
		NULL);
	if (reply == NULL)
		return values;
	if (type != NULL)
		*type = reply->type;
	if (reply->format == 32) {
		const uint32_t* data = (const uint32_t*)xcb_get_property_value(reply);
		values.assign(data, data + xcb_get_property_value_length(reply) / 4);
	}
	free(reply);
	return values;
}


std::string
X11TestClient::Property8(xcb_window_t window, const char* name)
{
	xcb_get_property_reply_t* reply = xcb_get_property_reply(fConnection,
		xcb_get_property(fConnection, 0, window, Atom(name),
			XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
		NULL);
	if (reply == NULL)
		return std::string();
	std::string value;
	// A missing property has format 0, so it gives an empty string, as does one of another width.
	if (reply->format == 8) {
		value.assign((const char*)xcb_get_property_value(reply),
			xcb_get_property_value_length(reply));
	}
	free(reply);
	return value;
}


bool
X11TestClient::WaitForWindowManager(int timeoutMs)
{
	// One deadline covers both stages: time spent waiting for the owner is taken from the time
	// left for the probe.
	long long deadline = now_ms() + timeoutMs;
	bool owned = wait_until(
		[&]() {
			std::vector<uint32_t> check = Property32(fRoot,
				"_NET_SUPPORTING_WM_CHECK");
			if (check.empty())
				return false;
			// A manager that has ended can leave its property on the root. The window it names is
			// then gone, so this second read comes back empty.
			std::vector<uint32_t> own = Property32(check[0],
				"_NET_SUPPORTING_WM_CHECK");
			return !own.empty() && own[0] == check[0];
		},
		timeoutMs);
	if (!owned)
		return false;

	// Openbox names itself before it manages windows, and a map request made
	// in between is lost: a probe window of our own, mapped until the
	// manager frames it, shows that it has taken over.
	xcb_window_t probe = xcb_generate_id(fConnection);
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, probe, fRoot, 0, 0, 10,
		10, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, NULL);
	bool framed = false;
	while (!framed && now_ms() < deadline) {
		xcb_map_window(fConnection, probe);
		Sync();
		framed = wait_until([&]() { return TopLevel(probe) != probe; }, 500);
		// Mapping a window that is already mapped does nothing, so the probe must be unmapped
		// before the next round can make a new map request.
		if (!framed)
			xcb_unmap_window(fConnection, probe);
	}
	xcb_destroy_window(fConnection, probe);
	Sync();
	return framed;
}


xcb_window_t
X11TestClient::ActiveWindow()
{
	std::vector<uint32_t> active = Property32(fRoot, "_NET_ACTIVE_WINDOW");
	return active.empty() ? (xcb_window_t)XCB_WINDOW_NONE : active[0];
}


// The result may also be 1 (PointerRoot), which is no window: the focus then follows the pointer.
xcb_window_t
X11TestClient::InputFocus()
{
	xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(fConnection,
		xcb_get_input_focus(fConnection), NULL);
	if (reply == NULL)
		return XCB_WINDOW_NONE;
	xcb_window_t focus = reply->focus;
	free(reply);
	return focus;
}


std::vector<xcb_window_t>
X11TestClient::Stacking()
{
	std::vector<uint32_t> stacking = Property32(fRoot,
		"_NET_CLIENT_LIST_STACKING");
	return std::vector<xcb_window_t>(stacking.begin(), stacking.end());
}


xcb_window_t
X11TestClient::TopLevel(xcb_window_t window)
{
	// Climbs one parent at a time: for a client in a frame on the root, the first step moves to
	// the frame and the second finds the root above it and returns the frame. A window that
	// vanishes on the way, or is nested more than 16 deep, gives XCB_WINDOW_NONE.
	for (int depth = 0; depth < 16; depth++) {
		xcb_query_tree_reply_t* tree = xcb_query_tree_reply(fConnection,
			xcb_query_tree(fConnection, window), NULL);
		if (tree == NULL)
			return XCB_WINDOW_NONE;
		xcb_window_t parent = tree->parent;
		free(tree);
		if (parent == fRoot || parent == XCB_WINDOW_NONE)
			return window;
		window = parent;
	}
	return XCB_WINDOW_NONE;
}


xcb_window_t
X11TestClient::TopLevelAt(int x, int y)
{
	// Translating from the root to itself leaves the point unchanged; the request is made for the
	// child it reports there.
	xcb_translate_coordinates_reply_t* reply
		= xcb_translate_coordinates_reply(fConnection,
			xcb_translate_coordinates(fConnection, fRoot, fRoot, (int16_t)x,
				(int16_t)y),
			NULL);
	if (reply == NULL)
		return XCB_WINDOW_NONE;
	xcb_window_t child = reply->child;
	free(reply);
	return child;
}


bool
X11TestClient::HasState(xcb_window_t window, const char* state)
{
	xcb_atom_t wanted = Atom(state);
	for (uint32_t atom : Property32(window, "_NET_WM_STATE")) {
		if (atom == wanted)
			return true;
	}
	return false;
}


std::vector<xcb_window_t>
X11TestClient::TopLevelsOfType(const char* type)
{
	std::vector<xcb_window_t> found;
	xcb_atom_t wanted = Atom(type);
	xcb_query_tree_reply_t* tree = xcb_query_tree_reply(fConnection,
		xcb_query_tree(fConnection, fRoot), NULL);
	if (tree == NULL)
		return found;
	xcb_window_t* children = xcb_query_tree_children(tree);
	// The server lists children bottom to top, so walking backwards puts the top-most first. Only
	// the first type a window lists is compared, not its fallbacks.
	for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; i--) {
		std::vector<uint32_t> types = Property32(children[i],
			"_NET_WM_WINDOW_TYPE");
		if (!types.empty() && types[0] == wanted && IsViewable(children[i]))
			found.push_back(children[i]);
	}
	free(tree);
	return found;
}


xcb_window_t
X11TestClient::SelectionOwner(const char* selection)
{
	xcb_get_selection_owner_reply_t* reply
		= xcb_get_selection_owner_reply(fConnection,
			xcb_get_selection_owner(fConnection, Atom(selection)), NULL);
	xcb_window_t owner = reply != NULL ? reply->owner
									   : (xcb_window_t)XCB_WINDOW_NONE;
	free(reply);
	return owner;
}


void
X11TestClient::SendMessage(xcb_window_t destination, uint32_t eventMask,
	xcb_window_t window, const char* type, std::initializer_list<uint32_t> data)
{
	// Zeroed first, so fields that the caller does not give are sent as 0. Values after the fifth
	// are dropped, as the event has no room for them.
	xcb_client_message_event_t message;
	memset(&message, 0, sizeof(message));
	message.response_type = XCB_CLIENT_MESSAGE;
	message.format = 32;
	message.window = window;
	message.type = Atom(type);
	int field = 0;
	for (uint32_t value : data) {
		if (field < 5)
			message.data.data32[field++] = value;
	}
	xcb_send_event(fConnection, 0, destination, eventMask,
		(const char*)&message);
	xcb_flush(fConnection);
}


void
X11TestClient::SendToRoot(xcb_window_t window, const char* type, uint32_t data0,
	uint32_t data1, uint32_t data2)
{
	// With this mask the event reaches the clients that selected either of the two on the root,
	// which a window manager does to control its children.
	SendMessage(fRoot,
		XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT
			| XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
		window, type, {data0, data1, data2});
	Sync();
}


void
X11TestClient::Activate(xcb_window_t window)
{
	const uint32_t kSourcePager = 2;
	SendToRoot(window, "_NET_ACTIVE_WINDOW", kSourcePager, XCB_CURRENT_TIME);
}


void
X11TestClient::Iconify(xcb_window_t window)
{
	const uint32_t kIconicState = 3;
	SendToRoot(window, "WM_CHANGE_STATE", kIconicState);
}


std::vector<uint32_t>
X11TestClient::ReadPixels(xcb_window_t window, int x, int y, int width,
	int height)
{
	std::vector<uint32_t> pixels;
	// The request fails, and the result is empty, when the window is not viewable or the area
	// reaches outside it.
	xcb_get_image_reply_t* image = xcb_get_image_reply(fConnection,
		xcb_get_image(fConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y,
			width, height, 0xffffffff),
		NULL);
	if (image == NULL)
		return pixels;
	const uint32_t* data = (const uint32_t*)xcb_get_image_data(image);
	int count = xcb_get_image_data_length(image) / 4;
	// Pixels come row by row from the top: in an area 4 wide, column 1 of row 2 is at index 9. The
	// top byte is masked off, so alpha or padding cannot spoil a comparison with 0xRRGGBB.
	for (int i = 0; i < count; i++)
		pixels.push_back(data[i] & 0xffffff);
	free(image);
	return pixels;
}


uint32_t
X11TestClient::ReadPixel(xcb_window_t window, int x, int y)
{
	std::vector<uint32_t> pixels = ReadPixels(window, x, y, 1, 1);
	// ReadPixels keeps 24 bits, so 0xffffffff can never be a real pixel and a failed read matches
	// no colour.
	return pixels.empty() ? 0xffffffff : pixels[0];
}


bool
X11TestClient::WaitForPixel(xcb_window_t window, int x, int y, uint32_t color,
	int timeoutMs)
{
	long long deadline = now_ms() + timeoutMs;
	// Unlike wait_until, this tests the clock first: with a timeout of 0 it returns false without
	// looking.
	while (now_ms() < deadline) {
		if (ReadPixel(window, x, y) == color)
			return true;
		short_pause();
	}
	return false;
}


xcb_window_t
X11TestClient::CreateWindow(const char* title, int x, int y, int width,
	int height)
{
	xcb_window_t window = xcb_generate_id(fConnection);
	uint32_t events = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS;
	xcb_create_window(fConnection, XCB_COPY_FROM_PARENT, window, fRoot, x, y,
		width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
		XCB_CW_EVENT_MASK, &events);
	// Set before the window is mapped, so that a manager finds the title when it takes the window
	// over. Under a manager the map is only a request, and the window may not be viewable yet when
	// this returns.
	xcb_change_property(fConnection, XCB_PROP_MODE_REPLACE, window,
		XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, strlen(title), title);
	xcb_map_window(fConnection, window);
	Sync();
	return window;
}


void
X11TestClient::MovePointer(int x, int y)
{
	// The detail 0 makes the position absolute rather than relative, and the time here is a delay,
	// so XCB_CURRENT_TIME (0) means at once.
	xcb_test_fake_input(fConnection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME,
		fRoot, x, y, 0);
	Sync();
}


// Acts where the pointer is, so MovePointer comes first. The button stays down until
// ReleaseButton, which is what lets a test drag.
void
X11TestClient::PressButton(int button)
{
	xcb_test_fake_input(fConnection, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME,
		XCB_WINDOW_NONE, 0, 0, 0);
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
X11TestClient::TypeKey(uint32_t keysym, uint32_t modifierKeysym)
{
	int keycode = keycode_for(fConnection, keysym);
	int modifier = modifierKeysym != 0
		? keycode_for(fConnection, modifierKeysym)
		: 0;
	// Both keys are looked up before any input is sent, so false means that nothing was typed.
	if (keycode == 0 || (modifierKeysym != 0 && modifier == 0))
		return false;
	TypeKeycode(keycode, modifier);
	return true;
}


void
X11TestClient::TypeKeycode(uint8_t keycode, uint8_t modifierKeycode)
{
	if (modifierKeycode != 0) {
		xcb_test_fake_input(fConnection, XCB_KEY_PRESS, modifierKeycode,
			XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
	}
	xcb_test_fake_input(fConnection, XCB_KEY_PRESS, keycode, XCB_CURRENT_TIME,
		XCB_WINDOW_NONE, 0, 0, 0);
	xcb_test_fake_input(fConnection, XCB_KEY_RELEASE, keycode, XCB_CURRENT_TIME,
		XCB_WINDOW_NONE, 0, 0, 0);
	// The modifier goes up last, so it is held for the whole key stroke and is not left down for
	// later input.
	if (modifierKeycode != 0) {
		xcb_test_fake_input(fConnection, XCB_KEY_RELEASE, modifierKeycode,
			XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, 0);
	}
	Sync();
}


void
X11TestClient::SendDeleteWindow(xcb_window_t window)
{
	// An empty event mask sends the message to the client that created the window. That client
	// decides whether to close, so the window may still exist when this returns.
	SendMessage(window, XCB_EVENT_MASK_NO_EVENT, window, "WM_PROTOCOLS",
		{Atom("WM_DELETE_WINDOW"), XCB_CURRENT_TIME});
	Sync();
}
