/*
 * Draws a small handle that drags an archived copy of its target view, and keeps one program-wide
 * switch for whether such handles show. Attached draggers register a messenger in a shared list.
 * Changing the switch updates the cached state, saves it to a settings file and messages each
 * registered dragger to redraw. A press arms a drag that starts once the pointer has moved far
 * enough, while the secondary button opens a menu whose choices come back as messages.
 */
#include <Dragger.h>

#include <AppDefs.h>
#include <FindDirectory.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Path.h>
#include <Shelf.h>
#include <Window.h>

#include "interface/DraggerMenu.h"
#include "interface/ViewData.h"
#include "storage/StorageUtils.h"
#include "support/MutexLocker.h"
#include "support/PrivateMessages.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using BPrivate::Mutex;
using BPrivate::MutexLocker;
using BPrivate::kMsgVisibilityChanged;

namespace {

// Guards the list and the cached switch, which windows use from their own threads.
Mutex sDraggersLock;
std::vector<BMessenger> sDraggers GUARDED_BY(sDraggersLock);
int sDrawn GUARDED_BY(sDraggersLock) = -1; // -1: not read yet

// Empty when the settings folder can't be found; readers then use the default and writers skip
// saving.
std::string
settings_path()
{
	BPath folder;
	if (find_directory(B_USER_SETTINGS_DIRECTORY, &folder) != B_OK)
		return std::string();
	return std::string(folder.Path()) + "/tuckbox/draggers";
}

bool
read_setting()
{
	// One word; anything that is no small file leaves the default.
	std::string path = settings_path();
	std::string content;
	if (path.empty()
		|| BPrivate::read_regular_file(path, 4096, &content) != B_OK)
		return true;
	std::string word;
	std::istringstream(content) >> word;
	// Only the exact first word "hidden" hides the draggers; an empty file or any other word shows
	// them.
	return word != "hidden";
}

status_t
set_drawn(bool drawn)
{
	std::vector<BMessenger> draggers;
	{
		MutexLocker guard(sDraggersLock);
		sDrawn = drawn ? 1 : 0;
		// Copied so that the file is written and the messages are sent without the lock. Otherwise
		// a window drawing its dragger would wait in AreDraggersDrawn for the disk.
		draggers = sDraggers;
	}
	status_t status = B_OK;
	std::string path = settings_path();
	if (!path.empty()) {
		// The folder the shelf keeps its file in too, private as it makes it.
		status = BPrivate::make_private_folders(
			path.substr(0, path.rfind('/')));
		std::string word = drawn ? "shown\n" : "hidden\n";
		if (status == B_OK)
			status = BPrivate::replace_file(path, word.data(), word.size(),
				0644);
	}
	// Sent even when saving failed: the switch has already changed for this run, and the status
	// only tells the caller that it may not last.
	for (const BMessenger& dragger : draggers)
		dragger.SendMessage(kMsgVisibilityChanged);
	return status;
}

} // namespace

BDragger::BDragger(BRect frame, BView* target, uint32 resizingMode,
	uint32 flags) :
	BView(frame, "_dragger_", resizingMode, flags | B_WILL_DRAW),
	fTarget(target),
	fShelf(NULL),
	fPressed(false),
	fDragging(false)
{
	SetViewColor(B_TRANSPARENT_COLOR);
}

BDragger::BDragger(BMessage* archive) :
	BView(archive),
	fTarget(NULL),
	fShelf(NULL),
	fPressed(false),
	fDragging(false)
{
	SetViewColor(B_TRANSPARENT_COLOR);
}

BDragger::~BDragger()
{
}

BArchivable*
BDragger::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BDragger"))
		return NULL;
	return new BDragger(archive);
}

status_t
BDragger::Archive(BMessage* data, bool deep) const
{
	// Passes false whatever deep says, so children are left out of the archive.
	return BView::Archive(data, false);
}

void
BDragger::AttachedToWindow()
{
	// A dragger rebuilt from an archive serves the view it sits in.
	if (fTarget == NULL)
		fTarget = Parent();
	// Registration lasts only while attached; DetachedFromWindow takes the entry out again, so
	// set_drawn has no stale draggers to message.
	MutexLocker guard(sDraggersLock);
	sDraggers.push_back(BMessenger(this));
}

void
BDragger::DetachedFromWindow()
{
	BMessenger self(this);
	MutexLocker guard(sDraggersLock);
	sDraggers.erase(std::remove(sDraggers.begin(), sDraggers.end(), self),
		sDraggers.end());
}

