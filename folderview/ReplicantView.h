#ifndef REPLICANT_VIEW_H
#define REPLICANT_VIEW_H

#include <GraphicsDefs.h>
#include <Entry.h>
#include <Node.h>
#include <String.h>
#include <View.h>

class BDirectory;
class FileView;

// The folder view: a title strip with the folder's name and a toggle box,
// then, while expanded, one row per entry of the folder, ordered by name.
// It follows the folder live and can be torn off into a shelf.
class ReplicantView : public BView {
public:
	ReplicantView(BRect frame, const char* path);
	ReplicantView(BMessage* archive);
	virtual ~ReplicantView();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	virtual void MessageReceived(BMessage* message);
	virtual void AttachedToWindow();
	virtual void DetachedFromWindow();
	virtual void Draw(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);

	void Init();
	void UpdateSize();
	void AboutRequested();

private:
	void NodeMonitorReceived(BMessage* message);
	void AddRow(BMessage* message, const char* name);
	void AddRowOfNode(const entry_ref& ref, node_ref& node);
	void RemoveRows(BMessage* message);
	void MoveEntriesHere(BMessage* message);
	FileView* FindRow(const node_ref& node, const char* name);
	void SyncRowsWithFolder();
	bool OpenShownFolder(BDirectory* directory);

	BString fPath;
	BString fName;
	bool fExpanded;
	BRect fToggleRect;
	node_ref fNodeRef;
	bool fMoving;
	BPoint fClickPoint;
	rgb_color fFrameColor;
	// The folder watched while the view is attached, by its node.
	node_ref fWatchedNode;
	bool fWatching;
};

#endif
