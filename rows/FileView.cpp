#include "FileView.h"

#include "ColorView.h"
#include "GetIcon.h"
#include "LabelView.h"

#include <Message.h>
#include <OS.h>
#include <Path.h>
#include <Roster.h>

#include <cstring>

namespace {

const char* kPositionAttribute = "_trk/pinfo_le";
const char* kExtendedPositionAttribute = "_trk/xtpinfo_le";
const size_t kPositionBufferSize = 1024;
// How long after the release of its drag a row still takes the drop
// target's move request: a file manager answers a drop at once.
const bigtime_t kMoveAnswerTime = 20000000;

// The entry's leaf name into buffer (B_FILE_NAME_LENGTH bytes at least);
// the empty string when it cannot be read, so no unfilled byte is used.
void
read_leaf_name(const entry_ref& ref, char* buffer)
{
	buffer[0] = '\0';
	BEntry entry(&ref, false);
	if (entry.GetName(buffer) != B_OK)
		buffer[0] = '\0';
}

// A move request names its destination by a leaf name chosen by the drop
// target: only a single path component may be used, or the request could
// place the entry anywhere.
bool
is_leaf_name(const char* name)
{
	return name != NULL && name[0] != '\0' && strcmp(name, ".") != 0
		&& strcmp(name, "..") != 0 && strchr(name, '/') == NULL;
}

} // namespace

FileView::FileView(const entry_ref& ref) :
	BView(BRect(0, 0, 1, 1), "fileView", B_FOLLOW_LEFT | B_FOLLOW_TOP,
		B_WILL_DRAW),
	fMouseDown(false),
	fDragStarted(false),
	fDragRect(0, 0, -1, -1),
	fDragReleased(0)
{
	fRef = ref;
	Init();
}

FileView::FileView(BMessage* archive) :
	BView(archive),
	fMouseDown(false),
	fDragStarted(false),
	fDragRect(0, 0, -1, -1),
	fDragReleased(0)
{
	archive->FindRef("entry", &fRef);
	Init();
}

FileView::~FileView()
{
}

BArchivable*
FileView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "FileView"))
		return NULL;
	return new FileView(archive);
}

status_t
FileView::Archive(BMessage* data, bool deep) const
{
	return BView::Archive(data, deep);
}

void
FileView::Init()
{
	char name[512];
	read_leaf_name(fRef, name);

	BEntry entry(&fRef, false);
	BPath path;
	entry.GetPath(&path);
	BNode node(path.Path());
	// A rename keeps the node, so IsThisNode() still matches an entry whose name has changed.
	node.GetNodeRef(&fNodeRef);

	LabelView* label = new LabelView(BRect(0, 0, 1, 1), "label", name,
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW);
	label->ResizeTo(label->StringWidth(name), 15);

	// A name 60 wide gives a row 79 wide: the icon spans 1 to 16 and the label 17 to 77.
	ResizeTo(label->Bounds().Width() + 3 + 16, 17);
	AddChild(label);
	label->MoveTo(17, 1);

	BPath iconPath(&fRef);
	BBitmap* icon = get_icon(iconPath.Path());

	// The icon view takes over the bitmap and deletes it, so it must not be freed here.
	ColorView* colorView = new ColorView(BRect(0, 0, 15, 15), "color",
		B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW, icon);
	colorView->SetViewColor(ViewColor());
	AddChild(colorView);
	colorView->MoveTo(1, 1);
}

std::string
FileView::GetName() const
{
	char name[512];
	read_leaf_name(fRef, name);
	return std::string(name);
}

bool
FileView::IsThisNode(node_ref& ref)
{
	return fNodeRef == ref;
}

void
FileView::MouseDown(BPoint where)
{
	// Keeps pointer events coming to this view until the button is released, even when the pointer
	// leaves the row; the drag test and MouseUp() depend on that.
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	fDragRect = BRect(where.x, where.y, where.x, where.y);
	// The slack that tells a click from a drag: a press at (10, 10) gives a square from 7 to 13,
	// so moving to x = 13 is still a click and x = 14 starts a drag.
	fDragRect.InsetBy(-3, -3);
	fMouseDown = true;
	fDragStarted = false;
	Invalidate();
}

void
FileView::MouseUp(BPoint where)
{
	fMouseDown = false;
	if (fDragStarted)
		fDragReleased = system_time();
	else
		be_roster->Launch(&fRef);
}

void
FileView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
	// fDragStarted lets a press start one drag at most, however far the pointer goes on moving.
	if (!fMouseDown || fDragStarted || fDragRect.Contains(where))
		return;

	fDragStarted = true;

	BPath path(&fRef);
	BMessage message(B_SIMPLE_DATA);
	message.AddString("be:types", B_FILE_MIME_TYPE);
	message.AddString("be:filetypes", "application/octet-stream");
	message.AddString("be:type_descriptions", "A file");
	// The one action offered. The target sends the same constant back as its message code, which
	// MessageReceived() looks for.
	message.AddInt32("be:actions", B_MOVE_TARGET);
	message.AddString("be:clip_name", path.Leaf() != NULL ? path.Leaf() : "");
	// Passing this view as the reply handler is what brings the target's answer back here.
	DragMessage(&message, Bounds(), this);
}

void
FileView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOVE_TARGET) {
		MoveRequested(message);
		return;
	}
	BView::MessageReceived(message);
}

// A move request counts only as the answer of the target this row's drag
// was dropped on, while the drag is under way or just after: anybody can
// send the row a message, and the request replaces files.
bool
FileView::AnswersOwnDrag(const BMessage* request) const
{
	const BMessage* drag = request->Previous();
	if (!request->IsReply() || request->WasDropped() || drag == NULL
		|| drag->what != B_SIMPLE_DATA || !fDragStarted)
		return false;
	return fMouseDown || system_time() - fDragReleased <= kMoveAnswerTime;
}

// The drop target has left a node at the destination that carries the icon
// position for the drop point: read it, replace that node by the entry and
// give the entry the position.
void
FileView::MoveRequested(BMessage* request)
{
	request->PrintToStream();
	BMessage reply(B_MIME_DATA);

	entry_ref directory;
	const char* name = NULL;
	if (AnswersOwnDrag(request)
		&& request->FindRef("directory", &directory) == B_OK
		&& request->FindString("name", &name) == B_OK && is_leaf_name(name)) {
		BPath destination(&directory);
		destination.Append(name, false);

		if (destination.InitCheck() == B_OK) {
			BNode node(destination.Path());
			char position[kPositionBufferSize];
			char extendedPosition[kPositionBufferSize];
			ssize_t positionSize = node.ReadAttr(kPositionAttribute, B_RAW_TYPE,
				0, position, sizeof(position));
			ssize_t extendedPositionSize
				= node.ReadAttr(kExtendedPositionAttribute, B_RAW_TYPE, 0,
					extendedPosition, sizeof(extendedPosition));

			BEntry entry(&fRef, false);
			if (entry.Rename(destination.Path(), true) == B_OK) {
				node.SetTo(destination.Path());
				if (positionSize > 0) {
					node.WriteAttr(kPositionAttribute, B_RAW_TYPE, 0, position,
						positionSize);
				}
				if (extendedPositionSize > 0) {
					node.WriteAttr(kExtendedPositionAttribute, B_RAW_TYPE, 0,
						extendedPosition, extendedPositionSize);
				}
			}
		}
	}

	request->SendReply(&reply, (BHandler*)NULL, B_INFINITE_TIMEOUT);
}
