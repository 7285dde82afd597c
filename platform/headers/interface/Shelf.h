#ifndef _SHELF_H
#define _SHELF_H

#include <Entry.h>
#include <Handler.h>
#include <Point.h>

#include <memory>
#include <string>
#include <vector>

class BDragger;
class BView;

namespace BPrivate {
class ShelfPrivate;
typedef std::vector<std::shared_ptr<const BMessage>> ShelfContent;
}

// Keeps replicants in a container view: a dropped archive
// (B_ARCHIVED_OBJECT, or any dropped message whose "class" instantiates) is
// re-created and added to the container at the drop point, with a dragger
// of its own when it brings none. A replicant dropped by its own dragger on
// its own shelf moves there instead. The shelf keeps
// every replicant's archive; one given a file restores them from it when it
// is built, writes them with Save and saves when it is deleted.
//
// A shelf with a file never loses a replicant:
// - After every change the file is written again, on a thread of the
//   shelf's own (the window's thread only archives what changed). A write
//   that fails leaves the previous file as it was and every replicant in
//   the shelf; the user is told once, in an alert saying why and where, and
//   the next change and the shelf's end try again.
// - Only one shelf keeps a file at a time: it holds the lock "<file>.lock"
//   while it lives. A shelf given a file that another shelf holds keeps no
//   file at all (it restores nothing and never writes); SetSaveLocation
//   says B_BUSY.
// - A replicant whose class cannot be found stays in the file and shows as a
//   small placeholder naming what is missing; its dragger menu removes it.
// - Temporary files of a write cut short (a kill) are removed when the
//   shelf takes the file.
// - A file that cannot be read (damaged, too big, no regular file) is kept
//   as "<file>.damaged" (the user is told why) before the shelf starts
//   empty and writes a new one; one that cannot be put aside is left alone
//   and the shelf keeps no file.
// - A replicant must look like one: an archive beyond the bounds of
//   ReplicantLimits, or whose class comes from no image that the add-on
//   records hold for its "add_on" signature, is never made, shown or
//   saved.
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
	// B_BUSY when another shelf keeps that file (see above).
	status_t SetSaveLocation(const entry_ref* ref);

	const char* Type() const;

	int32 CountReplicants() const;
	// The archive the replicant was made from (the shelf keeps it, and a
	// save may be reading it: look, do not change), its view and its
	// unique id.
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

protected:
	// Asked before a replicant's view is added (restored or dropped); false
	// refuses it.
	virtual bool CanAcceptReplicantView(BRect frame, BView* view,
		BMessage* archive) const;
	// After a replicant has been taken out of the container, before its
	// view is deleted.
	virtual void ReplicantDeleted(int32 index, const BMessage* archive,
		const BView* replicant);

private:
	friend class BDragger;
	friend class BPrivate::ShelfPrivate;

	void _Init(BView* view, bool allowDrags, const char* shelfType);
	status_t _Restore();
	status_t _AddReplicant(BMessage* archive, BPoint* point);
	bool _MoveOwnReplicant(const BMessage* message, BPoint point);
	status_t _AddReplicantView(BView* view, const BMessage* archive,
		bool placeholder);
	void _Attach();
	BPrivate::ShelfContent _Content(bool refresh);
	void _SaveLater();
	void _SaveDone(status_t status, int64 generation, bool tellUser);
	void _TellUser(status_t status);
	void _RestoreReplicant(BMessage* archive);
	void _KeepUnreadFile(status_t status, const std::string& why);

	struct Data;
	std::unique_ptr<Data> fData;
};

#endif
