#include <Shelf.h>

#include <Alert.h>
#include <AppDefs.h>
#include <Dragger.h>
#include <Message.h>
#include <Path.h>
#include <String.h>
#include <View.h>
#include <Window.h>

#include "app/ArchivablePrivate.h"
#include "app/MessagePrivate.h"
#include "interface/DraggerMenu.h"
#include "interface/ReplicantLimits.h"
#include "interface/ReplicantPlaceholder.h"
#include "interface/ShelfFileLock.h"
#include "interface/ShelfPrivate.h"
#include "interface/ShelfSaver.h"
#include "interface/ViewData.h"
#include "storage/StorageUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <vector>

namespace {

struct Replicant {
	// Never changed once made (a save on the saver's thread may still read
	// it): a fresher archive replaces it.
	std::shared_ptr<BMessage> archive;
	BView* view;
	uint32 uid;
	// The view stands in for a class that cannot be found: the archive is
	// kept as it came.
	bool placeholder;
};

bool
is_child_of(const BView* container, const BView* view)
{
	for (int32 i = 0; BView* child = container->ChildAt(i); i++) {
		if (child == view)
			return true;
	}
	return false;
}

BDragger*
dragger_of(BView* view)
{
	for (int32 i = 0; BView* child = view->ChildAt(i); i++) {
		if (BDragger* dragger = dynamic_cast<BDragger*>(child)) {
			if (dragger->Target() == NULL || dragger->Target() == view)
				return dragger;
		}
	}
	return NULL;
}

// Archives a replicant that stands in the container afresh, so that its
// archive is the replicant as it is now.
void
refresh_archive(Replicant* replicant, const BView* container)
{
	if (replicant->placeholder || container == NULL
		|| !is_child_of(container, replicant->view))
		return;
	std::shared_ptr<BMessage> fresh = std::make_shared<BMessage>(
		B_ARCHIVED_OBJECT);
	if (replicant->view->Archive(fresh.get(), true) != B_OK)
		return;
	const char* addOn = replicant->archive->GetString("add_on", NULL);
	if (addOn != NULL && !fresh->HasString("add_on"))
		fresh->AddString("add_on", addOn);
	replicant->archive = fresh;
}

} // namespace

struct BShelf::Data {
	BView* container = NULL;
	// The file the shelf keeps; empty when it keeps none.
	std::string path;
	status_t fileStatus = B_NO_INIT;
	team_id lockHolder = -1;
	BPrivate::ShelfFileLock lock;
	std::string type;
	bool allowDrags = true;
	bool dirty = false;
	uint32 nextUid = 1;
	bool restoring = false;
	std::vector<Replicant> replicants;
	// What went wrong with the file when it was read, in words; empty when
	// nothing did.
	std::string problem;

	// Of the newest save asked for; results of older ones are stale.
	int64 saveGeneration = 0;
	// The user has been told of the failure that lasts since the last
	// successful save.
	bool userTold = false;
	// Declared last: it ends (writing what is still asked for) before the
	// lock goes.
	std::unique_ptr<BPrivate::ShelfSaver> saver;
};

BShelf::BShelf(BView* view, bool allowDrags, const char* shelfType) :
	BHandler(shelfType != NULL ? shelfType : "shelf"),
	fData(new Data)
{
	_Init(view, allowDrags, shelfType);
}

BShelf::BShelf(const entry_ref* ref, BView* view, bool allowDrags,
	const char* shelfType) :
	BHandler(shelfType != NULL ? shelfType : "shelf"),
	fData(new Data)
{
	_Init(view, allowDrags, shelfType);
	if (SetSaveLocation(ref) != B_OK)
		return;
	fData->restoring = true;
	_Restore();
	fData->restoring = false;
	fData->dirty = false;
}

void
BShelf::_Init(BView* view, bool allowDrags, const char* shelfType)
{
	fData->container = view;
	fData->allowDrags = allowDrags;
	fData->type = shelfType != NULL ? shelfType : "";
	if (view != NULL)
		BPrivate::ViewPrivate::SetDropHandler(view, this);
	_Attach();
}

BShelf::~BShelf()
{
	// The last try: also keeps where the replicants were moved to.
	if (!fData->path.empty())
		Save();
	fData->saver.reset();
	for (Replicant& replicant : fData->replicants) {
		if (fData->container != NULL
			&& is_child_of(fData->container, replicant.view)) {
			if (BDragger* dragger = dragger_of(replicant.view))
				dragger->fShelf = NULL;
		}
	}
	if (fData->container != NULL)
		BPrivate::ViewPrivate::SetDropHandler(fData->container, NULL);
	if (Looper() != NULL)
		Looper()->RemoveHandler(this);
}

