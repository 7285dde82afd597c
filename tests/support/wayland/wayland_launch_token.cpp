// A launcher's part in startup notification on a Wayland compositor: asks
// it for an activation token (xdg-activation, as a launcher does before it
// starts a program with XDG_ACTIVATION_TOKEN) and prints it on a line.
// Exit status 1 when the compositor offers no activation or gave none.

#include "xdg-activation-v1-client-protocol.h"

#include <wayland-client.h>

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

void
global(void* data, wl_registry* registry, uint32_t name, const char* interface,
	uint32_t version)
{
	xdg_activation_v1** activation = (xdg_activation_v1**)data;
	if (strcmp(interface, xdg_activation_v1_interface.name) == 0)
		*activation = (xdg_activation_v1*)wl_registry_bind(registry, name,
			&xdg_activation_v1_interface, 1);
}


void
global_removed(void* data, wl_registry* registry, uint32_t name)
{
}


void
done(void* data, xdg_activation_token_v1* token, const char* name)
{
	*(std::string*)data = name;
}

} // namespace


int
main()
{
	wl_display* display = wl_display_connect(NULL);
	if (display == NULL) {
		fprintf(stderr, "wayland_launch_token: no compositor\n");
		return 1;
	}
	xdg_activation_v1* activation = NULL;
	wl_registry* registry = wl_display_get_registry(display);
	static const wl_registry_listener registryListener = {&global,
		&global_removed};
	wl_registry_add_listener(registry, &registryListener, &activation);
	wl_display_roundtrip(display);
	if (activation == NULL) {
		fprintf(stderr, "wayland_launch_token: no xdg_activation_v1\n");
		return 1;
	}
	std::string name;
	xdg_activation_token_v1* token = xdg_activation_v1_get_activation_token(
		activation);
	static const xdg_activation_token_v1_listener tokenListener = {&done};
	xdg_activation_token_v1_add_listener(token, &tokenListener, &name);
	xdg_activation_token_v1_commit(token);
	while (name.empty() && wl_display_dispatch(display) >= 0) {
	}
	if (name.empty())
		return 1;
	printf("%s\n", name.c_str());
	xdg_activation_token_v1_destroy(token);
	xdg_activation_v1_destroy(activation);
	wl_registry_destroy(registry);
	wl_display_disconnect(display);
	return 0;
}
