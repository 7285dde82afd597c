/*
 * Keeps a process-wide table from backend names to factories and picks a name from the
 * environment. Factories are registered first; a chosen name is then turned into a device by
 * looking it up. A name picked from WAYLAND_DISPLAY or DISPLAY is not checked against the table,
 * so creation can still yield NULL.
 */
#include "display/DisplayBackend.h"

#include "display/SettingWarning.h"
#include "support/MutexLocker.h"

#include <cstdlib>
#include <map>

namespace BPrivate {

namespace {

struct Registry {
	Mutex lock;
	std::map<std::string, display_backend_factory> factories GUARDED_BY(lock);
};

Registry&
registry()
{
	// Built at first call and never deleted, so static initialisers may register in any order and
	// lookups still work during exit.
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
	MutexLocker guard(r.lock);
	// A second registration under the same name replaces the first.
	r.factories[name] = factory;
}

namespace {

bool
is_set(const char* variable)
{
	const char* value = getenv(variable);
	return value != NULL && value[0] != '\0';
}


// Whether a backend of that name is registered; the names, in a list as a
// user reads it ("headless or x11"), in *names.
bool
is_display_backend(const char* name, std::string* names)
{
	Registry& r = registry();
	MutexLocker guard(r.lock);
	size_t left = r.factories.size();
	for (const auto& factory : r.factories) {
		names->append(factory.first);
		left--;
		// With three names, left is 2, 1, 0 after each: "a, b or c".
		if (left > 1)
			names->append(", ");
		else if (left == 1)
			names->append(" or ");
	}
	return r.factories.count(name) != 0;
}

} // namespace

std::string
chosen_display_backend()
{
	const char* asked = getenv("TUCKBOX_DISPLAY");
	if (asked != NULL && asked[0] != '\0') {
		std::string names;
		if (is_display_backend(asked, &names))
			return asked;
		// An unknown name only warns; the choice then falls through to the session's variables.
		warn_bad_setting("TUCKBOX_DISPLAY", asked, names.c_str());
	}
	// A Wayland session's own windows first; Xwayland is its stand-in.
	if (is_set("WAYLAND_DISPLAY"))
		return "wayland";
	if (is_set("DISPLAY"))
		return "x11";
	return std::string();
}

std::string
fallback_display_backend(const std::string& chosen)
{
	std::string names;
	const char* asked = getenv("TUCKBOX_DISPLAY");
	// An unregistered name does not count as chosen by name, so the fallback stays available.
	bool byName = asked != NULL && is_display_backend(asked, &names);
	if (chosen != "wayland" || byName || !is_set("DISPLAY"))
		return std::string();
	return "x11";
}

DisplayBackend*
create_display_backend(const std::string& name)
{
	Registry& r = registry();
	display_backend_factory factory = NULL;
	{
		MutexLocker guard(r.lock);
		auto found = r.factories.find(name);
		if (found != r.factories.end())
			factory = found->second;
	}
	// The factory runs after the lock is released, so it may use the registry itself.
	return factory != NULL ? factory() : NULL;
}

} // namespace BPrivate
