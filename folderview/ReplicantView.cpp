#include "ReplicantView.h"

#include "FileView.h"

#include <Alert.h>
#include <AppDefs.h>
#include <Directory.h>
#include <Dragger.h>
#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <Path.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* kSignature = "application/x-vnd.quenby.Tuckbox";

const rgb_color kBlack = {0, 0, 0, 255};
const rgb_color kNoFrame = {0, 0, 0, 0};
const rgb_color kDropFrame = {255, 0, 0, 0};

} // namespace

ReplicantView::ReplicantView(BRect frame, const char* path) :
	BView(frame, "BoxTuck", B_FOLLOW_ALL, B_WILL_DRAW),
	fPath(path),
	fName(BPath(path, NULL, false).Leaf()),
	fExpanded(true),
	fMoving(false),
	fFrameColor(kNoFrame),
	fWatching(false)
{
	Init();
}

ReplicantView::ReplicantView(BMessage* archive) :
	BView(archive),
	fExpanded(true),
	fMoving(false),
	fFrameColor(kNoFrame),
	fWatching(false)
{
	const char* path = archive->FindString("path", 0);
	if (path != NULL)
		fPath = path;
	const char* name = archive->FindString("name", 0);
	if (name != NULL)
		fName = name;
	// An archive without the field keeps the view expanded.
	archive->FindBool("expanded", &fExpanded);
	Init();
}

ReplicantView::~ReplicantView()
{
}

BArchivable*
ReplicantView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "ReplicantView"))
		return NULL;
	return new ReplicantView(archive);
}

status_t
ReplicantView::Archive(BMessage* data, bool deep) const
{
	data->AddString("add_on", kSignature);
	data->AddString("path", fPath.String());
	data->AddString("name", fName.String());
	data->AddBool("expanded", fExpanded);
	// The rows and the dragger are built anew from the folder.
	return BView::Archive(data, false);
}

void
ReplicantView::Init()
{
	fFrameColor = kNoFrame;
	SetViewColor(255, 255, 255, 255);

	printf("ReplicantView::Init()\n");

	BDirectory directory(fPath.String());
	directory.GetNodeRef(&fNodeRef);

	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK) {
		BEntry entry(&ref, false);
		BPath path;
		entry.GetPath(&path);
		printf("Path: %s\n", path.Path() != NULL ? path.Path() : "");
		AddChild(new FileView(ref), NULL);
	}
	printf("Done fetching files\n");

	fToggleRect = BRect(0, 0, 8, 8);
	AddChild(new BDragger(BRect(0, 0, 7, 7), this, B_FOLLOW_NONE, B_WILL_DRAW),
		NULL);
	fMoving = false;
	UpdateSize();
}

namespace {

// Names compare bytewise as unsigned values, a name before every longer name
// it begins; rows of equal names keep an order by address.
bool
row_order(const std::pair<std::string, FileView*>& a,
	const std::pair<std::string, FileView*>& b)
{
	int order = a.first.compare(b.first);
	if (order != 0)
		return order < 0;
	return std::less<FileView*>()(a.second, b.second);
}

} // namespace

void
ReplicantView::UpdateSize()
{
	float width = StringWidth(fName.String()) + 25;

	std::vector<std::pair<std::string, FileView*>> rows;
	for (int32 i = 0; BView* child = ChildAt(i); i++) {
		FileView* row = dynamic_cast<FileView*>(child);
		if (row == NULL)
			continue;
		rows.emplace_back(row->GetName(), row);
		if (row->Bounds().Width() > width)
			width = row->Bounds().Width();
	}
	std::sort(rows.begin(), rows.end(), row_order);

	float y = 16;
	for (auto& record : rows) {
		record.second->MoveTo(2, y);
		y = record.second->Frame().bottom + 2;
	}

	float height = fExpanded ? y + 2 : 14;
	width += 4;
	ResizeTo(width, height);
	fToggleRect.OffsetTo(Bounds().right - 11, 3);
	Invalidate();
}

