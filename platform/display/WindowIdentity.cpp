#include "display/WindowIdentity.h"

#include "render/ColorMap.h"

#include "app/ApplicationIcon.h"
#include "app/LaunchInfo.h"

#include <Application.h>
#include <Bitmap.h>
#include <MimeType.h>
#include <Resources.h>

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

namespace BPrivate {

namespace {

// The platform's own type of executables: its icon is the generic
// application icon.
const char* const kExecutableType = "application/x-vnd.Be-elfexecutable";
// The kits' icon resources of an application: mini 16 x 16, large 32 x 32,
// B_CMAP8.
const type_code kMiniIconType = 'MICN';
const type_code kLargeIconType = 'ICON';


void
append_icon(const BBitmap& bitmap, std::vector<uint32>* icon)
{
	int32 width = (int32)bitmap.Bounds().Width() + 1;
	int32 height = (int32)bitmap.Bounds().Height() + 1;
	const uint8* bits = (const uint8*)bitmap.Bits();
	if (bits == NULL || bitmap.ColorSpace() != B_CMAP8)
		return;
	icon->push_back(width);
	icon->push_back(height);
	for (int32 y = 0; y < height; y++) {
		for (int32 x = 0; x < width; x++) {
			rgb_color color = color_for_index(
				bits[y * bitmap.BytesPerRow() + x]);
			icon->push_back((uint32)color.alpha << 24 | (uint32)color.red << 16
				| (uint32)color.green << 8 | color.blue);
		}
	}
}


// The application's own icon of that size from its executable's
// resources, when it has one.
bool
resource_icon(BResources& resources, type_code type, const char* name,
	int32 side, BBitmap* bitmap)
{
	size_t size = 0;
	const void* data = resources.LoadResource(type, name, &size);
	if (data == NULL || size != (size_t)(side * side))
		return false;
	bitmap->SetBits(data, (int32)size, 0, B_CMAP8);
	return true;
}


// The package's icon at the sizes panels and task bars ask for most.
const int32 kNamedIconSizes[] = {16, 32, 48, 64};


void
append_rgba_icon(const std::vector<uint8>& rgba, int32 side,
	std::vector<uint32>* icon)
{
	icon->push_back(side);
	icon->push_back(side);
	for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
		icon->push_back((uint32)rgba[i + 3] << 24 | (uint32)rgba[i] << 16
			| (uint32)rgba[i + 1] << 8 | rgba[i + 2]);
	}
}


// The single source of the windows' icon: the application's icon
// resources ("BEOS:M:STD_ICON", "BEOS:L:STD_ICON") when its executable has
// them, else the icon installed for the program (get_application_icon),
// else the generic application icon.
std::vector<uint32>
make_window_icon()
{
	std::vector<uint32> icon;
	BResources resources(executable_path().c_str());
	struct Size {
		icon_size which;
		type_code type;
		const char* name;
	} sizes[] = {
		{B_MINI_ICON, kMiniIconType, "BEOS:M:STD_ICON"},
		{B_LARGE_ICON, kLargeIconType, "BEOS:L:STD_ICON"},
	};
	for (const Size& size : sizes) {
		int32 side = (int32)size.which;
		BBitmap bitmap(BRect(0, 0, side - 1, side - 1), B_CMAP8);
		if (bitmap.InitCheck() == B_OK && resources.InitCheck() == B_OK
			&& resource_icon(resources, size.type, size.name, side, &bitmap))
			append_icon(bitmap, &icon);
	}
	if (!icon.empty())
		return icon;

	for (int32 side : kNamedIconSizes) {
		std::vector<uint8> rgba;
		if (get_application_icon(side, &rgba) == B_OK)
			append_rgba_icon(rgba, side, &icon);
	}
	if (!icon.empty())
		return icon;

	BMimeType generic(kExecutableType);
	for (const Size& size : sizes) {
		int32 side = (int32)size.which;
		BBitmap bitmap(BRect(0, 0, side - 1, side - 1), B_CMAP8);
		if (bitmap.InitCheck() == B_OK
			&& generic.GetIcon(&bitmap, size.which) == B_OK)
			append_icon(bitmap, &icon);
	}
	return icon;
}


} // namespace


std::string
window_app_id()
{
	return program_invocation_short_name;
}


std::string
application_name(const char* signature, const char* program)
{
	std::string name;
	if (signature != NULL) {
		const char* slash = strchr(signature, '/');
		const char* start = slash != NULL ? slash + 1 : signature;
		for (const char* c = start; *c != '\0'; c++) {
			if (*c == '.' || *c == '-')
				start = c + 1;
		}
		name = start;
	}
	if (name.empty() && program != NULL)
		name = program;
	if (!name.empty())
		name[0] = toupper((unsigned char)name[0]);
	return name;
}


std::string
window_application_name()
{
	return application_name(be_app != NULL ? be_app->Signature() : NULL,
		window_app_id().c_str());
}


const std::vector<uint32>&
window_icon()
{
	static std::once_flag made;
	static std::vector<uint32> icon;
	std::call_once(made, []() { icon = make_window_icon(); });
	return icon;
}


} // namespace BPrivate
