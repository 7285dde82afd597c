/*
 * Takes part in drags over our windows and turns them into input events for the listener. The
 * compositor introduces an offer and its types, then Entered accepts one type, Moved and Left post
 * the hovering, and Dropped either delivers our own drag's message directly or opens a pipe that
 * ReadReady empties as data comes. The state of the hovering and of the drop being read are kept
 * apart, since a new drag may enter while the last drop is still read. fOffers holds the offers
 * still to be destroyed, and Forget destroys them, except the one in fDropped.
 */
#include "display/wayland/WaylandDropTarget.h"

#include "display/wayland/WaylandPoint.h"
#include "display/PlatformDrop.h"
#include "display/UriList.h"

#include <Entry.h>
#include <InterfaceDefs.h>
#include <Message.h>

#include <wayland-client.h>

#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>
#include <unistd.h>

#include <vector>

namespace BPrivate {

namespace {

const char* const kUriListType = "text/uri-list";
// A list of files longer than this is no list of files.
const size_t kMaxListSize = 4 * 1024 * 1024;


std::string
host_name()
{
	// One byte longer than what gethostname may fill, and zeroed, so a name cut short still ends
	// in a NUL.
	char name[HOST_NAME_MAX + 1] = {};
	if (gethostname(name, sizeof(name) - 1) != 0)
		return std::string();
	return name;
}

} // namespace


WaylandDropTarget::WaylandDropTarget(wl_data_device_manager* manager,
	wl_seat* seat, Listener* listener) :
	fListener(listener),
	fDevice(NULL),
	fHostName(host_name()),
	fEntered(NULL),
	fHovering(NULL),
	fWindow(-1),
	fDropped(NULL),
	fDroppedPlatform(false),
	fRecipient(0),
	fDropWindow(-1)
{
	// Without a data device no event ever arrives, and the target just stays idle.
	if (manager == NULL || seat == NULL)
		return;
	fDevice = wl_data_device_manager_get_data_device(manager, seat);
	static const wl_data_device_listener deviceListener = {
		&WaylandDropTarget::OfferIntroduced,
		&WaylandDropTarget::Entered,
		&WaylandDropTarget::Left,
		&WaylandDropTarget::Moved,
		&WaylandDropTarget::Dropped,
		&WaylandDropTarget::SelectionChanged,
	};
	wl_data_device_add_listener(fDevice, &deviceListener, this);
}


WaylandDropTarget::~WaylandDropTarget()
{
	// Destroyed directly rather than through Forget, which would erase from the map during the
	// loop and spare the offer in fDropped.
	for (const auto& offer : fOffers)
		wl_data_offer_destroy(offer.first);
	if (fDevice == NULL)
		return;
	// The release request tells the compositor, but older devices do not know it; for them only
	// our proxy goes.
	if (wl_data_device_get_version(fDevice)
		>= WL_DATA_DEVICE_RELEASE_SINCE_VERSION)
		wl_data_device_release(fDevice);
	else
		wl_data_device_destroy(fDevice);
}


void
WaylandDropTarget::WindowGone(int32 id)
{
	// -1 stands for no window. A drop being read for this one is still read to its end, and
	// PostDrop then discards it.
	if (fWindow == id)
		fWindow = -1;
	if (fDropWindow == id)
		fDropWindow = -1;
}


void
WaylandDropTarget::Forget(wl_data_offer* offer)
{
	// The offer being read has to outlive the leave or the next enter, which both forget fEntered.
	// EndRead clears fDropped before it calls here.
	if (offer == NULL || offer == fDropped)
		return;
	// The erase doubles as a test, so an offer forgotten twice is destroyed once.
	if (fOffers.erase(offer) > 0)
		wl_data_offer_destroy(offer);
	if (fHovering == offer)
		fHovering = NULL;
	if (fEntered == offer)
		fEntered = NULL;
}


void
WaylandDropTarget::PostHover(DisplayInputEvent::Kind kind)
{
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = fWindow;
	input.where = fWhere;
	// Drag events carry no button state, so the primary button is reported as held.
	input.buttons = B_PRIMARY_MOUSE_BUTTON;
	if (kind == DisplayInputEvent::EXTERNAL_DRAG_MOVED) {
		// Our own drag shows itself; another's shows what it is only once
		// dropped.
		const DisplayDrag* own = fListener->OwnDrag();
		auto found = fOffers.find(fHovering);
		bool platform = found != fOffers.end() && found->second.platform;
		// A copy, so that the event does not depend on how long the drag lasts.
		if (own != NULL && platform)
			input.message = std::make_shared<BMessage>(*own->message);
		else
			input.message = std::make_shared<BMessage>(B_SIMPLE_DATA);
	}
	fListener->SeatInput(input);
}


void
WaylandDropTarget::PostDrop(std::shared_ptr<BMessage> message,
	const BMessenger& replyTo, BPoint offset)
{
	// The window went away between the drop and the end of its data.
	if (fDropWindow < 0)
		return;
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::EXTERNAL_DROP;
	input.windowId = fDropWindow;
	input.where = fDropWhere;
	input.message = message;
	input.replyTo = replyTo;
	input.offset = offset;
	fListener->SeatInput(input);
}


// Finishing a drop without an action is an error of ours; a drop left
// unfinished is cancelled at its source as its offer goes.
void
WaylandDropTarget::Finish(wl_data_offer* offer)
{
	// action holds what ActionChosen last recorded; 0 means none was agreed on.
	auto found = fOffers.find(offer);
	if (wl_data_offer_get_version(offer) >= WL_DATA_OFFER_FINISH_SINCE_VERSION
		&& found != fOffers.end() && found->second.action != 0)
		wl_data_offer_finish(offer);
}


// #pragma mark - the data device


void
WaylandDropTarget::OfferIntroduced(void* data, wl_data_device* device,
	wl_data_offer* offer)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	self->fOffers[offer] = Offer();
	static const wl_data_offer_listener offerListener = {
		&WaylandDropTarget::OfferedType,
		&WaylandDropTarget::SourceActions,
		&WaylandDropTarget::ActionChosen,
	};
	// Listened to at once, because the types follow right after the introduction. By the time of
	// the enter the flags in fOffers are complete.
	wl_data_offer_add_listener(offer, &offerListener, self);
}


