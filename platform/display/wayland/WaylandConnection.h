#ifndef _WAYLAND_CONNECTION_H
#define _WAYLAND_CONNECTION_H

#include <Rect.h>
#include <SupportDefs.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

struct wl_compositor;
struct wl_data_device_manager;
struct wl_display;
struct wl_output;
struct wl_registry;
struct wl_seat;
struct wl_shm;
struct xdg_wm_base;
struct xdg_activation_v1;
struct zwlr_layer_shell_v1;
struct zxdg_decoration_manager_v1;
struct wp_fractional_scale_manager_v1;
struct wp_viewporter;

namespace BPrivate {

// One connection to a Wayland compositor and the globals the backend binds:
// the compositor, shared memory, xdg-shell, the first seat and the outputs.
// Events are dispatched by whoever holds the backend's lock; after Open
// nothing here is called without it.
class WaylandConnection {
public:
	// Connects to name (NULL: $WAYLAND_DISPLAY) and binds the globals; an
	// error and, in *error, what was missing.
	static status_t Open(const char* name,
		std::unique_ptr<WaylandConnection>* connection, std::string* error);
	~WaylandConnection();

	wl_display* Display() const { return fDisplay; }
	wl_compositor* Compositor() const { return fCompositor; }
	wl_shm* Shm() const { return fShm; }
	xdg_wm_base* WmBase() const { return fWmBase; }
	// NULL when the compositor offers no layers (GNOME): no desktop layer.
	zwlr_layer_shell_v1* LayerShell() const { return fLayerShell; }
	// NULL when the compositor draws no title bars (GNOME).
	zxdg_decoration_manager_v1* DecorationManager() const
	{
		return fDecorationManager;
	}
	// Both NULL unless the compositor offers both: fractional scales then
	// come per surface, and buffers are drawn at the next whole scale and
	// shown at the surface's size.
	wp_fractional_scale_manager_v1* FractionalScaleManager() const
	{
		return fViewporter != NULL ? fFractionalScaleManager : NULL;
	}
	wp_viewporter* Viewporter() const
	{
		return fFractionalScaleManager != NULL ? fViewporter : NULL;
	}
	// NULL when the compositor offers no activation: windows come forward
	// only as it decides.
	xdg_activation_v1* Activation() const { return fActivation; }
	// NULL when the compositor offers none (no drops).
	wl_data_device_manager* DataDeviceManager() const
	{
		return fDataDeviceManager;
	}
	// Binds the first seat, which its owner listens to from then on: its
	// capabilities come at once. NULL when the compositor offers none.
	wl_seat* BindSeat();

	// The largest integer scale among the outputs (1 without any).
	int32 OutputScale() const;
	// The scale of one output; 0 for one that is gone or not known.
	int32 ScaleOf(wl_output* output) const;
	// Called after an output told its new state (a new scale): windows on
	// it look again at theirs.
	void SetOutputsChanged(std::function<void()> changed)
	{
		fOutputsChanged = std::move(changed);
	}
	// The first output's size in logical pixels, at (0, 0); 1024 x 768
	// when there is none.
	BRect OutputFrame() const;

	// Sends what is queued; false when the connection broke. A full socket
	// sets *blocked: the rest goes once it drains.
	bool Flush(bool* blocked = NULL);

private:
	struct Output {
		WaylandConnection* connection;
		wl_output* output;
		uint32 name;
		int32 scale = 1;
		int32 width = 0;
		int32 height = 0;
	};

	WaylandConnection();

	static void Global(void* data, wl_registry* registry, uint32 name,
		const char* interface, uint32 version);
	static void GlobalRemoved(void* data, wl_registry* registry, uint32 name);
	static void Ping(void* data, xdg_wm_base* base, uint32 serial);
	static void OutputGeometry(void* data, wl_output* output, int32 x, int32 y,
		int32 physicalWidth, int32 physicalHeight, int32 subpixel,
		const char* make, const char* model, int32 transform);
	static void OutputMode(void* data, wl_output* output, uint32 flags,
		int32 width, int32 height, int32 refresh);
	static void OutputDone(void* data, wl_output* output);
	static void OutputScaleChanged(void* data, wl_output* output, int32 factor);

	wl_display* fDisplay;
	wl_registry* fRegistry;
	wl_compositor* fCompositor;
	wl_shm* fShm;
	uint32 fCompositorVersion;
	xdg_wm_base* fWmBase;
	wl_data_device_manager* fDataDeviceManager;
	zwlr_layer_shell_v1* fLayerShell;
	zxdg_decoration_manager_v1* fDecorationManager;
	xdg_activation_v1* fActivation;
	wp_fractional_scale_manager_v1* fFractionalScaleManager;
	wp_viewporter* fViewporter;
	uint32 fSeatName;
	uint32 fSeatVersion;
	std::vector<std::unique_ptr<Output>> fOutputs;
	std::function<void()> fOutputsChanged;
};

} // namespace BPrivate

#endif