void
BDragger::Draw(BRect updateRect)
{
	if (!AreDraggersDrawn())
		return;
	// A hatched square: dark stripes on light, visible on white and grey.
	BRect bounds = Bounds();
	SetDrawingMode(B_OP_COPY);
	SetHighColor(make_color(255, 255, 255));
	FillRect(bounds);
	SetHighColor(make_color(80, 80, 80));
	// Each stripe climbs from the left or bottom edge to the top or right edge. In a square with
	// sides of 7, offset 3 runs from (0, 3) to (3, 0), and offset 9 from (2, 7) to (7, 2).
	for (float offset = 0; offset <= bounds.Width() * 2; offset += 3) {
		BPoint from(bounds.left + std::max(0.0f, offset - bounds.Height()),
			bounds.top + std::min(offset, bounds.Height()));
		BPoint to(bounds.left + std::min(offset, bounds.Width()),
			bounds.top + std::max(0.0f, offset - bounds.Width()));
		StrokeLine(from, to);
	}
}

void
BDragger::MouseDown(BPoint where)
{
	if (!AreDraggersDrawn() || fTarget == NULL || Window() == NULL)
		return;
	// Without a current message or a "buttons" field the press counts as a primary one.
	int32 buttons = B_PRIMARY_MOUSE_BUTTON;
	if (BMessage* current = Window()->CurrentMessage())
		buttons = current->GetInt32("buttons", B_PRIMARY_MOUSE_BUTTON);
	if ((buttons & B_SECONDARY_MOUSE_BUTTON) != 0) {
		_ShowMenu(ConvertToScreen(where));
		return;
	}
	// Keeps pointer events coming after the pointer leaves this small view, so the drag can start
	// and the release is seen.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	fPressed = true;
	fDragging = false;
	fPressPoint = where;
}

void
BDragger::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	if (!fPressed || fDragging || fTarget == NULL)
		return;
	// A drag needs more than 2 pixels on one axis: from (3, 3), reaching (5, 5) is still a click,
	// but (6, 3) starts it.
	if (fabsf(where.x - fPressPoint.x) <= 2
		&& fabsf(where.y - fPressPoint.y) <= 2)
		return;
	// Set before archiving, so a target that can't be archived is tried once for each press rather
	// than on every move.
	fDragging = true;

	BMessage archive;
	if (fTarget->Archive(&archive, true) != B_OK)
		return;
	archive.what = B_ARCHIVED_OBJECT;
	// The outline of the target, so that the replicant lands where the
	// user lets go of it.
	BRect outline = ConvertFromScreen(
		fTarget->ConvertToScreen(fTarget->Bounds()));
	DragMessage(&archive, outline, this);
}

void
BDragger::MouseUp(BPoint where)
{
	fPressed = false;
	fDragging = false;
}

void
BDragger::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case kMsgVisibilityChanged:
			Invalidate();
			break;
		case BPrivate::kMsgDraggerAbout:
			if (fTarget != NULL)
				BMessenger(fTarget).SendMessage(B_ABOUT_REQUESTED);
			break;
		case BPrivate::kMsgDraggerRemove:
			// Without a shelf there is nothing to remove from, so the request is ignored.
			// Otherwise it is posted to the shelf with the target's pointer, and the shelf handles
			// it after this message instead of during it.
			if (fShelf != NULL && fTarget != NULL && Window() != NULL) {
				BMessage remove(BPrivate::kMsgDraggerRemove);
				remove.AddPointer("view", fTarget);
				Window()->PostMessage(&remove, fShelf);
			}
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}

void
BDragger::_ShowMenu(BPoint screenWhere)
{
	// The menu gets a messenger, not a pointer to this view, and its choices return to
	// MessageReceived.
	BPrivate::DraggerMenu::Show(BMessenger(this), screenWhere, fShelf != NULL);
}

status_t
BDragger::ShowAllDraggers()
{
	return set_drawn(true);
}

status_t
BDragger::HideAllDraggers()
{
	return set_drawn(false);
}

// Reads the settings file on the first call only, unless set_drawn has already fixed the value.
// The lock is held during that read, so two windows can't both load it.
bool
BDragger::AreDraggersDrawn()
{
	MutexLocker guard(sDraggersLock);
	if (sDrawn < 0)
		sDrawn = read_setting() ? 1 : 0;
	return sDrawn == 1;
}

BView*
BDragger::Target() const
{
	return fTarget;
}