void
BShelf::_Attach()
{
	// The shelf handles messages in the container's window; a container
	// not in a window yet takes the shelf along when it gets one.
	BWindow* window = fData->container != NULL ? fData->container->Window()
											   : NULL;
	if (window != NULL && Looper() == NULL)
		window->AddHandler(this);
}

void
BShelf::MessageReceived(BMessage* message)
{
	_Attach();
	if (message->what == BPrivate::kMsgShelfSaved) {
		_SaveDone(message->GetInt32("status", B_ERROR),
			message->GetInt64("generation", -1), true);
		return;
	}
	if (message->what == BPrivate::kMsgDraggerRemove) {
		void* view = NULL;
		if (message->FindPointer("view", &view) == B_OK)
			DeleteReplicant((BView*)view);
		return;
	}
	bool replicant = message->what == B_ARCHIVED_OBJECT
		|| (message->WasDropped() && message->HasString("class"));
	if (!replicant || !fData->allowDrags) {
		BHandler* next = fData->container != NULL
			? fData->container->NextHandler()
			: NULL;
		if (next != NULL)
			next->MessageReceived(message);
		else
			BHandler::MessageReceived(message);
		return;
	}

	BPoint point;
	if (message->WasDropped() && fData->container != NULL) {
		BPoint offset;
		BPoint drop = message->DropPoint(&offset);
		point = fData->container->ConvertFromScreen(drop) - offset;
		point.Set(roundf(point.x), roundf(point.y));
	}
	if (message->WasDropped() && _MoveOwnReplicant(message, point))
		return;
	BMessage archive(*message);
	BPrivate::MessagePrivate(&archive).ClearDelivery();
	archive.what = B_ARCHIVED_OBJECT;
	_AddReplicant(&archive, message->WasDropped() ? &point : NULL);
}

bool
BShelf::_MoveOwnReplicant(const BMessage* message, BPoint point)
{
	// A replicant's own dragger dropped it on its own shelf: the user moves
	// it, the same replicant with the same archive. From anywhere else
	// (another shelf, another program) it is a copy.
	if (message->IsSourceRemote())
		return false;
	BLooper* looper = NULL;
	BDragger* dragger = dynamic_cast<BDragger*>(
		message->ReturnAddress().Target(&looper));
	if (dragger == NULL || looper != Looper() || dragger->fShelf != this)
		return false;
	int32 index = IndexOf(dragger->Target());
	if (index < 0)
		return false;
	Replicant& replicant = fData->replicants[index];
	replicant.view->MoveTo(point);
	refresh_archive(&replicant, fData->container);
	SetDirty(true);
	return true;
}

status_t
BShelf::AddReplicant(BMessage* archive, BPoint point)
{
	return _AddReplicant(archive, &point);
}

status_t
BShelf::_AddReplicant(BMessage* archive, BPoint* point)
{
	if (archive == NULL || fData->container == NULL)
		return B_BAD_VALUE;
	// Within the bounds of a real replicant before anything is made of it,
	// and made only by the program that its archive names.
	if (BPrivate::ReplicantLimits::Check(archive) != B_OK)
		return B_BAD_DATA;
	if (!fData->restoring
		&& CountReplicants() >= BPrivate::ReplicantLimits::kMaxReplicants)
		return B_BAD_DATA;
	status_t status;
	BArchivable* object = BPrivate::instantiate_recorded_object(archive,
		&status);
	BView* view = dynamic_cast<BView*>(object);
	if (view == NULL) {
		delete object;
		if (status == B_NOT_ALLOWED)
			return B_BAD_DATA;
		return status != B_OK ? status : B_BAD_TYPE;
	}
	if (point != NULL)
		view->MoveTo(*point);
	return _AddReplicantView(view, archive, false);
}

