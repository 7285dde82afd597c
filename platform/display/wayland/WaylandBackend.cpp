#include "display/wayland/WaylandBackend.h"

#include "display/DisplayScale.h"
#include "display/wayland/WaylandConnection.h"
#include "support/MutexLocker.h"

#include <OS.h>

#include <wayland-client.h>

#include <errno.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace BPrivate {

WaylandBackend::WaylandBackend() :
	fInput(NULL),
	fScale(1),
	fScaleFixed(false),
	fScreenFrame(0, 0, 1023, 767),
	fFlushPending(false),
	fLost(false),
	fWakeFd(-1),
	fQuitting(false)
{
}


WaylandBackend::~WaylandBackend()
{
	Stop();
	{
		MutexLocker locker(fLock);
		fActivation.reset();
		fDragSource.reset();
		fWindows.clear();
		fDropTarget.reset();
		fSeat.reset();
	}
	fConnection.reset();
	if (fWakeFd >= 0)
		close(fWakeFd);
}


status_t
WaylandBackend::Init(DisplayInput* input)
{
	fInput = input;
	const char* name = getenv("WAYLAND_DISPLAY");
	fDisplayName = name != NULL && name[0] != '\0' ? name : "wayland-0";
	status_t status = WaylandConnection::Open(NULL, &fConnection, &fInitError);
	if (status != B_OK)
		return status;
	int32 scale = display_scale_setting();
	fScaleFixed = scale > 0;
	fScale = scale > 0
		? scale
		: std::min<int32>(fConnection->OutputScale(), kMaxDisplayScale);
	// Called while dispatching, with fLock held.
	fConnection->SetOutputsChanged([this]() REQUIRES(fLock) {
		for (auto& entry : fWindows)
			entry.second->OutputsChanged();
	});
	fScreenFrame = fConnection->OutputFrame();

	fWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
	if (fWakeFd < 0) {
		fInitError = "no eventfd";
		return B_ERROR;
	}
	MutexLocker guard(fLock);
	fSeat.reset(new WaylandSeat(*fConnection, this, fScale));
	fDropTarget.reset(new WaylandDropTarget(fConnection->DataDeviceManager(),
		fSeat->Seat(), this));
	fDragSource.reset(new WaylandDragSource(fConnection->DataDeviceManager(),
		fConnection->Compositor(), fConnection->Shm(), fScale, this));
	fActivation.reset(
		new WaylandActivation(*fConnection, [this](int32 id) REQUIRES(fLock) {
			WaylandWindow* window = WindowFor(id);
			return window != NULL && window->Shown() ? window->Surface() : NULL;
		}));
	fConnection->Flush();
	fThread = std::thread(&WaylandBackend::EventLoop, this);
	return B_OK;
}


void
WaylandBackend::Stop()
{
	if (!fThread.joinable())
		return;
	fQuitting = true;
	Wake();
	fThread.join();
}


// #pragma mark - windows


WaylandWindow*
WaylandBackend::WindowFor(int32 id)
{
	auto found = fWindows.find(id);
	return found != fWindows.end() ? found->second.get() : NULL;
}


void
WaylandBackend::WindowCreated(int32 id, const DisplayWindowSettings& settings)
{
	MutexLocker locker(fLock);
	std::unique_ptr<WaylandWindow> window(new WaylandWindow(*fConnection, this,
		id, settings, fScale, fScaleFixed));
	fIds[window->Surface()] = id;
	fWindows[id] = std::move(window);
	Flush();
}


void
WaylandBackend::WindowDestroyed(int32 id)
{
	MutexLocker locker(fLock);
	auto found = fWindows.find(id);
	if (found == fWindows.end())
		return;
	HidePopupsOf(id);
	fIds.erase(found->second->Surface());
	fWindows.erase(found);
	if (fSeat)
		fSeat->WindowGone(id);
	if (fDropTarget)
		fDropTarget->WindowGone(id);
	Flush();
}


void
WaylandBackend::WindowMoved(int32 id, BPoint leftTop)
{
	// A client cannot place its toplevels; the frame still counts the
	// window's screen points.
	MutexLocker locker(fLock);
	if (WaylandWindow* window = WindowFor(id)) {
		BRect frame = window->Frame();
		frame.OffsetTo(leftTop);
		window->SetFrame(frame);
	}
}


