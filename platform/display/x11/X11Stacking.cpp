/*
 * Asks the X server which of the program's windows are viewable and in what order, and which of
 * them lies under a screen point. Update climbs from each window to the child of the root that
 * holds it, then reads the root's children to list the shown windows front to back. WindowAt and
 * Concerns look windows up in the maps the last Update left, so they know a window only after
 * Update has run with it. The queries wait for the server's replies, each of which is freed here.
 */
#include "display/x11/X11Stacking.h"

#include "display/x11/X11Connection.h"

#include <stdlib.h>

namespace BPrivate {

namespace {

// Frames nest a window a level or two below the root; deeper means
// something odd.
const int kMaxDepth = 16;


// The left and top edges are inside, the right and bottom ones outside: with left 0 and width 100,
// x 99 is in and x 100 is not.
bool
contains(int32 x, int32 y, int32 left, int32 top, int32 width, int32 height)
{
	return x >= left && y >= top && x < left + width && y < top + height;
}

} // namespace


X11Stacking::X11Stacking(X11Connection& connection) :
	fConnection(connection),
	fTransparent(XCB_WINDOW_NONE)
{
}


bool
X11Stacking::Update(const std::map<int32, xcb_window_t>& windows,
	std::vector<int32>* order)
{
	fWindows = windows;
	fTopLevels.clear();
	// A list for each child of the root, since two windows may share one; they then enter the
	// order by ascending id.
	std::map<xcb_window_t, std::vector<int32>> shownUnder;
	for (const auto& window : fWindows) {
		xcb_window_t topLevel = TopLevel(window.second);
		if (topLevel == XCB_WINDOW_NONE)
			continue;
		// Hidden windows are entered too, so that Concerns still answers for their frames; only
		// shown ones go on to the order.
		fTopLevels[topLevel] = window.first;
		if (IsShown(window.second))
			shownUnder[topLevel].push_back(window.first);
	}

	xcb_connection_t* c = fConnection.Connection();
	xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c,
		xcb_query_tree(c, fConnection.Root()), NULL);
	if (tree == NULL)
		return false;
	// The root's children come bottom to top.
	std::vector<int32> newOrder;
	xcb_window_t* children = xcb_query_tree_children(tree);
	// Read backwards to get front to back: children A, B, C give C, B, A. Children that hold none
	// of our windows are passed over.
	for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; i--) {
		auto found = shownUnder.find(children[i]);
		if (found != shownUnder.end())
			newOrder.insert(newOrder.end(), found->second.begin(),
				found->second.end());
	}
	free(tree);
	if (newOrder == fOrder)
		return false;
	fOrder = newOrder;
	*order = newOrder;
	return true;
}


int32
X11Stacking::WindowAt(BPoint where, BPoint* local)
{
	xcb_connection_t* c = fConnection.Connection();
	xcb_window_t root = fConnection.Root();
	int16 x = (int16)where.x;
	int16 y = (int16)where.y;
	// Root to root leaves the point as it is; the call is made for the reply's child, the root's
	// mapped child under the point.
	xcb_translate_coordinates_reply_t* top = xcb_translate_coordinates_reply(c,
		xcb_translate_coordinates(c, root, root, x, y), NULL);
	if (top == NULL)
		return -1;
	xcb_window_t topLevel = top->child;
	free(top);
	// The server names only the top-most child, so when that is the transparent window the
	// children have to be walked to find what it covers.
	if (topLevel != XCB_WINDOW_NONE && topLevel == fTransparent)
		topLevel = x11_top_level_at(fConnection, where, fTransparent);

	auto found = fTopLevels.find(topLevel);
	if (found == fTopLevels.end())
		return -1;
	// The point may be on the frame around the window rather than in it.
	int32 id = found->second;
	return PointIn(fWindows[id], where, local) ? id : -1;
}


bool
X11Stacking::PointIn(xcb_window_t window, BPoint where, BPoint* local)
{
	xcb_connection_t* c = fConnection.Connection();
	// Sent before the wait for the translation, so that both replies come in one round trip.
	xcb_get_geometry_cookie_t geometryCookie = xcb_get_geometry(c, window);
	xcb_translate_coordinates_reply_t* inside
		= xcb_translate_coordinates_reply(c,
			xcb_translate_coordinates(c, fConnection.Root(), window,
				(int16)where.x, (int16)where.y),
			NULL);
	xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c,
		geometryCookie, NULL);
	// The translated point counts from the window's own corner, so the box starts at 0, 0 and a
	// point left of the window has a negative x.
	bool hit = inside != NULL && geometry != NULL
		&& contains(inside->dst_x, inside->dst_y, 0, 0, geometry->width,
			geometry->height);
	if (hit)
		*local = BPoint(inside->dst_x, inside->dst_y);
	free(inside);
	free(geometry);
	return hit;
}


