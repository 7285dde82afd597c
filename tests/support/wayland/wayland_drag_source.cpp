// A stand-in for a file manager on Wayland: a window of its own (a blue
// square, titled "drag source") that starts a drag of text/uri-list when
// the pointer presses on it, offering the copy and move actions. It says
// on standard output what happens: "ready" once its window is on the
// screen, then "started", "accepted" or "refused" as the target under the
// pointer takes the data or not, "sent" (the target asked for the data),
// "dropped", and "finished ACTION" (copy, move) or "cancelled", after
// which it ends.
// With --message FILE it drags the bytes of FILE as the platform's private
// type in place of files (a program replaying what it took of another's
// drag).
// Usage: wayland_drag_source URI... | wayland_drag_source --message FILE

#include "SquareWindow.h"
#include "StandInGlobals.h"

#include <wayland-client.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const int kSize = 100;

struct Source : StandInGlobals {
	wl_pointer* pointer = NULL;
	wl_data_device* device = NULL;
	wl_surface* surface = NULL;
	wl_data_source* dataSource = NULL;
	// What the compositor offers us (our own drag, over our window).
	std::vector<wl_data_offer*> offers;
	bool shown = false;
	bool dragging = false;
	bool done = false;
	uint32_t action = 0;
	std::string uris;
	// The type offered, and what is sent for it.
	std::string type = "text/uri-list";
};


void
say(const char* line)
{
	printf("%s\n", line);
	fflush(stdout);
}


// #pragma mark - the data source


// The target under the pointer takes the data (type) or not (NULL).
void
target(void* data, wl_data_source* source, const char* type)
{
	say(type != NULL ? "accepted" : "refused");
}


void
send(void* data, wl_data_source* dataSource, const char* type, int32_t fd)
{
	Source* source = (Source*)data;
	ssize_t written = write(fd, source->uris.data(), source->uris.size());
	(void)written;
	close(fd);
	say("sent");
}


void
cancelled(void* data, wl_data_source* dataSource)
{
	Source* source = (Source*)data;
	// After the end, the source is only let go.
	if (source->done)
		return;
	say("cancelled");
	source->done = true;
}


void
drop_performed(void* data, wl_data_source* dataSource)
{
	say("dropped");
}


void
finished(void* data, wl_data_source* dataSource)
{
	Source* source = (Source*)data;
	std::string line = "finished ";
	line += source->action == WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE ? "move"
		: source->action == WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY   ? "copy"
																	 : "none";
	say(line.c_str());
	source->done = true;
}


void
action(void* data, wl_data_source* dataSource, uint32_t chosen)
{
	Source* source = (Source*)data;
	source->action = chosen;
}


// #pragma mark - the data device: offers are kept only to be destroyed


void
offer_introduced(void* data, wl_data_device* device, wl_data_offer* offer)
{
	((Source*)data)->offers.push_back(offer);
}


void
offer_entered(void* data, wl_data_device* device, uint32_t serial,
	wl_surface* surface, wl_fixed_t x, wl_fixed_t y, wl_data_offer* offer)
{
}


void
offer_left(void* data, wl_data_device* device)
{
}


void
offer_moved(void* data, wl_data_device* device, uint32_t time, wl_fixed_t x,
	wl_fixed_t y)
{
}


void
offer_dropped(void* data, wl_data_device* device)
{
}


void
selection(void* data, wl_data_device* device, wl_data_offer* offer)
{
}


// #pragma mark - the pointer


void
entered(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface,
	wl_fixed_t x, wl_fixed_t y)
{
}


void
left(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface)
{
}


void
moved(void* data, wl_pointer* pointer, uint32_t time, wl_fixed_t x,
	wl_fixed_t y)
{
}


void
button(void* data, wl_pointer* pointer, uint32_t serial, uint32_t time,
	uint32_t button, uint32_t state)
{
	Source* source = (Source*)data;
	if (state != WL_POINTER_BUTTON_STATE_PRESSED || source->dragging)
		return;
	source->dragging = true;
	wl_data_source* dataSource = wl_data_device_manager_create_data_source(
		source->manager);
	static const wl_data_source_listener listener = {target, send, cancelled,
		drop_performed, finished, action};
	wl_data_source_add_listener(dataSource, &listener, source);
	source->dataSource = dataSource;
	wl_data_source_offer(dataSource, source->type.c_str());
	wl_data_source_set_actions(dataSource,
		WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
			| WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE);
	wl_data_device_start_drag(source->device, dataSource, source->surface, NULL,
		serial);
	say("started");
}


void
axis(void* data, wl_pointer* pointer, uint32_t time, uint32_t axis,
	wl_fixed_t value)
{
}


} // namespace


int
main(int argc, char** argv)
{
	Source source;
	if (argc == 3 && strcmp(argv[1], "--message") == 0) {
		FILE* file = fopen(argv[2], "rb");
		if (file == NULL) {
			fprintf(stderr, "wayland_drag_source: cannot read %s\n", argv[2]);
			return 1;
		}
		char buffer[4096];
		size_t got;
		while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0)
			source.uris.append(buffer, got);
		fclose(file);
		source.type = "application/x-vnd.tuckbox-message";
	} else {
		for (int i = 1; i < argc; i++)
			source.uris += std::string(argv[i]) + "\r\n";
	}
	wl_display* display = wl_display_connect(NULL);
	if (display == NULL) {
		fprintf(stderr, "wayland_drag_source: no compositor\n");
		return 1;
	}
	if (!source.Bind(display)) {
		fprintf(stderr, "wayland_drag_source: missing globals\n");
		return 1;
	}
	source.pointer = wl_seat_get_pointer(source.seat);
	// Bound at version 4: the later events never come.
	static const wl_pointer_listener pointerListener = {entered, left, moved,
		button, axis, nullptr, nullptr, nullptr, nullptr, nullptr};
	wl_pointer_add_listener(source.pointer, &pointerListener, &source);
	source.device = wl_data_device_manager_get_data_device(source.manager,
		source.seat);
	static const wl_data_device_listener deviceListener = {offer_introduced,
		offer_entered, offer_left, offer_moved, offer_dropped, selection};
	wl_data_device_add_listener(source.device, &deviceListener, &source);
	std::unique_ptr<SquareWindow> window(
		new SquareWindow(source.compositor, source.shm, source.wmBase, kSize,
			0xff0000ff, "drag source", "drag-source"));
	source.surface = window->Surface();

	while (!source.done) {
		if (wl_display_dispatch(display) < 0)
			return 1;
		if (window->IsConfigured() && !source.shown) {
			source.shown = true;
			wl_display_roundtrip(display);
			say("ready");
		}
	}
	// Everything goes before the connection, as a leak checker wants it.
	for (wl_data_offer* offer : source.offers)
		wl_data_offer_destroy(offer);
	if (source.dataSource != NULL)
		wl_data_source_destroy(source.dataSource);
	window.reset();
	wl_pointer_release(source.pointer);
	wl_data_device_release(source.device);
	source.Release();
	wl_display_roundtrip(display);
	wl_display_disconnect(display);
	return 0;
}
