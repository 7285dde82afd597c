#include <Shelf.h>

#include <AppDefs.h>
#include <Dragger.h>
#include <Message.h>
#include <Path.h>
#include <View.h>
#include <Window.h>

#include "app/MessagePrivate.h"
#include "interface/DraggerMenu.h"
#include "interface/ViewData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const uint32 kShelfFormat = 'SHLF';

struct Replicant {
	BMessage archive;
	BView* view;
	uint32 uid;
};

bool is_child_of(const BView* container, const BView* view)
{
	for (int32 i = 0; BView* child = container->ChildAt(i); i++) {
		if (child == view)
			return true;
	}
	return false;
}

BDragger* dragger_of(BView* view)
{
	for (int32 i = 0; BView* child = view->ChildAt(i); i++) {
		if (BDragger* dragger = dynamic_cast<BDragger*>(child)) {
			if (dragger->Target() == NULL || dragger->Target() == view)
				return dragger;
		}
	}
	return NULL;
}

status_t write_file_atomically(const std::string& path, const char* data,
	ssize_t size)
{
	std::string temporary = path + ".XXXXXX";
	std::vector<char> name(temporary.begin(), temporary.end());
	name.push_back('\0');
	int fd = mkstemp(name.data());
	if (fd < 0)
		return B_FROM_POSIX_ERROR(errno);
	ssize_t written = 0;
	while (written < size) {
		ssize_t result = write(fd, data + written, size - written);
		if (result < 0 && errno == EINTR)
			continue;
		if (result <= 0) {
			status_t status = B_FROM_POSIX_ERROR(errno);
			close(fd);
			unlink(name.data());
			return status;
		}
		written += result;
	}
	if (fsync(fd) != 0 || close(fd) != 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		unlink(name.data());
		return status;
	}
	if (rename(name.data(), path.c_str()) != 0) {
		status_t status = B_FROM_POSIX_ERROR(errno);
		unlink(name.data());
		return status;
	}
	return B_OK;
}

} // namespace

struct BShelf::Data {
	BView* container = NULL;
	std::string path;
	std::string type;
	bool allowDrags = true;
	bool dirty = false;
	uint32 nextUid = 1;
	bool restoring = false;
	std::vector<Replicant> replicants;
};

BShelf::BShelf(BView* view, bool allowDrags, const char* shelfType)
	:
	BHandler(shelfType != NULL ? shelfType : "shelf"),
	fData(new Data)
{
	_Init(view, allowDrags, shelfType);
}

BShelf::BShelf(const entry_ref* ref, BView* view, bool allowDrags,
	const char* shelfType)
	:
	BHandler(shelfType != NULL ? shelfType : "shelf"),
	fData(new Data)
{
	_Init(view, allowDrags, shelfType);
	SetSaveLocation(ref);
	fData->restoring = true;
	_Restore();
	fData->restoring = false;
	fData->dirty = false;
}

void BShelf::_Init(BView* view, bool allowDrags, const char* shelfType)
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
	if (!fData->path.empty())
		Save();
	for (Replicant& replicant : fData->replicants) {
		if (fData->container != NULL && is_child_of(fData->container, replicant.view)) {
			if (BDragger* dragger = dragger_of(replicant.view))
				dragger->fShelf = NULL;
		}
	}
	if (fData->container != NULL)
		BPrivate::ViewPrivate::SetDropHandler(fData->container, NULL);
	if (Looper() != NULL)
		Looper()->RemoveHandler(this);
}

void BShelf::_Attach()
{
	// The shelf handles messages in the container's window; a container
	// not in a window yet takes the shelf along when it gets one.
	BWindow* window = fData->container != NULL ? fData->container->Window() : NULL;
	if (window != NULL && Looper() == NULL)
		window->AddHandler(this);
}