bool
X11Stacking::Concerns(xcb_window_t window) const
{
	if (fTopLevels.find(window) != fTopLevels.end())
		return true;
	for (const auto& known : fWindows) {
		if (known.second == window)
			return true;
	}
	return false;
}


// The child of the root that holds window: the window itself without a
// window manager, else the manager's frame.
xcb_window_t
X11Stacking::TopLevel(xcb_window_t window)
{
	xcb_connection_t* c = fConnection.Connection();
	// Climbs one parent at a time: for a window in a frame, the first pass moves to the frame, the
	// second sees the root as its parent and returns the frame.
	for (int depth = 0; depth < kMaxDepth; depth++) {
		xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c,
			xcb_query_tree(c, window), NULL);
		if (tree == NULL)
			return XCB_WINDOW_NONE;
		xcb_window_t parent = tree->parent;
		free(tree);
		if (parent == fConnection.Root())
			return window;
		if (parent == XCB_WINDOW_NONE)
			return XCB_WINDOW_NONE;
		window = parent;
	}
	return XCB_WINDOW_NONE;
}


// Viewable (it and its frame mapped) and not minimised by a manager that
// keeps minimised windows mapped.
bool
X11Stacking::IsShown(xcb_window_t window)
{
	xcb_connection_t* c = fConnection.Connection();
	const X11Atoms& atoms = fConnection.Atoms();
	xcb_get_window_attributes_cookie_t attributesCookie
		= xcb_get_window_attributes(c, window);
	xcb_get_property_cookie_t stateCookie = xcb_get_property(c, 0, window,
		atoms.netWmState, XCB_ATOM_ATOM, 0, 64);
	xcb_get_window_attributes_reply_t* attributes
		= xcb_get_window_attributes_reply(c, attributesCookie, NULL);
	xcb_get_property_reply_t* state = xcb_get_property_reply(c, stateCookie,
		NULL);
	bool shown = attributes != NULL
		&& attributes->map_state == XCB_MAP_STATE_VIEWABLE;
	// A window without the property gives format 0, and then the map state alone decides.
	if (state != NULL && state->format == 32) {
		const xcb_atom_t* values = (const xcb_atom_t*)xcb_get_property_value(
			state);
		// The length is in bytes and an atom takes four: 8 bytes are two atoms.
		int count = xcb_get_property_value_length(state) / 4;
		for (int i = 0; i < count; i++)
			shown = shown && values[i] != atoms.netWmStateHidden;
	}
	free(attributes);
	free(state);
	return shown;
}


xcb_window_t
x11_top_level_at(X11Connection& connection, BPoint where, xcb_window_t skip)
{
	xcb_connection_t* c = connection.Connection();
	xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c,
		xcb_query_tree(c, connection.Root()), NULL);
	if (tree == NULL)
		return XCB_WINDOW_NONE;
	xcb_window_t* children = xcb_query_tree_children(tree);
	int count = xcb_query_tree_children_length(tree);
	std::vector<xcb_get_window_attributes_cookie_t> attributes(count);
	std::vector<xcb_get_geometry_cookie_t> geometries(count);
	// All requests go out before the first reply is awaited, so a long list of children does not
	// cost a round trip for each.
	for (int i = 0; i < count; i++) {
		attributes[i] = xcb_get_window_attributes(c, children[i]);
		geometries[i] = xcb_get_geometry(c, children[i]);
	}
	xcb_window_t found = XCB_WINDOW_NONE;
	// Goes from the top down, so the first hit is the front one. The loop runs on after it,
	// because the remaining replies must still be fetched and freed.
	for (int i = count - 1; i >= 0; i--) {
		xcb_get_window_attributes_reply_t* attribute
			= xcb_get_window_attributes_reply(c, attributes[i], NULL);
		xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c,
			geometries[i], NULL);
		// X reports the outer corner but a size without the border: width 100 with a border of 2
		// covers 104 pixels.
		if (found == XCB_WINDOW_NONE && attribute != NULL && geometry != NULL
			&& children[i] != skip
			&& attribute->map_state == XCB_MAP_STATE_VIEWABLE
			&& contains((int32)where.x, (int32)where.y, geometry->x,
				geometry->y, geometry->width + 2 * geometry->border_width,
				geometry->height + 2 * geometry->border_width))
			found = children[i];
		free(attribute);
		free(geometry);
	}
	free(tree);
	return found;
}

} // namespace BPrivate
