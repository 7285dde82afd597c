/*
 * Shows what is being dragged in a small window of its own and puts the answer of the drop target
 * into the pointer's cursor. One window is made up front and reused: starting a drag shapes, maps
 * and paints it, pointer moves shift it, and the end unmaps it. Drags begin on the screen's thread
 * while moves and ends come from the event thread, so fLock guards the shown flag, the offset and
 * the drop answer. It is released before requests are sent, which xcb itself allows from several
 * threads.
 */
#include "display/x11/X11DragImage.h"

#include "display/x11/X11Connection.h"
#include "display/x11/X11Presenter.h"
#include "support/MutexLocker.h"

#include <xcb/shape.h>

#include <math.h>
#include <stdlib.h>

#include <algorithm>

namespace BPrivate {

namespace {

// Glyphs of the core cursor font: the four arrows of moving, and the
// circle that refuses.
const uint16 kMoveGlyph = 52;
const uint16 kRefuseGlyph = 24;
// The outline's colour (dark grey), as a drag's rectangle is drawn.
const uint8 kOutlineGrey = 80;

// The pointer events of our windows, which the drag's grab keeps.
const uint16 kGrabEvents = XCB_EVENT_MASK_BUTTON_PRESS
	| XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
	| XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;

} // namespace


X11DragImage::X11DragImage(X11Connection& connection) :
	fConnection(connection),
	fWindow(XCB_WINDOW_NONE),
	fHasShape(false),
	fTakesCursor(XCB_CURSOR_NONE),
	fRefusesCursor(XCB_CURSOR_NONE),
	fShown(false),
	fTakesDrop(true)
{
	xcb_connection_t* c = fConnection.Connection();
	const xcb_query_extension_reply_t* shape = xcb_get_extension_data(c,
		&xcb_shape_id);
	fHasShape = shape != NULL && shape->present;

	// Above everything and unmanaged, as drag pictures are.
	fWindow = xcb_generate_id(c);
	uint32 mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
	// The values must stand in the order of their mask bits, the back pixel before
	// override-redirect.
	uint32 values[] = {fConnection.PixelFor(kOutlineGrey, kOutlineGrey,
						   kOutlineGrey),
		1};
	xcb_create_window(c, XCB_COPY_FROM_PARENT, fWindow, fConnection.Root(), 0,
		0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
		fConnection.Screen()->root_visual, mask, values);
	const X11Atoms& atoms = fConnection.Atoms();
	xcb_change_property(c, XCB_PROP_MODE_REPLACE, fWindow,
		atoms.netWmWindowType, XCB_ATOM_ATOM, 32, 1, &atoms.netWmWindowTypeDnd);
	// Input goes to what is under it.
	if (fHasShape) {
		// Zero rectangles set an empty input region, so the pointer finds the window below instead
		// of the picture under it.
		xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT,
			XCB_CLIP_ORDERING_UNSORTED, fWindow, 0, 0, 0, NULL);
	}
	fTakesCursor = MakeCursor(kMoveGlyph);
	fRefusesCursor = MakeCursor(kRefuseGlyph);
	fPresenter.reset(new X11Presenter(fConnection, fWindow));
	fConnection.Flush();
}


X11DragImage::~X11DragImage()
{
	fPresenter.reset();
	xcb_connection_t* c = fConnection.Connection();
	xcb_destroy_window(c, fWindow);
	xcb_free_cursor(c, fTakesCursor);
	xcb_free_cursor(c, fRefusesCursor);
	fConnection.Flush();
}


xcb_cursor_t
X11DragImage::MakeCursor(uint16 glyph)
{
	xcb_connection_t* c = fConnection.Connection();
	xcb_font_t font = xcb_generate_id(c);
	xcb_open_font(c, font, 6, "cursor");
	xcb_cursor_t cursor = xcb_generate_id(c);
	// In the cursor font each shape's mask is the glyph after it: 52 is drawn with mask 53, here
	// black with a white edge.
	xcb_create_glyph_cursor(c, cursor, font, font, glyph, glyph + 1, 0, 0, 0,
		0xffff, 0xffff, 0xffff);
	// The server keeps what the cursor needs, so the font can be closed at once.
	xcb_close_font(c, font);
	return cursor;
}


