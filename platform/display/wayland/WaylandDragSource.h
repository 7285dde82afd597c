#ifndef _WAYLAND_DRAG_SOURCE_H
#define _WAYLAND_DRAG_SOURCE_H

#include "display/DisplayBackend.h"
#include "display/wayland/WaylandBuffer.h"

#include "support/FileDescriptor.h"

#include <poll.h>

#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_data_device;
struct wl_data_device_manager;
struct wl_data_source;
struct wl_shm;
struct wl_surface;

namespace BPrivate {

// Our drags on a Wayland compositor, which holds every drag from its start:
// a data source offering our private type (the message, sealed for the
// receiving end, once the drop is done) and, for a row's drag, the file as
// text/uri-list with the move action; an icon surface showing the drag's
// picture or its outline under the pointer. The data goes out through
// non-blocking pipes that the event thread polls. Runs under the backend's
// lock.
class WaylandDragSource {
public:
	class Listener {
	public:
		virtual ~Listener() {}
		// The compositor's hold of the pointer ended (a drop or not): the
		// button the drag began with has come up.
		virtual void DragReleased() = 0;
	};

	WaylandDragSource(wl_data_device_manager* manager,
		wl_compositor* compositor, wl_shm* shm, int32 scale,
		Listener* listener);
	~WaylandDragSource();
	WaylandDragSource(const WaylandDragSource&) = delete;
	WaylandDragSource& operator=(const WaylandDragSource&) = delete;

	// Starts drag on device from origin, the surface pressed with serial.
	// false when none can start (no data device, or a drag of ours is on).
	bool Begin(const DisplayDrag& drag, wl_data_device* device,
		wl_surface* origin, uint32 serial);
	// The drag under way until its drop or cancellation; NULL when none.
	const DisplayDrag* Current() const;

	// The pipes waiting for room, to poll for POLLOUT.
	void AddPollFds(std::vector<pollfd>* fds) const;
	// Writes on as the pipes have room.
	void WriteReady();

private:
	struct Write {
		FileDescriptor fd;
		std::string data;
		size_t done = 0;
	};

	void ShowIcon(const DisplayDrag& drag);
	void Send(const char* type, int fd);
	void Queue(int fd, std::string data);
	// The compositor's grab is over: the listener hears of it once.
	void Released();
	// The source is done with: the drag, its icon and its source go.
	void End();

	static void Target(void* data, wl_data_source* source, const char* type);
	static void SendData(void* data, wl_data_source* source, const char* type,
		int32 fd);
	static void Cancelled(void* data, wl_data_source* source);
	static void DropPerformed(void* data, wl_data_source* source);
	static void Finished(void* data, wl_data_source* source);
	static void Action(void* data, wl_data_source* source, uint32 action);

	wl_data_device_manager* fManager;
	wl_compositor* fCompositor;
	wl_shm* fShm;
	int32 fScale;
	Listener* fListener;

	wl_data_source* fSource;
	std::unique_ptr<DisplayDrag> fDrag;
	bool fDropped;
	bool fReleased;
	wl_surface* fIcon;
	std::unique_ptr<WaylandBuffer> fIconBuffer;
	std::vector<std::unique_ptr<Write>> fWrites;
};

} // namespace BPrivate

#endif