void
WaylandBackend::WindowResized(int32 id, float width, float height)
{
	MutexLocker locker(fLock);
	if (WaylandWindow* window = WindowFor(id)) {
		BRect frame = window->Frame();
		frame.right = frame.left + width;
		frame.bottom = frame.top + height;
		window->SetFrame(frame);
		Flush();
	}
}


void
WaylandBackend::WindowRetitled(int32 id, const char* title)
{
	MutexLocker locker(fLock);
	if (WaylandWindow* window = WindowFor(id)) {
		window->SetTitle(title != NULL ? title : "");
		Flush();
	}
}


void
WaylandBackend::WindowShown(int32 id)
{
	MutexLocker locker(fLock);
	WaylandWindow* window = WindowFor(id);
	if (window == NULL)
		return;
	WaylandWindow* parent = window->IsMenu() ? MenuParent() : NULL;
	WaylandWindow::Role role = WaylandWindow::kToplevelRole;
	if (parent != NULL)
		role = WaylandWindow::kPopupRole;
	else if (window->IsDesktop() && fConnection->LayerShell() != NULL)
		role = WaylandWindow::kLayerRole;
	// Shown again, a surface takes the role it had; a pop-up needs a
	// window to belong to.
	if (window->SurfaceRole() != WaylandWindow::kNoRole)
		role = window->SurfaceRole();
	switch (role) {
		case WaylandWindow::kPopupRole:
			if (parent != NULL)
				window->ShowAsPopup(parent, fSeat->Seat(), fSeat->LastSerial());
			break;
		case WaylandWindow::kLayerRole:
			window->ShowAsLayer();
			break;
		default:
			if (window->IsDesktop())
				NoDesktopLayer();
			window->Show();
			break;
	}
	Flush();
}


// Said once: the desktop stays a plain window where the compositor has no
// layers for it (GNOME).
void
WaylandBackend::NoDesktopLayer()
{
	static std::once_flag said;
	std::call_once(said, []() {
		fprintf(stderr,
			"%s: the compositor offers no desktop layer (wlr-layer-shell): "
			"the desktop is shown as a plain window\n",
			program_invocation_short_name);
	});
}


WaylandWindow*
WaylandBackend::MenuParent()
{
	for (int32 id : {fSeat->LastPressedWindow(), fSeat->KeyboardWindow()}) {
		WaylandWindow* window = WindowFor(id);
		if (window != NULL && window->Shown())
			return window;
	}
	return NULL;
}


void
WaylandBackend::HidePopupsOf(int32 id)
{
	for (auto& entry : fWindows) {
		if (entry.second->ParentId() == id) {
			HidePopupsOf(entry.first);
			entry.second->Hide();
		}
	}
}


void
WaylandBackend::WindowHidden(int32 id)
{
	MutexLocker locker(fLock);
	if (WaylandWindow* window = WindowFor(id)) {
		HidePopupsOf(id);
		window->Hide();
		Flush();
	}
}


// Brought forward where the compositor lets it (sway does; KWin and mutter
// only for a token of the user's last act or of a launch).
void
WaylandBackend::WindowActivated(int32 id)
{
	MutexLocker locker(fLock);
	WaylandWindow* window = WindowFor(id);
	if (window == NULL || window->SurfaceRole() != WaylandWindow::kToplevelRole
		|| !window->Shown())
		return;
	fActivation->Activate(id, fSeat->KeyboardWindow(), fSeat->Seat(),
		fSeat->LastSerial());
	Flush();
}


void
WaylandBackend::ActivationTokenHandedOver(const char* token)
{
	MutexLocker locker(fLock);
	if (fActivation)
		fActivation->TokenHandedOver(token);
}


void
WaylandBackend::Present(int32 id, const BRect* rects, int32 count,
	const PixelBuffer& pixels)
{
	MutexLocker locker(fLock);
	WaylandWindow* window = WindowFor(id);
	if (window == NULL) {
		// Nothing to show it on: the window is not to wait for a frame.
		FrameReady(id);
		return;
	}
	window->Present(rects, count, pixels);
	Flush();
}


// #pragma mark - drags


bool
WaylandBackend::OwnsDrags() const
{
	return fConnection && fConnection->DataDeviceManager() != NULL;
}


