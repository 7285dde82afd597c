#ifndef FILE_VIEW_H
#define FILE_VIEW_H

#include <Entry.h>
#include <Node.h>
#include <OS.h>
#include <View.h>

#include <string>

// One row of a folder view: the entry's mini icon and its name. A click
// opens the entry; a drag moves it to where it is dropped.
class FileView : public BView {
public:
	FileView(const entry_ref& ref);
	FileView(BMessage* archive);
	virtual ~FileView();

	static BArchivable* Instantiate(BMessage* archive);
	virtual status_t Archive(BMessage* data, bool deep = true) const;

	virtual void MessageReceived(BMessage* message);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage);

	void Init();
	// The entry's current leaf name, read from the file system each time;
	// empty when the entry cannot be found.
	std::string GetName() const;
	bool IsThisNode(node_ref& ref);

private:
	bool AnswersOwnDrag(const BMessage* request) const;
	void MoveRequested(BMessage* request);

	entry_ref fRef;
	node_ref fNodeRef;
	bool fMouseDown;
	bool fDragStarted;
	BRect fDragRect;
	// When the press that started the drag ended.
	bigtime_t fDragReleased;
};

#endif