void
WaylandDropTarget::Entered(void* data, wl_data_device* device, uint32 serial,
	wl_surface* surface, wl_fixed_t x, wl_fixed_t y, wl_data_offer* offer)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	// A NULL offer is not in the map, so both flags come out false.
	auto found = self->fOffers.find(offer);
	bool files = found != self->fOffers.end() && found->second.uriList;
	bool platform = found != self->fOffers.end() && found->second.platform;
	// Each enter brings its own offer, which goes at the leave.
	self->Forget(self->fEntered);
	self->fEntered = offer;
	if (offer != NULL && platform) {
		// A drag of ours: the message, not the file a row's drag offers.
		self->fHovering = offer;
		self->fWindow = self->fListener->WindowIdFor(surface);
		self->fWhere = wayland_point(x, y);
		wl_data_offer_accept(offer, serial, kPlatformMessageType);
		if (wl_data_offer_get_version(offer)
			>= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
			// A row's drag offers move alone, so accepting only copy would leave no common action
			// and Finish would do nothing. With both accepted, that drag gets move, and one that
			// offers both gets the preferred copy.
			uint32 both = WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
				| WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE;
			wl_data_offer_set_actions(offer, both,
				WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
		}
		self->PostHover(DisplayInputEvent::EXTERNAL_DRAG_MOVED);
		return;
	}
	if (offer == NULL || !files) {
		// Nothing we take: the source shows it cannot drop here.
		if (offer != NULL)
			wl_data_offer_accept(offer, serial, NULL);
		// fHovering stays NULL, so the motion, leave or drop that follows is ignored.
		return;
	}
	self->fHovering = offer;
	self->fWindow = self->fListener->WindowIdFor(surface);
	self->fWhere = wayland_point(x, y);
	wl_data_offer_accept(offer, serial, kUriListType);
	if (wl_data_offer_get_version(offer)
		>= WL_DATA_OFFER_SET_ACTIONS_SINCE_VERSION) {
		// A file dropped here is opened where it is, never moved.
		wl_data_offer_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY,
			WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
	}
	self->PostHover(DisplayInputEvent::EXTERNAL_DRAG_MOVED);
}


void
WaylandDropTarget::Moved(void* data, wl_data_device* device, uint32 time,
	wl_fixed_t x, wl_fixed_t y)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	if (self->fHovering == NULL)
		return;
	self->fWhere = wayland_point(x, y);
	self->PostHover(DisplayInputEvent::EXTERNAL_DRAG_MOVED);
}


void
WaylandDropTarget::Left(void* data, wl_data_device* device)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	// Dropped has already cleared fHovering, so a leave after a drop posts no exit.
	if (self->fHovering != NULL)
		self->PostHover(DisplayInputEvent::EXTERNAL_DRAG_EXITED);
	self->Forget(self->fEntered);
	// Set here as well, since Forget returns early for an offer still being read; EndRead destroys
	// that one later.
	self->fEntered = NULL;
	self->fHovering = NULL;
	self->fWindow = -1;
}