void
ReplicantView::Draw(BRect updateRect)
{
	SetHighColor(ViewColor());
	FillRect(Bounds(), B_SOLID_HIGH);

	SetHighColor(fExpanded ? kBlack : fFrameColor);
	StrokeRect(Bounds(), B_SOLID_HIGH);
	StrokeLine(BPoint(0, 14), BPoint(Bounds().right, 14), B_SOLID_HIGH);
	StrokeRect(fToggleRect, B_SOLID_HIGH);

	float left = fToggleRect.left;
	float top = fToggleRect.top;
	float right = fToggleRect.right;
	float bottom = fToggleRect.bottom;
	if (!fExpanded) {
		StrokeLine(BPoint(left + 4, top + 2), BPoint(left + 4, bottom - 2),
			B_SOLID_HIGH);
	}
	StrokeLine(BPoint(left + 2, top + 4), BPoint(right - 2, top + 4),
		B_SOLID_HIGH);

	DrawString(fName.String(), BPoint(3, 11));
}

void
ReplicantView::MouseDown(BPoint where)
{
	SetMouseEventMask(B_POINTER_EVENTS, B_LOCK_WINDOW_FOCUS);
	fClickPoint = where;
	fMoving = true;
	Invalidate();
}

void
ReplicantView::MouseMoved(BPoint where, uint32 transit,
	const BMessage* dragMessage)
{
	if (transit == B_ENTERED_VIEW && dragMessage != NULL) {
		fFrameColor = kDropFrame;
		Invalidate();
	}
	if (transit == B_EXITED_VIEW) {
		fFrameColor = kNoFrame;
		Invalidate();
	}
	if (fMoving)
		MoveBy(where.x - fClickPoint.x, where.y - fClickPoint.y);
}

void
ReplicantView::MouseUp(BPoint where)
{
	fMoving = false;
	if (fToggleRect.Contains(where)) {
		fExpanded = !fExpanded;
		UpdateSize();
		Invalidate();
	}
}

void
ReplicantView::MessageReceived(BMessage* message)
{
	switch (message->what) {
		case B_NODE_MONITOR:
			NodeMonitorReceived(message);
			break;
		case B_SIMPLE_DATA:
			MoveEntriesHere(message);
			break;
		case B_ABOUT_REQUESTED:
			AboutRequested();
			break;
		default:
			BView::MessageReceived(message);
			break;
	}
}

void
ReplicantView::NodeMonitorReceived(BMessage* message)
{
	message->PrintToStream();

	int32 opcode;
	if (message->FindInt32("opcode", &opcode) != B_OK)
		return;
	const char* name = NULL;
	message->FindString("name", &name);

	bool removed = opcode == B_ENTRY_REMOVED;
	bool created = opcode == B_ENTRY_CREATED;
	if (opcode == B_ENTRY_MOVED) {
		printf("Entry moved\n");
		int64 from;
		int64 to;
		if (message->FindInt64("from directory", &from) == B_OK
			&& from == (int64)fNodeRef.node) {
			printf("  remove.\n");
			removed = true;
		}
		if (message->FindInt64("to directory", &to) == B_OK
			&& to == (int64)fNodeRef.node) {
			printf("  add.\n");
			message->AddInt64("directory", (int64)fNodeRef.node);
			created = true;
		}
	}

	if (removed)
		RemoveRows(message);
	if (created)
		AddRow(message, name);
}

void
ReplicantView::AddRow(BMessage* message, const char* name)
{
	// A report without a name names no entry.
	if (name == NULL)
		return;

	printf("Adding file %s\n", name);

	entry_ref ref;
	ref.device = (dev_t)message->FindInt32("device");
	ref.directory = (ino_t)message->GetInt64("directory", -1);
	ref.set_name(name);

	// The rows were brought in line with the folder when watching began, so
	// a report of a change from just before may name an entry that has its
	// row already: one row per entry.
	node_ref node((dev_t)ref.device, (ino_t)message->GetInt64("node", -1));
	if (FindRow(node, name) == NULL)
		AddRowOfNode(ref, node);
	UpdateSize();
}

// Reports are handled after the fact: by the time the row is built the
// entry may be gone, or its name may stand for another node. Such a row
// is not added, since no later removal of the reported node would match
// it; the report of what became of the entry is on its way or handled.
void
ReplicantView::AddRowOfNode(const entry_ref& ref, node_ref& node)
{
	FileView* row = new FileView(ref);
	if (node.node != (ino_t)-1 && !row->IsThisNode(node)) {
		delete row;
		return;
	}
	AddChild(row, NULL);
}