void
X11DragImage::Begin(BRect frame, BPoint offset,
	const std::vector<uint32>& picture)
{
	// A BRect's width is right minus left, one less than its pixels: 0 to 31 gives 31, hence 32
	// pixels. The minimum of 1 is there because X refuses a window of size zero.
	int32 width = std::max<int32>(1, (int32)roundf(frame.Width()) + 1);
	int32 height = std::max<int32>(1, (int32)roundf(frame.Height()) + 1);
	// An empty picture, as passed at scales other than 1, never matches and so gets the outline.
	bool withPicture = picture.size() == (size_t)width * height;
	{
		MutexLocker locker(fLock);
		fShown = true;
		// A refusal left from the previous drag must not carry over; ShowCursor() below reads
		// this.
		fTakesDrop = true;
		fOffset = offset;
	}
	xcb_connection_t* c = fConnection.Connection();
	// Going through int32 keeps positions left of or above the screen: -5 is sent as its two's
	// complement bits, which the server reads as signed.
	uint32 values[] = {(uint32)(int32)roundf(frame.left),
		(uint32)(int32)roundf(frame.top), (uint32)width, (uint32)height,
		XCB_STACK_MODE_ABOVE};
	xcb_configure_window(c, fWindow,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
			| XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
		values);
	if (withPicture)
		ShapePicture(width, height, picture);
	else
		ShapeOutline(width, height);
	// Mapped only once shaped, so the full rectangle doesn't flash up.
	xcb_map_window(c, fWindow);
	if (withPicture) {
		// B_RGB32 is the same bytes with the alpha unused.
		BRect all(0, 0, width - 1, height - 1);
		// Painted after mapping, since an unmapped window doesn't keep what is drawn into it.
		fPresenter->Present(picture.data(), width * 4, width, height, &all, 1);
	}
	ShowCursor();
	fConnection.Flush();
}


void
X11DragImage::Move(BPoint pointer)
{
	BPoint offset;
	{
		MutexLocker locker(fLock);
		if (!fShown)
			return;
		offset = fOffset;
	}
	// With the pointer at (100, 80) and an offset of (10, 5), the window goes to (90, 75).
	BPoint leftTop = pointer - offset;
	uint32 values[] = {(uint32)(int32)roundf(leftTop.x),
		(uint32)(int32)roundf(leftTop.y)};
	xcb_configure_window(fConnection.Connection(), fWindow,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
}


void
X11DragImage::SetTakesDrop(bool takesDrop)
{
	{
		MutexLocker locker(fLock);
		// This is asked after each event, so an unchanged answer sends nothing.
		if (!fShown || fTakesDrop == takesDrop)
			return;
		fTakesDrop = takesDrop;
	}
	ShowCursor();
}


void
X11DragImage::End()
{
	{
		MutexLocker locker(fLock);
		// Pointer events without buttons also come here when no drag is shown.
		if (!fShown)
			return;
		fShown = false;
	}
	xcb_unmap_window(fConnection.Connection(), fWindow);
	fConnection.Flush();
}


bool
X11DragImage::IsShown()
{
	MutexLocker locker(fLock);
	return fShown;
}


// The cursor of the button's grab, which the drag holds: it shows over
// every window the pointer crosses.
void
X11DragImage::ShowCursor()
{
	bool takesDrop;
	{
		MutexLocker locker(fLock);
		takesDrop = fTakesDrop;
	}
	// This changes a grab this client already holds and does nothing without one. The event mask
	// replaces the grab's own, so it has to name every pointer event still wanted.
	xcb_change_active_pointer_grab(fConnection.Connection(),
		takesDrop ? fTakesCursor : fRefusesCursor, XCB_CURRENT_TIME,
		kGrabEvents);
	fConnection.Flush();
}


// A one-pixel frame: the window shows only its edges.
void
X11DragImage::ShapeOutline(int32 width, int32 height)
{
	if (!fHasShape)
		return;
	uint16 w = (uint16)width;
	uint16 h = (uint16)height;
	// For 32 by 20 pixels the lower edge is at y 19 and the right one at x 31; the corners overlap
	// harmlessly, as the shape is the union.
	xcb_rectangle_t edges[] = {
		{0, 0, w, 1},
		{0, (int16)(height - 1), w, 1},
		{0, 0, 1, h},
		{(int16)(width - 1), 0, 1, h},
	};
	xcb_shape_rectangles(fConnection.Connection(), XCB_SHAPE_SO_SET,
		XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, fWindow, 0, 0, 4,
		edges);
}


// The picture's opaque pixels (alpha from half up), row by row in runs.
void
X11DragImage::ShapePicture(int32 width, int32 height,
	const std::vector<uint32>& picture)
{
	if (!fHasShape)
		return;
	std::vector<xcb_rectangle_t> runs;
	for (int32 y = 0; y < height; y++) {
		int32 x = 0;
		while (x < width) {
			// Alpha is the top byte. A row with alphas 0, 200, 255, 90, 128 gives two runs: x 1
			// with width 2, and x 4 with width 1.
			while (x < width && (picture[y * width + x] >> 24) < 128)
				x++;
			int32 start = x;
			while (x < width && (picture[y * width + x] >> 24) >= 128)
				x++;
			if (x > start) {
				runs.push_back(
					{(int16)start, (int16)y, (uint16)(x - start), 1});
			}
		}
	}
	// SET replaces the shape of the previous drag; without any opaque pixel the region is empty
	// and nothing shows.
	xcb_shape_rectangles(fConnection.Connection(), XCB_SHAPE_SO_SET,
		XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, fWindow, 0, 0,
		runs.size(), runs.data());
}

} // namespace BPrivate
