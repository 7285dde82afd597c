#include "display/wayland/WaylandDragSource.h"

#include "display/PlatformDrop.h"
#include "display/UriList.h"

#include "support/HexDigits.h"

#include <wayland-client.h>

#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>

namespace BPrivate {

namespace {

const char* const kUriListType = "text/uri-list";
// The outline's colour (dark grey), as X draws a drag's rectangle.
const uint32 kOutline = 0xff505050;
// An icon larger than this is shown cut to it.
const int32 kMostIconSide = 1024;


// A premultiplied pixel of the compositor's ARGB8888 from the kits' 0xAARRGGBB.
uint32
premultiplied(uint32 pixel)
{
	uint32 alpha = pixel >> 24;
	uint32 red = ((pixel >> 16) & 0xff) * alpha / 255;
	uint32 green = ((pixel >> 8) & 0xff) * alpha / 255;
	uint32 blue = (pixel & 0xff) * alpha / 255;
	return alpha << 24 | red << 16 | green << 8 | blue;
}


// The recipient a receiving platform process names in the type it asks
// for ("<type>;for=<16 hex digits>"); false for any other type.
bool
platform_recipient(const char* type, uint64* recipient)
{
	size_t length = strlen(kPlatformMessageType);
	if (strncmp(type, kPlatformMessageType, length) != 0
		|| strncmp(type + length, ";for=", 5) != 0)
		return false;
	const char* digits = type + length + 5;
	if (strlen(digits) != 16)
		return false;
	uint64 value = 0;
	for (const char* digit = digits; *digit != '\0'; digit++) {
		int nibble = hex_digit_value(*digit);
		if (nibble < 0)
			return false;
		value = value << 4 | (uint64)nibble;
	}
	*recipient = value;
	return true;
}

} // namespace


WaylandDragSource::WaylandDragSource(wl_data_device_manager* manager,
	wl_compositor* compositor, wl_shm* shm, int32 scale, Listener* listener) :
	fManager(manager),
	fCompositor(compositor),
	fShm(shm),
	fScale(std::max<int32>(scale, 1)),
	fListener(listener),
	fSource(NULL),
	fDropped(false),
	fReleased(true),
	fIcon(NULL)
{
}


WaylandDragSource::~WaylandDragSource()
{
	End();
}


bool
WaylandDragSource::Begin(const DisplayDrag& drag, wl_data_device* device,
	wl_surface* origin, uint32 serial)
{
	if (fManager == NULL || device == NULL || origin == NULL || !drag.message)
		return false;
	// A drop of the last drag may still be read: it is given up. Its
	// release is long past: this drag's button is down.
	fReleased = true;
	End();

	fSource = wl_data_device_manager_create_data_source(fManager);
	static const wl_data_source_listener listener = {
		&WaylandDragSource::Target,
		&WaylandDragSource::SendData,
		&WaylandDragSource::Cancelled,
		&WaylandDragSource::DropPerformed,
		&WaylandDragSource::Finished,
		&WaylandDragSource::Action,
	};
	wl_data_source_add_listener(fSource, &listener, this);
	fDrag.reset(new DisplayDrag(drag));
	fDropped = false;
	fReleased = false;

	wl_data_source_offer(fSource, kPlatformMessageType);
	uint32 actions = WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
		| WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE;
	if (!drag.file.empty()) {
		// The file goes where it is dropped: the row leaves as the node
		// monitor sees it go.
		wl_data_source_offer(fSource, kUriListType);
		actions = WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE;
	}
	if (wl_data_source_get_version(fSource)
		>= WL_DATA_SOURCE_SET_ACTIONS_SINCE_VERSION)
		wl_data_source_set_actions(fSource, actions);

	fIcon = wl_compositor_create_surface(fCompositor);
	wl_data_device_start_drag(device, fSource, origin, fIcon, serial);
	ShowIcon(drag);
	return true;
}


const DisplayDrag*
WaylandDragSource::Current() const
{
	return fSource != NULL ? fDrag.get() : NULL;
}


// The picture at its own size, or the rectangle's outline a logical pixel
// wide at the device's scale; the pointer holds it at the drag's offset.
void
WaylandDragSource::ShowIcon(const DisplayDrag& drag)
{
	int32 width = std::min<int32>((int32)drag.frame.Width() + 1, kMostIconSide);
	int32 height = std::min<int32>((int32)drag.frame.Height() + 1,
		kMostIconSide);
	int32 pictureWidth = (int32)drag.frame.Width() + 1;
	bool picture = !drag.picture.empty()
		&& drag.picture.size()
			== (size_t)pictureWidth * ((int32)drag.frame.Height() + 1);
	int32 scale = picture ? 1 : fScale;
	if (width <= 0 || height <= 0 || fIcon == NULL)
		return;
	fIconBuffer = WaylandBuffer::Create(fShm, width * scale, height * scale,
		nullptr, true);
	if (!fIconBuffer)
		return;
	uint32* bits = (uint32*)fIconBuffer->Bits();
	int32 deviceWidth = width * scale;
	int32 deviceHeight = height * scale;
	for (int32 y = 0; y < deviceHeight; y++) {
		for (int32 x = 0; x < deviceWidth; x++) {
			uint32 pixel;
			if (picture)
				pixel = premultiplied(drag.picture[y * pictureWidth + x]);
			else {
				bool edge = x < scale || y < scale || x >= deviceWidth - scale
					|| y >= deviceHeight - scale;
				pixel = edge ? kOutline : 0;
			}
			bits[y * deviceWidth + x] = pixel;
		}
	}
	wl_surface_set_buffer_scale(fIcon, scale);
	wl_surface_attach(fIcon, fIconBuffer->Buffer(), -(int32)drag.offset.x,
		-(int32)drag.offset.y);
	wl_surface_damage(fIcon, 0, 0, width, height);
	wl_surface_commit(fIcon);
	fIconBuffer->SetBusy();
}


void
WaylandDragSource::Released()
{
	if (fReleased)
		return;
	fReleased = true;
	fListener->DragReleased();
}


void
WaylandDragSource::End()
{
	Released();
	if (fSource != NULL)
		wl_data_source_destroy(fSource);
	fSource = NULL;
	if (fIcon != NULL)
		wl_surface_destroy(fIcon);
	fIcon = NULL;
	fIconBuffer.reset();
	fDrag.reset();
	fDropped = false;
	fWrites.clear();
}


// #pragma mark - the data


void
WaylandDragSource::Send(const char* type, int fd)
{
	if (fDrag && strcmp(type, kUriListType) == 0 && !fDrag->file.empty()) {
		Queue(fd, path_to_file_uri(fDrag->file.c_str()) + "\r\n");
		return;
	}
	// Our message goes only to the end of the drop, sealed for the
	// recipient it names, so that what a program the drag passed over
	// asked for is worth nothing.
	uint64 recipient;
	std::string sealed;
	if (fDrag && fDropped && platform_recipient(type, &recipient)
		&& seal_platform_drop(*fDrag->message, BPoint(), fDrag->offset,
			   recipient, &sealed)
			== B_OK) {
		Queue(fd, sealed);
		return;
	}
	close(fd);
}


void
WaylandDragSource::Queue(int fd, std::string data)
{
	std::unique_ptr<Write> write(new Write);
	write->fd = FileDescriptor(fd);
	write->data = std::move(data);
	int flags = fcntl(fd, F_GETFL);
	if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0)
		return;
	fWrites.push_back(std::move(write));
	WriteReady();
}