void
ReplicantView::RemoveRows(BMessage* message)
{
	printf("Removing file.\n");

	node_ref node;
	node.device = (dev_t)message->FindInt32("device");
	node.node = (ino_t)message->GetInt64("node", -1);

	for (int32 i = 0; BView* child = ChildAt(i);) {
		FileView* row = dynamic_cast<FileView*>(child);
		if (row != NULL && row->IsThisNode(node)) {
			RemoveChild(row);
			delete row;
			continue;
		}
		i++;
	}
	UpdateSize();
}

FileView*
ReplicantView::FindRow(const node_ref& node, const char* name)
{
	node_ref wanted(node);
	for (int32 i = 0; BView* child = ChildAt(i); i++) {
		FileView* row = dynamic_cast<FileView*>(child);
		if (row != NULL && row->IsThisNode(wanted) && row->GetName() == name)
			return row;
	}
	return NULL;
}

void
ReplicantView::MoveEntriesHere(BMessage* message)
{
	BDirectory directory;
	if (!OpenShownFolder(&directory))
		return;
	entry_ref ref;
	for (int32 i = 0; message->FindRef("refs", i, &ref) == B_OK; i++) {
		BEntry entry(&ref, false);
		entry.MoveTo(&directory, NULL, false);
	}
}

// The folder whose entries the rows show. The view watches a node: once
// the folder has been renamed, and maybe another one made at its old path,
// the path names another folder or none, and the entries dropped go to the
// one the user sees, found by its node. When that folder is gone, nothing
// is moved. A view that watches nothing has only its path.
bool
ReplicantView::OpenShownFolder(BDirectory* directory)
{
	directory->SetTo(fPath.String());
	if (!fWatching)
		return true;
	node_ref atPath;
	if (directory->InitCheck() == B_OK && directory->GetNodeRef(&atPath) == B_OK
		&& atPath == fWatchedNode)
		return true;
	return directory->SetTo(&fWatchedNode) == B_OK;
}

void
ReplicantView::AboutRequested()
{
	BAlert* alert = new BAlert("Tuck box", "Tuck box", "Ok", NULL, NULL,
		B_WIDTH_AS_USUAL, B_INFO_ALERT);
	alert->SetShortcut(0, B_ESCAPE);
	alert->Go();
}

void
ReplicantView::AttachedToWindow()
{
	BNode node(fPath.String());
	if (node.InitCheck() != B_OK)
		printf("Error settings node to %s\n", fPath.String());

	node_ref nodeRef;
	node.GetNodeRef(&nodeRef);
	if (watch_node(&nodeRef, B_WATCH_DIRECTORY, BMessenger(this, NULL, NULL))
		!= B_OK) {
		printf("Error watching node.\n");
		return;
	}
	fWatchedNode = nodeRef;
	fWatching = true;
	SyncRowsWithFolder();
}

// The rows were read when the view was built; what changed before watching
// began was never reported. Bring the rows in line with the folder now:
// changes from here on arrive as reports, and AddRow never doubles a row.
void
ReplicantView::SyncRowsWithFolder()
{
	std::map<std::string, std::pair<node_ref, entry_ref>> entries;
	BDirectory directory(fPath.String());
	entry_ref ref;
	while (directory.GetNextRef(&ref) == B_OK) {
		BEntry entry(&ref, false);
		node_ref node;
		if (entry.GetNodeRef(&node) == B_OK)
			entries[ref.name] = std::make_pair(node, ref);
	}

	std::set<std::string> shown;
	bool changed = false;
	for (int32 i = 0; BView* child = ChildAt(i);) {
		FileView* row = dynamic_cast<FileView*>(child);
		if (row == NULL) {
			i++;
			continue;
		}
		std::string name = row->GetName();
		auto entry = entries.find(name);
		if (entry == entries.end() || !row->IsThisNode(entry->second.first)
			|| !shown.insert(name).second) {
			RemoveChild(row);
			delete row;
			changed = true;
			continue;
		}
		i++;
	}

	for (const auto& entry : entries) {
		if (shown.count(entry.first) != 0)
			continue;
		AddChild(new FileView(entry.second.second), NULL);
		changed = true;
	}

	if (changed)
		UpdateSize();
}

void
ReplicantView::DetachedFromWindow()
{
	stop_watching(BMessenger(this, NULL, NULL));
	fWatching = false;
}
