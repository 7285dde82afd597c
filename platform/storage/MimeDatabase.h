#ifndef _MIME_DATABASE_H
#define _MIME_DATABASE_H

#include <SupportDefs.h>

#include <string>
#include <vector>

namespace BPrivate {

// The type database behind BMimeType: the platform's own store (MimeStore.h)
// first, then the desktop's data (the shared MIME database's icon names, the
// icon themes, GIO's default applications).
//
// Every answer is cached in memory per process; the store's part is dropped
// whenever the store's generation token changes (read on each lookup), so
// changes made by any process are seen at the next lookup. The desktop's
// icons are dropped when the user's icon theme changes, its applications
// when a mimeapps.list changes (DesktopSettings), both seen by the next
// lookup. Thread-safe.
namespace MimeDatabase {

// Icons are size x size B_CMAP8 pixels, rows top down, no padding.
// B_ENTRY_NOT_FOUND when the type has no icon of that size.
status_t GetIcon(const char* type, int32 size, std::vector<uint8>* pixels);
// The icons of the store are kept at 16 and 32; the desktop's at any size:
// the user's theme (PNG or SVG), else the platform's own generic icons.
// pixels NULL removes the icon.
status_t SetIcon(const char* type, int32 size,
	const std::vector<uint8>* pixels);

// The desktop's icon for the type at size x size pixels, as RGBA (R, G, B,
// A, not premultiplied, rows top down), for screens that want more than the
// colour map: the user's theme, else the platform's own generic icons. Not
// cached: callers keep what they draw often.
status_t GetIconRGBA(const char* type, int32 size, std::vector<uint8>* rgba);
// The same for a theme's icon name ("folder", "user-trash"), from the
// themes only.
status_t GetNamedIconRGBA(const char* name, int32 size,
	std::vector<uint8>* rgba);
// The picture GetIcon gives at baseSize, at size x size RGBA, for HiDPI
// screens: the desktop's icon, cached like GetIcon's. B_ENTRY_NOT_FOUND
// when the store's own icon stands for the type at baseSize (it has no
// larger picture of it) or the desktop has none.
status_t GetScaledIconRGBA(const char* type, int32 baseSize, int32 size,
	std::vector<uint8>* rgba);

status_t GetPreferredApp(const char* type, std::string* signature);
// signature NULL removes the record.
status_t SetPreferredApp(const char* type, const char* signature);

// The icon names the desktop would use for the type, most specific first.
std::vector<std::string> IconNames(const char* type);
// The desktop's name for the platform's own types (folders, links,
// executables); any other type as it is, in lower case.
std::string DesktopType(const char* type);

// Applications known only to the desktop are named by a signature of our
// own form, "application/x-vnd.desktop-<desktop file id without .desktop>".
std::string SignatureForDesktopId(const char* desktopId);
// The desktop file id ("<name>.desktop") a signature of that form names.
bool DesktopIdForSignature(const char* signature, std::string* desktopId);

} // namespace MimeDatabase

} // namespace BPrivate

#endif