void
WaylandDragSource::AddPollFds(std::vector<pollfd>* fds) const
{
	for (const std::unique_ptr<Write>& write : fWrites)
		fds->push_back(pollfd{write->fd.Get(), POLLOUT, 0});
}


// A pipe whose reader went away ends its write (EPIPE: the event thread
// blocks SIGPIPE).
void
WaylandDragSource::WriteReady()
{
	for (auto it = fWrites.begin(); it != fWrites.end();) {
		Write& pending = **it;
		bool done = false;
		while (pending.done < pending.data.size()) {
			ssize_t written = write(pending.fd.Get(),
				pending.data.data() + pending.done,
				pending.data.size() - pending.done);
			if (written > 0) {
				pending.done += written;
				continue;
			}
			if (written < 0 && errno == EINTR)
				continue;
			done = written < 0 && errno != EAGAIN;
			break;
		}
		if (done || pending.done == pending.data.size())
			it = fWrites.erase(it);
		else
			++it;
	}
}


// #pragma mark - the source's events


void
WaylandDragSource::Target(void* data, wl_data_source* source, const char* type)
{
}


void
WaylandDragSource::SendData(void* data, wl_data_source* source,
	const char* type, int32 fd)
{
	WaylandDragSource* self = (WaylandDragSource*)data;
	if (source != self->fSource) {
		close(fd);
		return;
	}
	self->Send(type, fd);
}


// Refused, dropped on nothing or given up: nothing moved, nothing is lost.
void
WaylandDragSource::Cancelled(void* data, wl_data_source* source)
{
	WaylandDragSource* self = (WaylandDragSource*)data;
	if (source == self->fSource)
		self->End();
}


void
WaylandDragSource::DropPerformed(void* data, wl_data_source* source)
{
	WaylandDragSource* self = (WaylandDragSource*)data;
	if (source != self->fSource)
		return;
	self->fDropped = true;
	self->Released();
}


// The target has what it asked for; a file it moved leaves its folder, and
// the node monitor takes the row out.
void
WaylandDragSource::Finished(void* data, wl_data_source* source)
{
	WaylandDragSource* self = (WaylandDragSource*)data;
	if (source != self->fSource)
		return;
	// Data still on its way is the target's to read.
	std::vector<std::unique_ptr<Write>> writes = std::move(self->fWrites);
	self->End();
	self->fWrites = std::move(writes);
}


void
WaylandDragSource::Action(void* data, wl_data_source* source, uint32 action)
{
}

} // namespace BPrivate
