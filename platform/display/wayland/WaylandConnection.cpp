/*
 * Connects to a Wayland compositor, binds the globals the backend uses and keeps a record of each
 * output's size and scale. Open drives it all with two round trips: Global binds what the registry
 * announces, then the output callbacks fill in their records. Callbacks find their object through
 * the data pointer, which is the connection for registry and xdg_wm_base events but the output's
 * own record for wl_output events. The queries afterwards only read what the events left behind,
 * so their answers are as fresh as the last dispatch.
 */
#include "display/wayland/WaylandConnection.h"

#include "fractional-scale-v1-client-protocol.h"
#include "viewporter-client-protocol.h"
#include "wlr-layer-shell-client-protocol.h"
#include "xdg-activation-v1-client-protocol.h"
#include "xdg-decoration-unstable-v1-client-protocol.h"
#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <errno.h>
#include <string.h>

#include <algorithm>

namespace BPrivate {

namespace {

// wl_surface.damage_buffer came with version 4; the surface's preferred
// buffer scale with version 6, where this library knows it.
const uint32 kCompositorVersion = 4;
#ifdef WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION
// Global caps its bind at this, so that a compositor newer than the headers sends no surface event
// they do not describe.
const uint32 kNewestCompositorVersion
	= WL_SURFACE_PREFERRED_BUFFER_SCALE_SINCE_VERSION;
#else
const uint32 kNewestCompositorVersion = kCompositorVersion;
#endif
// wl_output.scale came with version 2.
const uint32 kOutputVersion = 2;
// Enter, leave, motion, button, axis; key, modifiers, repeat_info.
const uint32 kSeatVersion = 4;
// Drag-and-drop actions and finish came with version 3.
const uint32 kDataDeviceVersion = 3;

} // namespace


// Nothing connects here. The NULL handles let the destructor run after Open has given up at any
// stage.
WaylandConnection::WaylandConnection() :
	fDisplay(NULL),
	fRegistry(NULL),
	fCompositor(NULL),
	fShm(NULL),
	fCompositorVersion(0),
	fWmBase(NULL),
	fDataDeviceManager(NULL),
	fLayerShell(NULL),
	fDecorationManager(NULL),
	fActivation(NULL),
	fFractionalScaleManager(NULL),
	fViewporter(NULL),
	fSeatName(0),
	fSeatVersion(0)
{
}


WaylandConnection::~WaylandConnection()
{
	// Proxies go before the display, whose connection they were made on; disconnecting comes last.
	// The output records themselves are freed after this body, when no event can reach them any
	// more.
	for (const std::unique_ptr<Output>& output : fOutputs)
		wl_output_destroy(output->output);
	if (fLayerShell != NULL)
		zwlr_layer_shell_v1_destroy(fLayerShell);
	if (fDecorationManager != NULL)
		zxdg_decoration_manager_v1_destroy(fDecorationManager);
	if (fActivation != NULL)
		xdg_activation_v1_destroy(fActivation);
	if (fFractionalScaleManager != NULL)
		wp_fractional_scale_manager_v1_destroy(fFractionalScaleManager);
	if (fViewporter != NULL)
		wp_viewporter_destroy(fViewporter);
	if (fDataDeviceManager != NULL)
		wl_data_device_manager_destroy(fDataDeviceManager);
	if (fWmBase != NULL)
		xdg_wm_base_destroy(fWmBase);
	if (fShm != NULL)
		wl_shm_destroy(fShm);
	if (fCompositor != NULL)
		wl_compositor_destroy(fCompositor);
	if (fRegistry != NULL)
		wl_registry_destroy(fRegistry);
	if (fDisplay != NULL)
		wl_display_disconnect(fDisplay);
}


status_t
WaylandConnection::Open(const char* name,
	std::unique_ptr<WaylandConnection>* connection, std::string* error)
{
	// Owned locally until everything is there: an early return tears down what was bound so far,
	// and *connection is set only on success.
	std::unique_ptr<WaylandConnection> made(new WaylandConnection);
	made->fDisplay = wl_display_connect(name);
	if (made->fDisplay == NULL) {
		*error = std::string("cannot connect: ") + strerror(errno);
		return B_ERROR;
	}
	// Static because libwayland keeps the pointer to a listener, not a copy. The object's address
	// is kept as well; moving the unique_ptr to the caller later does not change it.
	static const wl_registry_listener listener = {&WaylandConnection::Global,
		&WaylandConnection::GlobalRemoved};
	made->fRegistry = wl_display_get_registry(made->fDisplay);
	wl_registry_add_listener(made->fRegistry, &listener, made.get());
	// The first round trip brings the globals, the second what the bound
	// ones tell at once (the outputs' modes and scales).
	if (wl_display_roundtrip(made->fDisplay) < 0
		|| wl_display_roundtrip(made->fDisplay) < 0) {
		*error = "the connection broke while starting";
		return B_ERROR;
	}
	// NULL also when a compositor was announced with a version below 4, which Global passes over.
	// This, wl_shm and xdg_wm_base are required; the other globals may be missing without failing
	// Open.
	if (made->fCompositor == NULL) {
		*error = "the compositor offers no wl_compositor of version 4";
		return B_ERROR;
	}
	if (made->fShm == NULL) {
		*error = "the compositor offers no wl_shm";
		return B_ERROR;
	}
	if (made->fWmBase == NULL) {
		*error = "the compositor offers no xdg_wm_base (xdg-shell)";
		return B_ERROR;
	}
	*connection = std::move(made);
	return B_OK;
}


void
WaylandConnection::Global(void* data, wl_registry* registry, uint32 name,
	const char* interface, uint32 version)
{
	// The NULL tests below keep the first global of each kind, so a second announcement cannot
	// overwrite, and leak, a bound handle.
	WaylandConnection* self = (WaylandConnection*)data;
	if (strcmp(interface, wl_compositor_interface.name) == 0
		&& version >= kCompositorVersion && self->fCompositor == NULL) {
		// Binding above the announced version is a protocol error, and above the known one brings
		// unknown events. With a newest version of 6, an offered 5 is bound as 5 and an offered 9
		// as 6.
		self->fCompositorVersion = std::min(version, kNewestCompositorVersion);
		self->fCompositor = (wl_compositor*)wl_registry_bind(registry, name,
			&wl_compositor_interface, self->fCompositorVersion);
	} else if (strcmp(interface, wl_shm_interface.name) == 0
		&& self->fShm == NULL) {
		self->fShm = (wl_shm*)wl_registry_bind(registry, name,
			&wl_shm_interface, 1);
	} else if (strcmp(interface, xdg_wm_base_interface.name) == 0
		&& self->fWmBase == NULL) {
		self->fWmBase = (xdg_wm_base*)wl_registry_bind(registry, name,
			&xdg_wm_base_interface, 1);
		static const xdg_wm_base_listener listener = {&WaylandConnection::Ping};
		xdg_wm_base_add_listener(self->fWmBase, &listener, self);
	} else if (strcmp(interface, wl_data_device_manager_interface.name) == 0
		&& self->fDataDeviceManager == NULL) {
		self->fDataDeviceManager = (wl_data_device_manager*)
			wl_registry_bind(registry, name, &wl_data_device_manager_interface,
				std::min(version, kDataDeviceVersion));
	} else if (strcmp(interface, zwlr_layer_shell_v1_interface.name) == 0
		&& self->fLayerShell == NULL) {
		self->fLayerShell = (zwlr_layer_shell_v1*)wl_registry_bind(registry,
			name, &zwlr_layer_shell_v1_interface, 1);
	} else if (strcmp(interface, zxdg_decoration_manager_v1_interface.name) == 0
		&& self->fDecorationManager == NULL) {
		self->fDecorationManager = (zxdg_decoration_manager_v1*)
			wl_registry_bind(registry, name,
				&zxdg_decoration_manager_v1_interface, 1);
	} else if (strcmp(interface, xdg_activation_v1_interface.name) == 0
		&& self->fActivation == NULL) {
		self->fActivation = (xdg_activation_v1*)wl_registry_bind(registry, name,
			&xdg_activation_v1_interface, 1);
	} else if (strcmp(interface, wp_fractional_scale_manager_v1_interface.name)
			== 0
		&& self->fFractionalScaleManager == NULL) {
		self->fFractionalScaleManager = (wp_fractional_scale_manager_v1*)
			wl_registry_bind(registry, name,
				&wp_fractional_scale_manager_v1_interface, 1);
	} else if (strcmp(interface, wp_viewporter_interface.name) == 0
		&& self->fViewporter == NULL) {
		self->fViewporter = (wp_viewporter*)wl_registry_bind(registry, name,
			&wp_viewporter_interface, 1);
	} else if (strcmp(interface, wl_seat_interface.name) == 0
		&& self->fSeatName == 0) {
		// Only noted here, not bound: a seat tells its capabilities as soon as it is bound, and
		// Open's second round trip would dispatch them before their owner could listen. 0 stands
		// for no seat.
		self->fSeatName = name;
		self->fSeatVersion = std::min(version, kSeatVersion);
	} else if (strcmp(interface, wl_output_interface.name) == 0
		&& version >= kOutputVersion) {
		std::unique_ptr<Output> output(new Output);
		output->connection = self;
		output->name = name;
		output->output = (wl_output*)wl_registry_bind(registry, name,
			&wl_output_interface, kOutputVersion);
		static const wl_output_listener listener = {
			&WaylandConnection::OutputGeometry,
			&WaylandConnection::OutputMode,
			&WaylandConnection::OutputDone,
			&WaylandConnection::OutputScaleChanged,
			// Names come only with version 4.
			nullptr,
			nullptr,
		};
		// The listener keeps the record's address. It is allocated on its own, so it stays put
		// when fOutputs grows and moves its pointers.
		wl_output_add_listener(output->output, &listener, output.get());
		self->fOutputs.push_back(std::move(output));
	}
}


void
WaylandConnection::GlobalRemoved(void* data, wl_registry* registry, uint32 name)
{
	WaylandConnection* self = (WaylandConnection*)data;
	// Only outputs are looked up by name; the removal of anything else falls through without a
	// change.
	for (auto it = self->fOutputs.begin(); it != self->fOutputs.end(); ++it) {
		if ((*it)->name == name) {
			// The proxy goes before its record, since its listener data points there. The record
			// goes before the callback, so that whoever asks from within it finds the output gone:
			// ScaleOf gives 0.
			wl_output_destroy((*it)->output);
			self->fOutputs.erase(it);
			if (self->fOutputsChanged)
				self->fOutputsChanged();
			return;
		}
	}
}


// A compositor that gets no answer takes the program for hung.
void
WaylandConnection::Ping(void* data, xdg_wm_base* base, uint32 serial)
{
	xdg_wm_base_pong(base, serial);
}


// Empty but needed: libwayland aborts the program when an event arrives for a NULL listener entry.
void
WaylandConnection::OutputGeometry(void* data, wl_output* output, int32 x,
	int32 y, int32 physicalWidth, int32 physicalHeight, int32 subpixel,
	const char* make, const char* model, int32 transform)
{
}


void
WaylandConnection::OutputMode(void* data, wl_output* output, uint32 flags,
	int32 width, int32 height, int32 refresh)
{
	Output* self = (Output*)data;
	// An output may list several modes; only the current one gives its size, in hardware pixels.
	if ((flags & WL_OUTPUT_MODE_CURRENT) == 0)
		return;
	self->width = width;
	self->height = height;
}


void
WaylandConnection::OutputDone(void* data, wl_output* output)
{
	Output* self = (Output*)data;
	// Mode and scale come as separate events and done closes the set, so the callback sees them
	// together. It is still empty during Open, before anyone can have set it.
	if (self->connection->fOutputsChanged)
		self->connection->fOutputsChanged();
}


void
WaylandConnection::OutputScaleChanged(void* data, wl_output* output,
	int32 factor)
{
	Output* self = (Output*)data;
	// Kept at 1 or more, because OutputFrame divides by it.
	self->scale = factor >= 1 ? factor : 1;
}


wl_seat*
WaylandConnection::BindSeat()
{
	if (fSeatName == 0)
		return NULL;
	// Each call makes a new proxy that is not kept here, so the caller owns it. The listener must
	// be added before the next dispatch, or the capabilities are lost.
	return (wl_seat*)wl_registry_bind(fRegistry, fSeatName, &wl_seat_interface,
		fSeatVersion);
}


int32
WaylandConnection::OutputScale() const
{
	int32 scale = 1;
	for (const std::unique_ptr<Output>& output : fOutputs)
		scale = std::max(scale, output->scale);
	return scale;
}


int32
WaylandConnection::ScaleOf(wl_output* output) const
{
	// The handle is compared with the known ones and no request is made on it.
	for (const std::unique_ptr<Output>& known : fOutputs) {
		if (known->output == output)
			return known->scale;
	}
	return 0;
}


BRect
WaylandConnection::OutputFrame() const
{
	for (const std::unique_ptr<Output>& output : fOutputs) {
		// An output that has not told its current mode is still 0 x 0 and is passed over.
		if (output->width > 0 && output->height > 0) {
			// A BRect includes its right and bottom edges, hence the 1 taken off: 3840 x 2160 at
			// scale 2 gives (0, 0, 1919, 1079), which is 1920 x 1080 logical pixels.
			return BRect(0, 0, output->width / output->scale - 1,
				output->height / output->scale - 1);
		}
	}
	return BRect(0, 0, 1023, 767);
}


bool
WaylandConnection::Flush(bool* blocked)
{
	if (blocked != NULL)
		*blocked = false;
	if (wl_display_flush(fDisplay) >= 0)
		return true;
	// The socket is full, but the connection holds. What was not sent stays in libwayland's
	// buffer, so the caller has to wait until the socket is writable and flush again.
	if (errno == EAGAIN) {
		if (blocked != NULL)
			*blocked = true;
		return true;
	}
	return false;
}

} // namespace BPrivate