status_t
BShelf::_AddReplicantView(BView* view, const BMessage* archive,
	bool placeholder)
{
	if (!placeholder
		&& !CanAcceptReplicantView(view->Frame(), view, (BMessage*)archive)) {
		delete view;
		return B_NOT_ALLOWED;
	}
	// A replicant stays where it was put: the shelf's window growing (a
	// desktop shelf getting the work area, the user resizing) must not
	// stretch or move it, whatever it did in the window it came from.
	view->SetResizingMode(B_FOLLOW_NONE);
	fData->container->AddChild(view);

	BDragger* dragger = dragger_of(view);
	if (dragger == NULL) {
		BRect bounds = view->Bounds();
		dragger = new BDragger(BRect(bounds.right - 7, bounds.bottom - 7,
								   bounds.right, bounds.bottom),
			view, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		view->AddChild(dragger);
	}
	dragger->fShelf = this;

	Replicant replicant;
	replicant.archive = std::make_shared<BMessage>(*archive);
	replicant.view = view;
	replicant.uid = fData->nextUid++;
	replicant.placeholder = placeholder;
	// As it stands now, with the dragger the shelf gave it.
	refresh_archive(&replicant, fData->container);
	fData->replicants.push_back(replicant);
	SetDirty(true);
	return B_OK;
}

status_t
BShelf::DeleteReplicant(BView* replicant)
{
	int32 index = IndexOf(replicant);
	if (index < 0)
		return B_BAD_VALUE;
	return DeleteReplicant(index);
}

status_t
BShelf::DeleteReplicant(int32 index)
{
	if (index < 0 || index >= (int32)fData->replicants.size())
		return B_BAD_INDEX;
	Replicant replicant = fData->replicants[index];
	fData->replicants.erase(fData->replicants.begin() + index);
	bool standing = fData->container != NULL
		&& is_child_of(fData->container, replicant.view);
	if (standing)
		fData->container->RemoveChild(replicant.view);
	ReplicantDeleted(index, replicant.archive.get(), replicant.view);
	if (standing)
		delete replicant.view;
	SetDirty(true);
	return B_OK;
}

bool
BShelf::CanAcceptReplicantView(BRect frame, BView* view,
	BMessage* archive) const
{
	return true;
}

void
BShelf::ReplicantDeleted(int32 index, const BMessage* archive,
	const BView* replicant)
{
}

int32
BShelf::CountReplicants() const
{
	return (int32)fData->replicants.size();
}

BMessage*
BShelf::ReplicantAt(int32 index, BView** view, uint32* uid,
	status_t* error) const
{
	if (index < 0 || index >= (int32)fData->replicants.size()) {
		if (error != NULL)
			*error = B_BAD_INDEX;
		return NULL;
	}
	Replicant& replicant = fData->replicants[index];
	if (view != NULL)
		*view = replicant.view;
	if (uid != NULL)
		*uid = replicant.uid;
	if (error != NULL)
		*error = B_OK;
	return replicant.archive.get();
}

int32
BShelf::IndexOf(const BView* replicantView) const
{
	for (size_t i = 0; i < fData->replicants.size(); i++) {
		if (fData->replicants[i].view == replicantView)
			return (int32)i;
	}
	return -1;
}

BPrivate::ShelfContent
BShelf::_Content(bool refresh)
{
	// A change costs only what changed: the other replicants' archives are
	// shared as they are, and the shelf's end archives every replicant
	// afresh, so that where the user moved them is kept.
	BPrivate::ShelfContent content;
	for (Replicant& replicant : fData->replicants) {
		if (refresh)
			refresh_archive(&replicant, fData->container);
		content.push_back(replicant.archive);
	}
	return content;
}

status_t
BShelf::Save()
{
	if (fData->path.empty())
		return B_NO_INIT;
	BPrivate::ShelfContent content = _Content(true);
	if (!fData->saver)
		fData->saver.reset(new BPrivate::ShelfSaver);
	int64 generation = ++fData->saveGeneration;
	status_t status = fData->saver->SaveNow(fData->path, content);
	// The caller has the status: no alert for this one.
	_SaveDone(status, generation, false);
	return status;
}

void
BShelf::_SaveLater()
{
	BPrivate::ShelfContent content = _Content(false);
	if (!fData->saver)
		fData->saver.reset(new BPrivate::ShelfSaver);
	int64 generation = ++fData->saveGeneration;
	fData->saver->SaveLater(fData->path, std::move(content), generation,
		BMessenger(this));
}

void
BShelf::_SaveDone(status_t status, int64 generation, bool tellUser)
{
	// A newer save is on its way; its result is the one that counts.
	if (generation != fData->saveGeneration)
		return;
	if (status == B_OK) {
		fData->dirty = false;
		fData->userTold = false;
		return;
	}
	// Still dirty: the next change, and the end of the shelf, try again.
	if (fData->userTold || !tellUser)
		return;
	fData->userTold = true;
	_TellUser(status);
}

void
BShelf::_TellUser(status_t status)
{
	std::string text = "The shelf could not be saved to " + fData->path + ": "
		+ BPrivate::ShelfPrivate::Reason(status)
		+ ".\n\nEverything stays in the shelf, and the "
		  "file keeps what it held before. Saving is tried again at the next "
		  "change and when the shelf closes.";
	BAlert* alert = new BAlert("Shelf not saved", text.c_str(), "OK", NULL,
		NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go(NULL);
}

status_t
BShelf::_Restore()
{
	if (fData->path.empty())
		return B_NO_INIT;
	std::string content;
	std::string why;
	status_t status = BPrivate::read_regular_file(fData->path,
		BPrivate::ReplicantLimits::kMaxShelfFileSize, &content, true, &why);
	// A shelf that has never been saved.
	if (status == B_ENTRY_NOT_FOUND)
		return status;
	BMessage shelf;
	if (status == B_OK) {
		// Nothing in it worth keeping.
		if (content.empty())
			return B_BAD_DATA;
		status = shelf.Unflatten(content.data(), (ssize_t)content.size());
		if (status == B_OK && shelf.what != BPrivate::kShelfFormat)
			status = B_BAD_DATA;
		why = "it holds no shelf";
	}
	if (status != B_OK) {
		_KeepUnreadFile(status, why);
		return status;
	}
	content.clear();
	BMessage archive;
	for (int32 i = 0; shelf.FindMessage("replicant", i, &archive) == B_OK; i++)
		_RestoreReplicant(&archive);
	return B_OK;
}

void
BShelf::_RestoreReplicant(BMessage* archive)
{
	// Beyond what any replicant comes near: not made, not kept.
	if (BPrivate::ReplicantLimits::Check(archive) != B_OK)
		return;
	if (fData->container == NULL) {
		// Nowhere to show it, but kept all the same.
		fData->replicants.push_back(
			Replicant{std::make_shared<BMessage>(*archive), NULL,
				fData->nextUid++, true});
		return;
	}
	// Refused (B_BAD_DATA: a class from elsewhere than its program) is
	// not kept either.
	status_t status = _AddReplicant(archive, NULL);
	if (status == B_OK || status == B_BAD_DATA)
		return;
	// Its class cannot be found: kept, so that saving again does not lose
	// it, and shown, so that the user can see and remove it.
	_AddReplicantView(new BPrivate::ReplicantPlaceholder(archive), archive,
		true);
}

void
BShelf::_KeepUnreadFile(status_t status, const std::string& why)
{
	// The next save would write over it: whatever it holds is kept beside
	// it, for the user or a tool to rescue.
	std::string kept;
	status_t aside = BPrivate::keep_file_aside(fData->path, ".damaged", &kept);
	std::string text = "The shelf file " + fData->path + " could not be read ("
		+ why + ").";
	if (aside == B_OK) {
		text += " It is kept as " + kept + ", and the shelf starts empty.";
	} else {
		// Never written over: the shelf keeps no file at all.
		text += " It could not be put aside either ("
			+ BPrivate::system_reason(aside)
			+ "), so the shelf leaves it alone and keeps nothing in it.";
		fData->fileStatus = status;
		fData->path.clear();
		fData->lock.Release();
	}
	fData->problem = text;
	BAlert* alert = new BAlert("Shelf file damaged", text.c_str(), "OK", NULL,
		NULL, B_WIDTH_AS_USUAL, B_WARNING_ALERT);
	alert->Go(NULL);
}

void
BShelf::SetDirty(bool state)
{
	fData->dirty = state;
	// A shelf with a file keeps it up to date, so that nothing the user
	// put there is lost if the program ends abruptly.
	if (state && !fData->restoring && !fData->path.empty())
		_SaveLater();
}

bool
BShelf::IsDirty() const
{
	return fData->dirty;
}

status_t
BShelf::SetSaveLocation(const entry_ref* ref)
{
	fData->path.clear();
	fData->lockHolder = -1;
	fData->lock.Release();
	if (ref == NULL) {
		fData->fileStatus = B_NO_INIT;
		return B_OK;
	}
	BPath path(ref);
	fData->fileStatus = path.InitCheck();
	if (fData->fileStatus != B_OK)
		return fData->fileStatus;
	fData->fileStatus = fData->lock.Acquire(path.Path(), &fData->lockHolder);
	if (fData->fileStatus != B_OK)
		return fData->fileStatus;
	// Nobody else writes this file now: what a write cut short left behind
	// is nobody's.
	BPrivate::remove_replacement_leftovers(path.Path());
	fData->path = path.Path();
	return B_OK;
}

const char*
BShelf::Type() const
{
	return fData->type.c_str();
}

BView*
BShelf::ContainerView() const
{
	return fData->container;
}

namespace BPrivate {

std::string
ShelfPrivate::Problem(const BShelf* shelf)
{
	return shelf->fData->problem;
}

status_t
ShelfPrivate::FileStatus(const BShelf* shelf, team_id* holder)
{
	if (holder != NULL)
		*holder = shelf->fData->lockHolder;
	return shelf->fData->fileStatus;
}

std::string
ShelfPrivate::Reason(status_t status)
{
	switch (status) {
		case B_DEVICE_FULL:
			return "the disk is full";
		case B_READ_ONLY_DEVICE:
			return "the disk is read-only";
		case B_PERMISSION_DENIED:
			return "permission denied";
		case B_ENTRY_NOT_FOUND:
			return "its folder is gone";
		case B_NO_MEMORY:
			return "out of memory";
		case B_IO_ERROR:
			return "an input/output error";
		default:
			break;
	}
	if (status >= B_POSIX_ERROR_BASE && status < B_POSIX_ERROR_BASE + 0x1000)
		return strerror(B_TO_POSIX_ERROR(status));
	return "error " + std::to_string(status);
}

} // namespace BPrivate