bool
WaylandBackend::DragBegan(const DisplayDrag& drag)
{
	MutexLocker locker(fLock);
	WaylandWindow* window = WindowFor(fSeat->LastPressedWindow());
	if (fLost || window == NULL || !window->Shown())
		return false;
	bool began = fDragSource->Begin(drag, fDropTarget->Device(),
		window->Surface(), fSeat->PressSerial());
	Flush();
	return began;
}


const DisplayDrag*
WaylandBackend::OwnDrag()
{
	return fDragSource ? fDragSource->Current() : NULL;
}


void
WaylandBackend::DragReleased()
{
	fSeat->DragReleased();
}


void
WaylandBackend::WindowCloseRequested(int32 id)
{
	PostWindowEvent(DisplayInputEvent::CLOSE_REQUESTED, id);
}


void
WaylandBackend::WindowSizeAsked(int32 id, int32 width, int32 height)
{
	WaylandWindow* window = WindowFor(id);
	if (window == NULL)
		return;
	BRect frame = window->Frame();
	frame.right = frame.left + width - 1;
	frame.bottom = frame.top + height - 1;
	window->SetFrame(frame);
	PostFrame(DisplayInputEvent::WINDOW_RESIZED, id, frame);
}


void
WaylandBackend::WindowPlaced(int32 id, BRect frame)
{
	PostFrame(DisplayInputEvent::WINDOW_MOVED, id, frame);
}


// Tells the screen a window's new frame, as the compositor gave it.
void
WaylandBackend::PostFrame(DisplayInputEvent::Kind kind, int32 id, BRect frame)
{
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = id;
	input.frame = frame;
	fInput->Post(input);
}


void
WaylandBackend::PopupDismissed(int32 id, int32 parentId)
{
	if (parentId >= 0)
		PostWindowEvent(DisplayInputEvent::WINDOW_ACTIVATED, parentId);
}


void
WaylandBackend::WindowMapped(int32 id)
{
	fActivation->WindowMapped(id);
}


void
WaylandBackend::FrameReady(int32 id)
{
	PostWindowEvent(DisplayInputEvent::FRAME_READY, id);
}


void
WaylandBackend::WindowScaleChanged(int32 id, int32 scale)
{
	DisplayInputEvent input;
	input.kind = DisplayInputEvent::SCALE_CHANGED;
	input.windowId = id;
	input.scale = scale;
	fInput->Post(input);
}


// An event that names only its window.
void
WaylandBackend::PostWindowEvent(DisplayInputEvent::Kind kind, int32 id)
{
	DisplayInputEvent input;
	input.kind = kind;
	input.windowId = id;
	fInput->Post(input);
}


// #pragma mark - input


int32
WaylandBackend::WindowIdFor(wl_surface* surface)
{
	auto found = fIds.find(surface);
	return surface != NULL && found != fIds.end() ? found->second : -1;
}


bool
WaylandBackend::TitleBarPressed(wl_surface* surface, BPoint where, bool down,
	uint32 serial)
{
	WaylandWindow* window = WindowFor(WindowIdFor(surface));
	return window != NULL
		&& window->TitleBarPressed(where, down, fSeat ? fSeat->Seat() : NULL,
			serial);
}


bool
WaylandBackend::HasPoint(DisplayInputEvent::Kind kind)
{
	switch (kind) {
		case DisplayInputEvent::POINTER_MOVED:
		case DisplayInputEvent::BUTTON_DOWN:
		case DisplayInputEvent::BUTTON_UP:
		case DisplayInputEvent::EXTERNAL_DRAG_MOVED:
		case DisplayInputEvent::EXTERNAL_DROP:
			return true;
		default:
			return false;
	}
}


// The compositor tells no screen positions: the screen counts them from
// the frames it keeps. Points on a surface with a title bar of our own are
// counted from the bar's top: the contents start below it, and the bar is
// none of the window's.
void
WaylandBackend::SeatInput(DisplayInputEvent& input)
{
	if (HasPoint(input.kind) && input.windowId >= 0) {
		if (WaylandWindow* window = WindowFor(input.windowId)) {
			input.where.y -= window->GeometryTop();
			if (input.where.y < 0)
				input.windowId = -1;
		}
	}
	fInput->Post(input);
}


