#ifndef _X11_DRAG_AND_DROP_H
#define _X11_DRAG_AND_DROP_H

#include "display/DisplayBackend.h"
#include "display/x11/X11DragImage.h"
#include "display/x11/XdndSource.h"
#include "display/x11/XdndTarget.h"

#include <memory>

namespace BPrivate {

class DisplayScale;
class X11Connection;
class X11Stacking;

// Drags between our windows and other programs' by XDND: drops from
// others (files, or another platform process's message) go to the screen
// as input for the window the server names; our drags go out once they
// leave our windows, their picture following the pointer, and one that
// comes back to a window of ours is dropped there. The event thread feeds
// it the protocol's events; the screen's thread hands it drags.
class X11DragAndDrop : private XdndTarget::Listener,
					   private XdndSource::Listener {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// The window of ours that is the server's window; -1 for none.
		virtual int32 IdFor(xcb_window_t window) = 0;
		// Window of ours as this process last placed it: its id and frame,
		// with no round trip to the server; false for none.
		virtual bool PlaceOf(xcb_window_t window, int32* id, BRect* frame) = 0;
		// Posts to the screen; in device pixels.
		virtual void PostInput(DisplayInputEvent input) = 0;
		// A deadline changed outside the event thread: it looks again.
		virtual void DeadlineChanged() = 0;
	};

	// utilityWindow receives the data of drops on any of our windows.
	X11DragAndDrop(X11Connection& connection, xcb_window_t utilityWindow,
		X11Stacking& stacking, const DisplayScale& scale, Listener* listener);
	~X11DragAndDrop() override;

	// Each returns true when the event belonged to XDND.
	bool HandleClientMessage(const xcb_client_message_event_t* event);
	bool HandlePropertyNotify(const xcb_property_notify_event_t* event);
	void HandleSelectionRequest(const xcb_selection_request_event_t* event);
	void HandleSelectionNotify(const xcb_selection_notify_event_t* event);
	void HandleDestroyNotify(xcb_window_t window);
	// The pointer is at where on the root with buttons held.
	void PointerAt(BPoint where, uint32 buttons, xcb_timestamp_t time);
	// After each event: the cursor shows what a target answered, drops
	// that waited too long end; the next deadline (B_INFINITE_TIMEOUT for
	// none).
	bigtime_t CheckTimeouts(bigtime_t now);

	// The screen's thread, in units.
	void DragStarted(BRect frame, BPoint offset,
		const std::vector<uint32>& picture);
	bool DragLeftWindows(const BMessage& message, BPoint where, BPoint offset);

private:
	// XdndTarget::Listener
	void DragMoved(xcb_window_t window, BPoint where) override;
	void DragExited(xcb_window_t window) override;
	bool DragDropped(xcb_window_t window, BPoint where,
		const std::vector<BString>& paths) override;
	bool IsOwnWindow(xcb_window_t window) override;
	bool MessageDropped(xcb_window_t window, BPoint where,
		const std::shared_ptr<BMessage>& message, const BMessenger& replyTo,
		BPoint offset) override;

	// XdndSource::Listener
	void DropHere(xcb_window_t window, const BMessage& message, BPoint where,
		const BMessenger& replyTo, BPoint offset) override;
	void DeadlineChanged() override;

	// A drop at where on the screen over window id; local: the point in it
	// as the server places it, NULL to leave the window to the screen's
	// frames.
	DisplayInputEvent DropEvent(int32 id, BPoint where, const BPoint* local);

	xcb_window_t fUtilityWindow;
	X11Stacking& fStacking;
	const DisplayScale& fScale;
	Listener* fListener;
	// Destroyed in this order's reverse: the source before the target,
	// both before the picture.
	std::unique_ptr<X11DragImage> fDragImage;
	std::unique_ptr<XdndTarget> fTarget;
	std::unique_ptr<XdndSource> fSource;
};

} // namespace BPrivate

#endif
