#ifndef _X11_DRAG_IMAGE_H
#define _X11_DRAG_IMAGE_H

#include <Point.h>
#include <Rect.h>
#include <SupportDefs.h>

#include <xcb/xcb.h>

#include <memory>
#include <vector>

#include "support/Mutex.h"

namespace BPrivate {

class X11Connection;
class X11Presenter;

// What the user sees of a platform drag on X: the dragged rectangle's
// outline, or the drag's picture, in a window of its own that follows the
// pointer and that input passes through; and the drag cursor, which says
// whether what is under the pointer takes the drop (a file manager that
// will save the file there, one of our windows) or not.
//
// Begin from the screen's thread; Move, SetTakesDrop and End from the event
// thread.
class X11DragImage {
public:
	explicit X11DragImage(X11Connection& connection);
	~X11DragImage();

	// The window showing the drag: never a target of pointer or drops.
	xcb_window_t Window() const { return fWindow; }

	// frame: the drag's rectangle on the screen, offset: the pointer in it.
	// picture: its pixels (0xAARRGGBB, frame's size, rows packed), or empty
	// for the outline.
	void Begin(BRect frame, BPoint offset,
		const std::vector<uint32>& picture = std::vector<uint32>());
	void Move(BPoint pointer);
	void SetTakesDrop(bool takesDrop);
	void End();
	bool IsShown();

private:
	void ShapeOutline(int32 width, int32 height);
	void ShapePicture(int32 width, int32 height,
		const std::vector<uint32>& picture);
	void ShowCursor();
	xcb_cursor_t MakeCursor(uint16 glyph);

	X11Connection& fConnection;
	xcb_window_t fWindow;
	bool fHasShape;
	xcb_cursor_t fTakesCursor;
	xcb_cursor_t fRefusesCursor;
	std::unique_ptr<X11Presenter> fPresenter;

	Mutex fLock;
	bool fShown GUARDED_BY(fLock);
	bool fTakesDrop GUARDED_BY(fLock);
	BPoint fOffset GUARDED_BY(fLock);
};

} // namespace BPrivate

#endif