// #pragma mark - the event thread


void
WaylandBackend::Flush()
{
	if (fLost)
		return;
	bool blocked = false;
	fConnection->Flush(&blocked);
	if (blocked && !fFlushPending) {
		fFlushPending = true;
		Wake();
	}
}


void
WaylandBackend::Wake()
{
	if (fWakeFd < 0)
		return;
	uint64_t one = 1;
	ssize_t written = write(fWakeFd, &one, sizeof(one));
	(void)written;
}


// The milliseconds poll may wait until deadline (-1: no end).
int
WaylandBackend::PollTimeout(bigtime_t deadline)
{
	if (deadline == B_INFINITE_TIMEOUT)
		return -1;
	bigtime_t left = deadline - system_time();
	return left <= 0 ? 0 : (int)std::min<bigtime_t>((left + 999) / 1000, 60000);
}


// Dispatches what has been read; false once the connection broke.
bool
WaylandBackend::Dispatch()
{
	return wl_display_dispatch_pending(fConnection->Display()) >= 0;
}


void
WaylandBackend::EventLoop()
{
	pthread_setname_np(pthread_self(), "wayland events");
	// A drag's reader that goes away ends the write with EPIPE, not the
	// process.
	sigset_t pipe;
	sigemptyset(&pipe);
	sigaddset(&pipe, SIGPIPE);
	pthread_sigmask(SIG_BLOCK, &pipe, NULL);
	wl_display* display = fConnection->Display();
	// The compositor, the wake-up, the data of a drop while it comes, and
	// the data of our drag that waits for room.
	std::vector<pollfd> fds = {
		{wl_display_get_fd(display), POLLIN, 0},
		{fWakeFd, POLLIN, 0},
		{-1, POLLIN, 0},
	};
	int timeout = -1;
	while (!fQuitting) {
		{
			MutexLocker locker(fLock);
			bool broken = false;
			while (!broken && wl_display_prepare_read(display) != 0)
				broken = !Dispatch();
			bool blocked = false;
			if (broken || !fConnection->Flush(&blocked)) {
				if (!broken)
					wl_display_cancel_read(display);
				ConnectionLost();
				return;
			}
			fFlushPending = blocked;
			fds[0].events = POLLIN | (blocked ? POLLOUT : 0);
			fds[2].fd = fDropTarget->ReadFd();
			fds[2].revents = 0;
			fds.resize(3);
			fDragSource->AddPollFds(&fds);
			timeout = PollTimeout(fSeat->RepeatDeadline());
		}
		if (poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
			wl_display_cancel_read(display);
			MutexLocker locker(fLock);
			ConnectionLost();
			return;
		}
		if ((fds[1].revents & POLLIN) != 0) {
			uint64_t count;
			ssize_t got = read(fWakeFd, &count, sizeof(count));
			(void)got;
		}
		bool readable = (fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0;
		bool broken = false;
		if (readable)
			broken = wl_display_read_events(display) < 0;
		else
			wl_display_cancel_read(display);
		MutexLocker locker(fLock);
		if (broken || !Dispatch()) {
			ConnectionLost();
			return;
		}
		if ((fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
			fDropTarget->ReadReady();
		if (fds.size() > 3)
			fDragSource->WriteReady();
		// A broken pipe's signal stays with this thread: it is taken here.
		timespec none = {0, 0};
		while (sigtimedwait(&pipe, NULL, &none) == SIGPIPE) {
		}
		fSeat->Repeat(system_time());
	}
}


// Without its compositor nothing can go on: every window is asked to close,
// as the user would.
void
WaylandBackend::ConnectionLost()
{
	if (fLost)
		return;
	fLost = true;
	fprintf(stderr, "%s: lost the connection to the Wayland display \"%s\"\n",
		program_invocation_short_name, fDisplayName.c_str());
	fflush(stderr);
	for (const auto& window : fWindows)
		WindowCloseRequested(window.first);
}


namespace {

DisplayBackend*
create_wayland_backend()
{
	return new WaylandBackend;
}

struct Registrar {
	Registrar()
	{
		register_display_backend("wayland", &create_wayland_backend);
	}
} sRegistrar;

} // namespace

} // namespace BPrivate
