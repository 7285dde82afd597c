#ifndef _SHELF_H
#define _SHELF_H

#include <Entry.h>
#include <Handler.h>
#include <Point.h>

#include <memory>

class BDragger;
class BView;

// Keeps replicants in a container view: a dropped archive
// (B_ARCHIVED_OBJECT, or any dropped message whose "class" instantiates) is
// re-created with instantiate_object and added to the container at the drop
// point, with a dragger of its own when it brings none. The shelf keeps
// every replicant's archive; one given a file restores them from it when it
// is built, writes them with Save and saves when it is deleted.
//
// The shelf is a handler of the container view's window and must be
// deleted before the container view.
class BShelf : public BHandler {
public:
	BShelf(BView* view, bool allowDrags = true, const char* shelfType = NULL);
	BShelf(const entry_ref* ref, BView* view, bool allowDrags = true,
		const char* shelfType = NULL);
	virtual ~BShelf();

	virtual void MessageReceived(BMessage* message);

	// Writes every replicant's archive to the shelf's file, atomically:
	// one flattened message, what 'SHLF', one "replicant" message each.
	status_t Save();
	virtual void SetDirty(bool state);
	bool IsDirty() const;
	status_t SetSaveLocation(const entry_ref* ref);

	void SetAllowsDragging(bool state);
	bool AllowsDragging() const;
	const char* Type() const;

	int32 CountReplicants() const;
	// The archive the replicant was made from (the shelf keeps it), its
	// view and its unique id.
	BMessage* ReplicantAt(int32 index, BView** view = NULL, uint32* uid = NULL,
		status_t* error = NULL) const;
	int32 IndexOf(const BView* replicantView) const;
	// Makes a replicant of archive with its left-top at point (container
	// coordinates). Called with the container's window locked, if it has
	// one. The shelf keeps a copy of archive.
	status_t AddReplicant(BMessage* archive, BPoint point);
	// Takes the replicant out of the container and deletes it.
	status_t DeleteReplicant(BView* replicant);
	status_t DeleteReplicant(int32 index);

	BView* ContainerView() const;

private:
	friend class BDragger;

	void _Init(BView* view, bool allowDrags, const char* shelfType);
	status_t _Restore();
	status_t _AddReplicant(BMessage* archive, BPoint* point);
	void _Attach();

	struct Data;
	std::unique_ptr<Data> fData;
};

#endif
