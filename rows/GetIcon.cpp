/*
 * Looks for an icon from the most specific source to the most general and returns the first one
 * found. Icons stored in attributes arrive as new bitmaps, while those from the MIME database are
 * drawn into one bitmap made here.
 */
#include "GetIcon.h"

#include "GetBitmapFromAttribute.h"

#include <Entry.h>
#include <Mime.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Path.h>
#include <Roster.h>

namespace {

const char* kIconAttribute = "BEOS:M:STD_ICON";
const uint32 kIconType = 'BBMP';

BBitmap*
application_icon(const char* signature)
{
	if (signature[0] == '\0')
		return NULL;

	app_info info;
	if (be_roster->GetAppInfo(signature, &info) != B_OK)
		return NULL;

	BPath path(&info.ref);
	return GetBitmapFromAttribute(path.Path(), kIconAttribute, kIconType);
}

} // namespace

BBitmap*
get_icon(const char* path)
{
	BBitmap* ownIcon = GetBitmapFromAttribute(path, kIconAttribute, kIconType);
	if (ownIcon != NULL)
		return ownIcon;

	// Follows a symbolic link, so the type is read from the file it leads to.
	BEntry entry(path, true);
	BPath filePath(&entry);
	BNode node(filePath.Path());
	BNodeInfo nodeInfo(&node);
	char type[B_MIME_TYPE_LENGTH];
	if (nodeInfo.GetType(type) != B_OK)
		type[0] = '\0';

	BBitmap* bitmap = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8, false, false);

	BMimeType mimeType(type);
	char signature[B_MIME_TYPE_LENGTH];
	// An empty signature makes application_icon() return NULL without asking the roster.
	if (mimeType.GetPreferredApp(signature, B_OPEN) != B_OK)
		signature[0] = '\0';

	if (mimeType.GetIcon(bitmap, B_MINI_ICON) == B_OK)
		return bitmap;

	BMimeType superType;
	mimeType.GetSupertype(&superType);
	if (superType.GetIcon(bitmap, B_MINI_ICON) == B_OK)
		return bitmap;

	BBitmap* appIcon = application_icon(signature);
	if (appIcon != NULL) {
		// The application's icon is a bitmap of its own, so the unused one is freed.
		delete bitmap;
		return appIcon;
	}

	BMimeType genericType("application/octet-stream");
	// The result is not checked: the bitmap is returned either way, never NULL.
	genericType.GetIcon(bitmap, B_MINI_ICON);
	return bitmap;
}
