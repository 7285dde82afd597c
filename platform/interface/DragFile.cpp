/*
 * Works out which existing file a drag stands for, by joining the name in the message to the
 * folder watched by the handler that replies. The message is checked first, then the folder is
 * looked up and the entry tested on disk; a failure at any step gives an empty string.
 */
#include "interface/DragFile.h"

#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <Handler.h>
#include <Messenger.h>
#include <Path.h>
#include <View.h>

#include "storage/NodeMonitorPrivate.h"

#include <string.h>
#include <sys/stat.h>

namespace BPrivate {

namespace {

bool
offers_move(const BMessage& drag)
{
	int32 action;
	for (int32 i = 0; drag.FindInt32("be:actions", i, &action) == B_OK; i++) {
		if ((uint32)action == B_MOVE_TARGET)
			return true;
	}
	return false;
}


// A name within one folder: never a path, nor the folder or its parent.
bool
is_plain_name(const char* name)
{
	return name != NULL && name[0] != '\0' && strchr(name, '/') == NULL
		&& strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}


// The folder handler or one of the views around it watches.
bool
watched_folder(BHandler* handler, node_ref* folder)
{
	while (handler != NULL) {
		if (node_monitor_watched_folder(BMessenger(handler), folder) == B_OK)
			return true;
		// Only views have a parent to go on to; for any other handler the search ends after the
		// handler itself.
		BView* view = dynamic_cast<BView*>(handler);
		handler = view != NULL ? view->Parent() : NULL;
	}
	return false;
}

} // namespace


std::string
drag_file_path(const BMessage& drag, BHandler* replyTo)
{
	const char* name = drag.GetString("be:clip_name", NULL);
	// The name comes from the message, so it is checked before it is appended to a path; a slash
	// or ".." would lead out of the folder.
	if (!is_plain_name(name) || !offers_move(drag))
		return std::string();
	node_ref folder;
	if (!watched_folder(replyTo, &folder))
		return std::string();
	BDirectory directory(&folder);
	BEntry entry;
	BPath path;
	if (directory.InitCheck() != B_OK || directory.GetEntry(&entry) != B_OK
		|| path.SetTo(&entry) != B_OK || path.Append(name) != B_OK)
		return std::string();
	struct stat st;
	// lstat looks at the entry itself, so a link whose target is gone still counts as present.
	if (lstat(path.Path(), &st) != 0)
		return std::string();
	return path.Path();
}

} // namespace BPrivate
