#include "display/DisplayBackend.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace BPrivate {

namespace {

struct Registry {
	std::mutex lock;
	std::map<std::string, display_backend_factory> factories;
};

Registry&
registry()
{
	static Registry* sRegistry = new Registry;
	return *sRegistry;
}

} // namespace

void
register_display_backend(const char* name, display_backend_factory factory)
{
	if (name == NULL || factory == NULL)
		return;
	Registry& r = registry();
	std::lock_guard<std::mutex> guard(r.lock);
	r.factories[name] = factory;
}

std::string
chosen_display_backend()
{
	const char* asked = getenv("TUCKBOX_DISPLAY");
	if (asked != NULL && asked[0] != '\0')
		return asked;
	// X11 first while only it carries drags to other programs: under a
	// Wayland session Xwayland serves those.
	const char* display = getenv("DISPLAY");
	if (display != NULL && display[0] != '\0')
		return "x11";
	const char* wayland = getenv("WAYLAND_DISPLAY");
	if (wayland != NULL && wayland[0] != '\0')
		return "wayland";
	return std::string();
}

DisplayBackend*
create_display_backend(const std::string& name)
{
	Registry& r = registry();
	display_backend_factory factory = NULL;
	{
		std::lock_guard<std::mutex> guard(r.lock);
		auto found = r.factories.find(name);
		if (found != r.factories.end())
			factory = found->second;
	}
	return factory != NULL ? factory() : NULL;
}

} // namespace BPrivate