void
WaylandDropTarget::Dropped(void* data, wl_data_device* device)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	wl_data_offer* offer = self->fHovering;
	if (offer == NULL)
		return;
	// One drop at a time: one still being read is given up.
	if (self->fDropped != NULL)
		self->EndRead();
	// Saved apart from the hovering, which a leave or a new enter overwrites while the data is
	// still on its way.
	self->fDropWindow = self->fWindow;
	self->fDropWhere = self->fWhere;
	self->fHovering = NULL;
	auto found = self->fOffers.find(offer);
	bool platform = found != self->fOffers.end() && found->second.platform;
	// Only one drag is under way on a seat: an offer of our type while
	// ours is, is ours.
	const DisplayDrag* own = self->fListener->OwnDrag();
	if (platform && own != NULL) {
		self->DropOwnDrag(*own, offer);
		return;
	}
	// Another process of ours seals its message for the recipient we name
	// in the type asked for: drawn at random, known to nobody else.
	std::string type = kUriListType;
	if (platform) {
		// Without all 8 random bytes the drop is not asked for. The offer stays in fEntered and
		// goes at the next leave or enter.
		if (getrandom(&self->fRecipient, sizeof(self->fRecipient), 0)
			!= (ssize_t)sizeof(self->fRecipient))
			return;
		char suffix[32];
		// Padded with zeros because the sending side takes exactly 16 digits: 0x2a becomes
		// ";for=000000000000002a", 21 characters.
		snprintf(suffix, sizeof(suffix), ";for=%016" PRIx64,
			(uint64_t)self->fRecipient);
		type = std::string(kPlatformMessageType) + suffix;
	}
	int ends[2];
	// Non-blocking so that ReadReady can return when the pipe is empty. Close-on-exec because a
	// child holding the write end would keep the end of file from coming.
	if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
		return;
	wl_data_offer_receive(offer, type.c_str(), ends[1]);
	// libwayland sends its own duplicate. Ours has to go, or the read would never see the end of
	// the data.
	close(ends[1]);
	self->fData = FileDescriptor(ends[0]);
	self->fText.clear();
	// From here on Forget leaves this offer alone until EndRead.
	self->fDropped = offer;
	self->fDroppedPlatform = platform;
}


void
WaylandDropTarget::DropOwnDrag(const DisplayDrag& drag, wl_data_offer* offer)
{
	std::shared_ptr<BMessage> message = std::make_shared<BMessage>(
		*drag.message);
	// Finish looks up the action in fOffers and needs a live offer, so Forget comes last.
	PostDrop(message, drag.replyTo, drag.offset);
	Finish(offer);
	Forget(offer);
}


void
WaylandDropTarget::SelectionChanged(void* data, wl_data_device* device,
	wl_data_offer* offer)
{
	// The clipboard is not ours to read.
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	// Selection offers enter fOffers like all others and would pile up there. NULL, for an empty
	// selection, is ignored by Forget.
	self->Forget(offer);
}


void
WaylandDropTarget::OfferedType(void* data, wl_data_offer* offer,
	const char* type)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	auto found = self->fOffers.find(offer);
	if (found != self->fOffers.end() && strcmp(type, kUriListType) == 0)
		found->second.uriList = true;
	if (found != self->fOffers.end() && strcmp(type, kPlatformMessageType) == 0)
		found->second.platform = true;
}


void
WaylandDropTarget::SourceActions(void* data, wl_data_offer* offer,
	uint32 actions)
{
}


void
WaylandDropTarget::ActionChosen(void* data, wl_data_offer* offer, uint32 action)
{
	WaylandDropTarget* self = (WaylandDropTarget*)data;
	auto found = self->fOffers.find(offer);
	if (found != self->fOffers.end())
		found->second.action = action;
}


// #pragma mark - the drop's data


void
WaylandDropTarget::ReadReady()
{
	// No drop is being read.
	if (!fData.IsValid())
		return;
	char buffer[16384];
	while (true) {
		ssize_t got = read(fData.Get(), buffer, sizeof(buffer));
		if (got > 0) {
			fText.append(buffer, got);
			// Checked after each piece, so the text exceeds the limit by at most one buffer. The
			// offer then goes without a finish, which cancels the drop at its source.
			if (fText.size() > kMaxListSize) {
				EndRead();
				return;
			}
			continue;
		}
		if (got < 0 && errno == EINTR)
			continue;
		// Nothing more for now: the text so far is kept, and the next call goes on from there.
		if (got < 0 && errno == EAGAIN)
			return;
		break;
	}
	// Before EndRead, which clears the text, the platform flag and the offer this needs.
	DataRead();
	EndRead();
}


void
WaylandDropTarget::DataRead()
{
	if (fDroppedPlatform) {
		// It counts only with its proof: any client can offer our type.
		std::shared_ptr<BMessage> message;
		BMessenger replyTo;
		BPoint offset;
		const char* reason = NULL;
		// A message that does not open with the recipient drawn for this drop is not posted, and
		// its offer goes unfinished.
		if (open_platform_drop(fText.data(), fText.size(), fRecipient, &message,
				&replyTo, &offset, &reason)
			!= B_OK)
			return;
		PostDrop(message, replyTo, offset);
		Finish(fDropped);
		return;
	}
	std::vector<BString> paths;
	parse_uri_list(fText.data(), fText.size(), fHostName.c_str(), &paths);
	std::shared_ptr<BMessage> message = make_refs_drop(paths);
	// A list without a usable path posts nothing, but the source still hears that its data was
	// taken.
	if (!message->IsEmpty())
		PostDrop(message, BMessenger(), BPoint());
	Finish(fDropped);
}


void
WaylandDropTarget::EndRead()
{
	fData = FileDescriptor();
	fText.clear();
	// Taken out of fDropped first; otherwise Forget would spare the offer and it would never be
	// destroyed.
	wl_data_offer* offer = fDropped;
	fDropped = NULL;
	fDroppedPlatform = false;
	Forget(offer);
}

} // namespace BPrivate
