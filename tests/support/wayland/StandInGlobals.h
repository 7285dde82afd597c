#ifndef _STAND_IN_GLOBALS_H
#define _STAND_IN_GLOBALS_H

// What a stand-in program on Wayland (the tests' drag source and drop
// target) binds of the compositor: the compositor, shared memory,
// xdg-shell, the first seat and the data device manager.

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <string.h>

struct StandInGlobals {
	wl_registry* registry = NULL;
	wl_compositor* compositor = NULL;
	wl_shm* shm = NULL;
	xdg_wm_base* wmBase = NULL;
	wl_seat* seat = NULL;
	wl_data_device_manager* manager = NULL;

	// false when the compositor lacks one of them.
	bool Bind(wl_display* display)
	{
		registry = wl_display_get_registry(display);
		static const wl_registry_listener listener = {&Global, &GlobalRemoved};
		wl_registry_add_listener(registry, &listener, this);
		wl_display_roundtrip(display);
		return compositor != NULL && shm != NULL && wmBase != NULL
			&& seat != NULL && manager != NULL;
	}

	// Everything goes before the connection, as a leak checker wants it.
	void Release()
	{
		if (manager != NULL)
			wl_data_device_manager_destroy(manager);
		if (seat != NULL)
			wl_seat_destroy(seat);
		if (wmBase != NULL)
			xdg_wm_base_destroy(wmBase);
		if (shm != NULL)
			wl_shm_destroy(shm);
		if (compositor != NULL)
			wl_compositor_destroy(compositor);
		if (registry != NULL)
			wl_registry_destroy(registry);
	}

private:
	static void Ping(void* data, xdg_wm_base* base, uint32_t serial)
	{
		xdg_wm_base_pong(base, serial);
	}

	static void Global(void* data, wl_registry* registry, uint32_t name,
		const char* interface, uint32_t version)
	{
		StandInGlobals* self = (StandInGlobals*)data;
		if (strcmp(interface, wl_compositor_interface.name) == 0)
			self->compositor = (wl_compositor*)wl_registry_bind(registry, name,
				&wl_compositor_interface, 4);
		else if (strcmp(interface, wl_shm_interface.name) == 0)
			self->shm = (wl_shm*)wl_registry_bind(registry, name,
				&wl_shm_interface, 1);
		else if (strcmp(interface, xdg_wm_base_interface.name) == 0) {
			self->wmBase = (xdg_wm_base*)wl_registry_bind(registry, name,
				&xdg_wm_base_interface, 1);
			static const xdg_wm_base_listener listener = {&Ping};
			xdg_wm_base_add_listener(self->wmBase, &listener, self);
		} else if (strcmp(interface, wl_seat_interface.name) == 0
			&& self->seat == NULL)
			self->seat = (wl_seat*)wl_registry_bind(registry, name,
				&wl_seat_interface, 4);
		else if (strcmp(interface, wl_data_device_manager_interface.name) == 0)
			self->manager = (wl_data_device_manager*)wl_registry_bind(registry,
				name, &wl_data_device_manager_interface, 3);
	}

	static void GlobalRemoved(void* data, wl_registry* registry, uint32_t name)
	{
	}
};

#endif
