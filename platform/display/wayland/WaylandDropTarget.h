#ifndef _WAYLAND_DROP_TARGET_H
#define _WAYLAND_DROP_TARGET_H

#include "display/DisplayBackend.h"

#include "support/FileDescriptor.h"

#include <wayland-util.h>

#include <map>
#include <string>

struct wl_data_device;
struct wl_data_device_manager;
struct wl_data_offer;
struct wl_seat;
struct wl_surface;

namespace BPrivate {

// Drags onto our windows, through the seat's data device: a drag that
// offers text/uri-list or our private type hovers as an external drag, and
// its drop is read (without blocking: the event thread waits for the data
// beside the compositor's socket) and posted as an EXTERNAL_DROP: of
// B_SIMPLE_DATA with the files' refs, or of the platform message another
// of our processes sealed for us. Our own drag coming back is dropped as
// it is. Runs under the backend's lock.
class WaylandDropTarget {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		virtual int32 WindowIdFor(wl_surface* surface) = 0;
		// Input for the screen; the listener fills in the screen point.
		virtual void SeatInput(DisplayInputEvent& input) = 0;
		// This process's drag under way, NULL when none is.
		virtual const DisplayDrag* OwnDrag() = 0;
	};

	WaylandDropTarget(wl_data_device_manager* manager, wl_seat* seat,
		Listener* listener);
	~WaylandDropTarget();
	WaylandDropTarget(const WaylandDropTarget&) = delete;
	WaylandDropTarget& operator=(const WaylandDropTarget&) = delete;

	// The seat's data device, NULL without one.
	wl_data_device* Device() const { return fDevice; }

	// The end of the pipe a drop's data comes through, -1 while none does.
	int ReadFd() const { return fData.Get(); }
	// Reads what came; at its end, the drop goes to the screen.
	void ReadReady();

	// The window gone: a drag over it hovers over none of ours.
	void WindowGone(int32 id);

private:
	struct Offer {
		bool uriList = false;
		bool platform = false;
		// What the compositor chose between the source's and our actions.
		uint32 action = 0;
	};

	void PostHover(DisplayInputEvent::Kind kind);
	void PostDrop(std::shared_ptr<BMessage> message, const BMessenger& replyTo,
		BPoint offset);
	// Our own drag dropped on one of our windows.
	void DropOwnDrag(const DisplayDrag& drag, wl_data_offer* offer);
	// What the drop's data brings.
	void DataRead();
	void Finish(wl_data_offer* offer);
	void Forget(wl_data_offer* offer);
	void EndRead();

	static void OfferIntroduced(void* data, wl_data_device* device,
		wl_data_offer* offer);
	static void Entered(void* data, wl_data_device* device, uint32 serial,
		wl_surface* surface, wl_fixed_t x, wl_fixed_t y, wl_data_offer* offer);
	static void Left(void* data, wl_data_device* device);
	static void Moved(void* data, wl_data_device* device, uint32 time,
		wl_fixed_t x, wl_fixed_t y);
	static void Dropped(void* data, wl_data_device* device);
	static void SelectionChanged(void* data, wl_data_device* device,
		wl_data_offer* offer);

	static void OfferedType(void* data, wl_data_offer* offer, const char* type);
	static void SourceActions(void* data, wl_data_offer* offer, uint32 actions);
	static void ActionChosen(void* data, wl_data_offer* offer, uint32 action);

	Listener* fListener;
	wl_data_device* fDevice;
	std::map<wl_data_offer*, Offer> fOffers;
	std::string fHostName;

	// The offer of the drag over one of our windows, and the same when it
	// has files.
	wl_data_offer* fEntered;
	wl_data_offer* fHovering;
	int32 fWindow;
	BPoint fWhere;

	// The drop whose data is coming: a platform message sealed for
	// fRecipient, or files.
	wl_data_offer* fDropped;
	bool fDroppedPlatform;
	uint64 fRecipient;
	int32 fDropWindow;
	BPoint fDropWhere;
	FileDescriptor fData;
	std::string fText;
};

} // namespace BPrivate

#endif