void BShelf::MessageReceived(BMessage* message)
{
	_Attach();
	bool replicant = message->what == B_ARCHIVED_OBJECT
		|| (message->WasDropped() && message->HasString("class"));
	if (message->what == BPrivate::kMsgDraggerRemove) {
		void* view = NULL;
		if (message->FindPointer("view", &view) == B_OK)
			DeleteReplicant((BView*)view);
		return;
	}
	if (!replicant || !fData->allowDrags) {
		BHandler* next = fData->container != NULL
			? fData->container->NextHandler() : NULL;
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
	BMessage archive(*message);
	BPrivate::MessagePrivate(&archive).ClearDelivery();
	archive.what = B_ARCHIVED_OBJECT;
	_AddReplicant(&archive, message->WasDropped() ? &point : NULL);
}

status_t BShelf::AddReplicant(BMessage* archive, BPoint point)
{
	return _AddReplicant(archive, &point);
}

status_t BShelf::_AddReplicant(BMessage* archive, BPoint* point)
{
	if (archive == NULL || fData->container == NULL)
		return B_BAD_VALUE;
	BArchivable* object = instantiate_object(archive);
	BView* view = dynamic_cast<BView*>(object);
	if (view == NULL) {
		delete object;
		return B_ERROR;
	}
	if (point != NULL)
		view->MoveTo(*point);
	fData->container->AddChild(view);

	BDragger* dragger = dragger_of(view);
	if (dragger == NULL) {
		BRect bounds = view->Bounds();
		dragger = new BDragger(BRect(bounds.right - 7, bounds.bottom - 7,
			bounds.right, bounds.bottom), view, B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM);
		view->AddChild(dragger);
	}
	dragger->fShelf = this;

	Replicant replicant;
	replicant.archive = *archive;
	replicant.view = view;
	replicant.uid = fData->nextUid++;
	fData->replicants.push_back(replicant);
	SetDirty(true);
	return B_OK;
}

status_t BShelf::DeleteReplicant(BView* replicant)
{
	int32 index = IndexOf(replicant);
	if (index < 0)
		return B_BAD_VALUE;
	return DeleteReplicant(index);
}

status_t BShelf::DeleteReplicant(int32 index)
{
	if (index < 0 || index >= (int32)fData->replicants.size())
		return B_BAD_INDEX;
	BView* view = fData->replicants[index].view;
	fData->replicants.erase(fData->replicants.begin() + index);
	if (fData->container != NULL && is_child_of(fData->container, view)) {
		fData->container->RemoveChild(view);
		delete view;
	}
	SetDirty(true);
	return B_OK;
}

int32 BShelf::CountReplicants() const
{
	return (int32)fData->replicants.size();
}

BMessage* BShelf::ReplicantAt(int32 index, BView** view, uint32* uid,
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
	return &replicant.archive;
}

int32 BShelf::IndexOf(const BView* replicantView) const
{
	for (size_t i = 0; i < fData->replicants.size(); i++) {
		if (fData->replicants[i].view == replicantView)
			return (int32)i;
	}
	return -1;
}

status_t BShelf::Save()
{
	if (fData->path.empty())
		return B_NO_INIT;
	BMessage shelf(kShelfFormat);
	for (Replicant& replicant : fData->replicants) {
		// A replicant that still stands is archived afresh, so that what the
		// user changed (where it stands, its state) is kept.
		if (fData->container != NULL && is_child_of(fData->container, replicant.view)) {
			BMessage fresh(B_ARCHIVED_OBJECT);
			if (replicant.view->Archive(&fresh, true) == B_OK) {
				const char* addOn = replicant.archive.GetString("add_on", NULL);
				if (addOn != NULL && !fresh.HasString("add_on"))
					fresh.AddString("add_on", addOn);
				replicant.archive = fresh;
			}
		}
		shelf.AddMessage("replicant", &replicant.archive);
	}
	ssize_t size = shelf.FlattenedSize();
	if (size < 0)
		return (status_t)size;
	std::vector<char> buffer(size);
	status_t status = shelf.Flatten(buffer.data(), size);
	if (status != B_OK)
		return status;
	status = write_file_atomically(fData->path, buffer.data(), size);
	if (status == B_OK)
		fData->dirty = false;
	return status;
}

status_t BShelf::_Restore()
{
	if (fData->path.empty())
		return B_NO_INIT;
	FILE* file = fopen(fData->path.c_str(), "rb");
	if (file == NULL)
		return B_ENTRY_NOT_FOUND;
	std::vector<char> buffer;
	char chunk[65536];
	size_t count;
	while ((count = fread(chunk, 1, sizeof(chunk), file)) > 0)
		buffer.insert(buffer.end(), chunk, chunk + count);
	fclose(file);

	BMessage shelf;
	status_t status = shelf.Unflatten(buffer.data(), (ssize_t)buffer.size());
	if (status != B_OK)
		return status;
	if (shelf.what != kShelfFormat)
		return B_BAD_DATA;
	BMessage archive;
	for (int32 i = 0; shelf.FindMessage("replicant", i, &archive) == B_OK; i++) {
		// A replicant whose class cannot be found is kept, so that saving
		// again does not lose it.
		if (_AddReplicant(&archive, NULL) != B_OK) {
			Replicant kept;
			kept.archive = archive;
			kept.view = NULL;
			kept.uid = fData->nextUid++;
			fData->replicants.push_back(kept);
		}
	}
	return B_OK;
}

void BShelf::SetDirty(bool state)
{
	fData->dirty = state;
	// A shelf with a file keeps it up to date, so that nothing the user
	// put there is lost if the program ends abruptly.
	if (state && !fData->restoring && !fData->path.empty())
		Save();
}
bool BShelf::IsDirty() const { return fData->dirty; }

status_t BShelf::SetSaveLocation(const entry_ref* ref)
{
	if (ref == NULL) {
		fData->path.clear();
		return B_OK;
	}
	BPath path(ref);
	if (path.InitCheck() != B_OK)
		return path.InitCheck();
	fData->path = path.Path();
	return B_OK;
}

void BShelf::SetAllowsDragging(bool state) { fData->allowDrags = state; }
bool BShelf::AllowsDragging() const { return fData->allowDrags; }
const char* BShelf::Type() const { return fData->type.c_str(); }
BView* BShelf::ContainerView() const { return fData->container; }
