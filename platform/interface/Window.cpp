/*
 * Keeps a window's frame, its tree of views below one top view, the buffer they draw into and its
 * entry on the desktop, and runs its message loop's side of all this. DispatchMessage sends input,
 * expose, frame, activation and scale messages to their handlers, then draws if a frame is due.
 * Changes don't paint at once: areas to redraw gather in dirty, areas whose pixels are still right
 * but must be shown again gather in damage, and DispatchMessagesDone turns both into one pass of
 * drawing and presenting. Threads other than the window's make such changes under its lock and
 * wake the loop with one posted update.
 */
#include <Window.h>

#include <Message.h>
#include <View.h>

#include "app/AppPrivate.h"
#include "app/Delivery.h"
#include "app/LooperPrivate.h"
#include "app/MessagePrivate.h"
#include "interface/DragFile.h"
#include "interface/ViewData.h"
#include "interface/ViewTree.h"
#include "interface/WindowInput.h"
#include "support/PrivateMessages.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using BPrivate::kMsgUpdate;
using BPrivate::ViewPrivate;
using BPrivate::ViewTree;
using BPrivate::WindowPrivate;

namespace {

// While messages keep coming, the window still draws once its last drawing
// is this old, so that a burst of work never freezes what the user sees.
const bigtime_t kFrameBudget = 20000;

// Each edge is rounded by itself, so the size can change a little: left 0.5 and right 10.4 become
// 1 and 10, and a width of 9.9 becomes 9.
BRect
round_rect(BRect rect)
{
	return BRect(roundf(rect.left), roundf(rect.top), roundf(rect.right),
		roundf(rect.bottom));
}

window_look
look_for_type(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW:
			return B_MODAL_WINDOW_LOOK;
		case B_DOCUMENT_WINDOW:
			return B_DOCUMENT_WINDOW_LOOK;
		case B_BORDERED_WINDOW:
			return B_BORDERED_WINDOW_LOOK;
		case B_FLOATING_WINDOW:
			return B_FLOATING_WINDOW_LOOK;
		case B_UNTYPED_WINDOW:
			return B_NO_BORDER_WINDOW_LOOK;
		default:
			return B_TITLED_WINDOW_LOOK;
	}
}

window_feel
feel_for_type(window_type type)
{
	switch (type) {
		case B_MODAL_WINDOW:
			return B_MODAL_APP_WINDOW_FEEL;
		case B_FLOATING_WINDOW:
			return B_FLOATING_APP_WINDOW_FEEL;
		default:
			return B_NORMAL_WINDOW_FEEL;
	}
}

// The feel is tested first, so a modal feel gives B_MODAL_WINDOW whatever the look. No other feel
// counts: a titled look with a floating feel is still B_TITLED_WINDOW.
window_type
type_for_look(window_look look, window_feel feel)
{
	if (feel == B_MODAL_APP_WINDOW_FEEL || feel == B_MODAL_SUBSET_WINDOW_FEEL
		|| feel == B_MODAL_ALL_WINDOW_FEEL)
		return B_MODAL_WINDOW;
	switch (look) {
		case B_DOCUMENT_WINDOW_LOOK:
			return B_DOCUMENT_WINDOW;
		case B_BORDERED_WINDOW_LOOK:
			return B_BORDERED_WINDOW;
		case B_FLOATING_WINDOW_LOOK:
			return B_FLOATING_WINDOW;
		case B_NO_BORDER_WINDOW_LOOK:
			return B_UNTYPED_WINDOW;
		default:
			return B_TITLED_WINDOW;
	}
}

// True on the thread that runs the window's loop.
bool
window_thread(const BWindow* window)
{
	return window->Thread() == find_thread(NULL);
}

// The window's own carrier: posted by whichever thread changed the window
// while holding its lock, it must neither wait for room nor be refused.
void
post_update(BWindow* window)
{
	// Invalidate and AddDamage post nothing more while this is set, so a run of changes from
	// another thread costs one message until DispatchMessagesDone clears it.
	WindowPrivate::DataOf(window)->updatePosted = true;
	BMessenger target;
	target.SetTo(window->Team(), window->Port(), B_PREFERRED_TOKEN);
	BPrivate::deliver_input(new BMessage(kMsgUpdate), target);
}

} // namespace

// #pragma mark - construction

BWindow::BWindow(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace) :
	BLooper(title),
	fData(new Data(this))
{
	// Look and feel must be in place before _Init, which hands them to the desktop.
	fData->look = look_for_type(type);
	fData->feel = feel_for_type(type);
	_Init(frame, title, type, flags, workspace);
}

BWindow::BWindow(BRect frame, const char* title, window_look look,
	window_feel feel, uint32 flags, uint32 workspace) :
	BLooper(title),
	fData(new Data(this))
{
	fData->look = look;
	fData->feel = feel;
	_Init(frame, title, type_for_look(look, feel), flags, workspace);
}

void
BWindow::_Init(BRect frame, const char* title, window_type type, uint32 flags,
	uint32 workspace)
{
	// The frame comes first: Bounds() is derived from it, and both the top view and the frame
	// buffer take their size from Bounds().
	fData->frame = round_rect(frame);
	fData->title = title != NULL ? title : "";
	fData->type = type;
	fData->flags = flags;
	fData->workspaces = workspace;

	BView* top = new BView(Bounds(), "top view", B_FOLLOW_ALL, B_WILL_DRAW);
	ViewPrivate::DataOf(top)->isTopView = true;
	fData->topView = top;
	ViewTree::Attach(this, top);

	fData->desktop = BPrivate::Desktop::GetOrExit();
	// SizeFrameBuffer multiplies by the scale, so the scale must be known before it runs.
	fData->scale = fData->desktop->Scale();
	WindowPrivate::SizeFrameBuffer(this);
	fData->painter.SetTarget(&fData->frameBuffer);
	fData->painter.SetScale(fData->scale);

	BPrivate::DisplayWindowSettings settings;
	settings.frame = fData->frame;
	settings.title = fData->title;
	settings.type = type;
	settings.look = fData->look;
	settings.feel = fData->feel;
	settings.flags = flags;
	settings.avoidsFocus = (flags & B_AVOID_FOCUS) != 0;
	// From here on a screenId of 0 or more means the desktop has an entry for this window; the
	// calls that name the window to the desktop test for that first.
	fData->screenId = fData->desktop->AddWindow(BMessenger(this), settings);
	BPrivate::AppPrivate::AddWindow(this, Port(), Token());
}

// For a window deleted without Quit(). After Quit() the top view is NULL and screenId is -1, so
// the first two steps do nothing. A subclass's part is already destroyed here, so its overrides no
// longer run during the detach.
BWindow::~BWindow()
{
	if (fData->topView != NULL) {
		BView* top = fData->topView;
		ViewTree::Detach(this, top);
		fData->topView = NULL;
		delete top;
	}
	if (fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->RemoveWindow(fData->screenId);
	BPrivate::AppPrivate::RemoveWindow(this);
}

BArchivable*
BWindow::Instantiate(BMessage* archive)
{
	return NULL;
}

status_t
BWindow::Archive(BMessage* data, bool deep) const
{
	status_t status = BLooper::Archive(data, deep);
	if (status != B_OK)
		return status;
	data->AddRect("_frame", fData->frame);
	data->AddString("_title", fData->title.c_str());
	data->AddInt32("_type", fData->type);
	data->AddInt32("_flags", (int32)fData->flags);
	return B_OK;
}

// #pragma mark - life

void
BWindow::Quit()
{
	// BLooper::Quit() wants the looper locked, so the lock is taken here if the caller lacks it,
	// and is not given back in this method.
	if (!IsLocked())
		Lock();
	// Keeps _DrawIfDue from starting another drawing while the window is taken apart.
	fData->quitting = true;
	// Off the screen first, then the views go, while the window still is
	// whole for their DetachedFromWindow.
	if (fData->desktop != NULL && fData->screenId >= 0) {
		fData->desktop->RemoveWindow(fData->screenId);
		fData->screenId = -1;
	}
	if (fData->topView != NULL) {
		BView* top = fData->topView;
		ViewTree::Detach(this, top);
		// Cleared before the delete, so that a view's destructor that calls back into the window
		// finds no tree instead of one half destroyed.
		fData->topView = NULL;
		delete top;
	}
	BPrivate::AppPrivate::RemoveWindow(this);
	// Comes last because it ends the looper and deletes the window; no member may be touched
	// afterwards.
	BLooper::Quit();
}

bool
BWindow::QuitRequested()
{
	return true;
}

void
BWindow::Show()
{
	// Visibility is a flag, not a count: one Show() undoes any number of Hide() calls, and a
	// second Show() does nothing.
	if (!fData->hidden)
		return;
	fData->hidden = false;
	if (fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->ShowWindow(fData->screenId, true);
	if (!fData->running) {
		// Everything before Run, under the lock the constructor took: once
		// the loop runs, the window may quit and delete itself at any time.
		// The first update is posted now and waits in the queue for the loop.
		fData->running = true;
		// Made before the window list is locked, which stays a leaf.
		BPrivate::AppPrivate::SetWindowRunning(this, BMessenger(this));
		// Invalidate posts an update only when running is true, so this has to follow the
		// assignment above.
		WindowPrivate::Invalidate(this, pixel_rect(Bounds()));
		Run();
		return;
	}
	// Locked, since the loop may be running an update at this moment.
	if (Lock()) {
		WindowPrivate::Invalidate(this, pixel_rect(Bounds()));
		Unlock();
	}
}

void
BWindow::Hide()
{
	if (fData->hidden)
		return;
	fData->hidden = true;
	if (fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->ShowWindow(fData->screenId, false);
}

bool
BWindow::IsHidden() const
{
	return fData->hidden;
}

bool
BWindow::IsActive() const
{
	return fData->active;
}

// Only asks the desktop; the active flag and the WindowActivated hook change when kMsgActivated
// comes back. Passing false asks for nothing.
void
BWindow::Activate(bool active)
{
	if (active && fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->ActivateWindow(fData->screenId);
}

// #pragma mark - views

void
BWindow::AddChild(BView* child, BView* before)
{
	if (fData->topView != NULL)
		fData->topView->AddChild(child, before);
}

bool
BWindow::RemoveChild(BView* child)
{
	return fData->topView != NULL && fData->topView->RemoveChild(child);
}

int32
BWindow::CountChildren() const
{
	return fData->topView != NULL ? fData->topView->CountChildren() : 0;
}

BView*
BWindow::ChildAt(int32 index) const
{
	return fData->topView != NULL ? fData->topView->ChildAt(index) : NULL;
}

BView*
BWindow::FindView(const char* name) const
{
	return fData->topView != NULL ? fData->topView->FindView(name) : NULL;
}

BView*
BWindow::FindView(BPoint point) const
{
	// The tree answers with the top view where no child lies. Callers never added that view, so
	// they get NULL, as they do for a point outside the window.
	BView* view = WindowPrivate::ViewAt(this, point);
	return view == fData->topView ? NULL : view;
}

BView*
BWindow::CurrentFocus() const
{
	return fData->input.Focus();
}

// #pragma mark - geometry

BRect
BWindow::Bounds() const
{
	// Both edges belong to the rectangle: a frame from 100 to 299 has Width() 199 and covers 200
	// pixels, and its bounds run from 0 to 199.
	return BRect(0, 0, fData->frame.Width(), fData->frame.Height());
}

BRect
BWindow::Frame() const
{
	return fData->frame;
}

const char*
BWindow::Title() const
{
	return fData->title.c_str();
}

void
BWindow::SetTitle(const char* title)
{
	fData->title = title != NULL ? title : "";
	SetName(fData->title.c_str());
	if (fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->SetWindowTitle(fData->screenId, fData->title.c_str());
}

window_type
BWindow::Type() const
{
	return fData->type;
}

window_look
BWindow::Look() const
{
	return fData->look;
}

window_feel
BWindow::Feel() const
{
	return fData->feel;
}

uint32
BWindow::Flags() const
{
	return fData->flags;
}

// The flags are read again at each key press, so a change to B_CLOSE_ON_ESCAPE counts from the
// next key on.
status_t
BWindow::SetFlags(uint32 flags)
{
	fData->flags = flags;
	return B_OK;
}

uint32
BWindow::Workspaces() const
{
	return fData->workspaces;
}

void
BWindow::MoveBy(float dx, float dy)
{
	// Steps add to a frame that is already rounded, so fractions don't build up: from 10, two
	// moves by 0.4 each round back to 10 and the window stays.
	MoveTo(fData->frame.left + dx, fData->frame.top + dy);
}

void
BWindow::MoveTo(BPoint where)
{
	where.Set(roundf(where.x), roundf(where.y));
	if (where == fData->frame.LeftTop())
		return;
	fData->frame.OffsetTo(where);
	if (fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->MoveWindow(fData->screenId, where);
	// Called directly, on the caller's thread, with the new frame already set. If the desktop
	// later reports the same place, _FrameChanged sees no difference and doesn't call the hook
	// again.
	FrameMoved(where);
}

void
BWindow::MoveTo(float x, float y)
{
	MoveTo(BPoint(x, y));
}

void
BWindow::ResizeBy(float dx, float dy)
{
	ResizeTo(fData->frame.Width() + dx, fData->frame.Height() + dy);
}

void
BWindow::ResizeTo(float width, float height)
{
	// A size below zero becomes 0, which still is a window one pixel wide or high, since both
	// edges count.
	width = std::max(0.0f, roundf(width));
	height = std::max(0.0f, roundf(height));
	float dx = width - fData->frame.Width();
	float dy = height - fData->frame.Height();
	if (dx == 0 && dy == 0)
		return;
	fData->frame.right = fData->frame.left + width;
	fData->frame.bottom = fData->frame.top + height;
	// Reads the new size through Bounds(), so the frame must be changed first.
	WindowPrivate::SizeFrameBuffer(this);
	if (fData->topView != NULL)
		fData->topView->ResizeBy(dx, dy);
	WindowPrivate::Invalidate(this, pixel_rect(Bounds()));
	if (fData->desktop != NULL && fData->screenId >= 0)
		fData->desktop->ResizeWindow(fData->screenId, width, height);
	FrameResized(width, height);
}

void
BWindow::CenterOnScreen()
{
	// On the fallback screen, whose Width() is 1023, a window of Width() 199 goes to (1023 - 199)
	// / 2 = 412, with 412 pixels free on either side.
	BRect screen = fData->desktop != NULL ? fData->desktop->Frame()
										  : BRect(0, 0, 1023, 767);
	MoveTo(roundf((screen.Width() - fData->frame.Width()) / 2),
		roundf((screen.Height() - fData->frame.Height()) / 2));
}

void
BWindow::ConvertToScreen(BPoint* point) const
{
	*point += fData->frame.LeftTop();
}

// With the frame's corner at (100, 50), the window's (10, 10) is the screen's (110, 60); the
// ConvertFromScreen methods subtract the same corner.
BPoint
BWindow::ConvertToScreen(BPoint point) const
{
	return point + fData->frame.LeftTop();
}

void
BWindow::ConvertFromScreen(BPoint* point) const
{
	*point -= fData->frame.LeftTop();
}

BPoint
BWindow::ConvertFromScreen(BPoint point) const
{
	return point - fData->frame.LeftTop();
}

void
BWindow::ConvertToScreen(BRect* rect) const
{
	rect->OffsetBy(fData->frame.LeftTop());
}

BRect
BWindow::ConvertToScreen(BRect rect) const
{
	rect.OffsetBy(fData->frame.LeftTop());
	return rect;
}

void
BWindow::ConvertFromScreen(BRect* rect) const
{
	rect->OffsetBy(-fData->frame.LeftTop());
}

BRect
BWindow::ConvertFromScreen(BRect rect) const
{
	rect.OffsetBy(-fData->frame.LeftTop());
	return rect;
}

void
BWindow::FrameMoved(BPoint newPosition)
{
}

// A hook for subclasses. It runs after the frame buffer and the top view have their new size.
void
BWindow::FrameResized(float newWidth, float newHeight)
{
}

void
BWindow::WindowActivated(bool active)
{
}

// #pragma mark - updates

void
BWindow::Flush() const
{
}

void
BWindow::Sync() const
{
}

void
BWindow::SetDefaultButton(BView* button)
{
	// The window doesn't own the button; ForgetViews clears the pointer when the button's subtree
	// goes.
	fData->defaultButton = button;
}

BView*
BWindow::DefaultButton() const
{
	return fData->defaultButton;
}

namespace {

// The shortcuts every window has, by their lower-case keys.
bool
is_standard_shortcut(uint32 key, uint32 modifiers)
{
	// Further modifiers don't matter: Command with Shift and Q counts as well.
	return (modifiers & B_COMMAND_KEY) != 0 && (key == 'q' || key == 'w');
}

// Only ASCII is folded, as 'Q' (81) to 'q' (113). tolower() isn't defined for arbitrary large
// values, so keys from 128 up pass unchanged.
uint32
lower_key(uint32 key)
{
	return key < 128 ? (uint32)tolower((int)key) : key;
}

} // namespace

bool
BWindow::HasShortcut(uint32 key, uint32 modifiers)
{
	key = lower_key(key);
	// The search runs only once the key is known to be 'q' or 'w', so the cast to char loses
	// nothing.
	return is_standard_shortcut(key, modifiers)
		&& fData->removedShortcuts.find((char)key) == std::string::npos;
}

void
BWindow::RemoveShortcut(uint32 key, uint32 modifiers)
{
	// The test keeps a key from being noted twice. Modifiers aren't noted: removing 'w' with
	// Command and Shift removes plain Command-W too.
	if (HasShortcut(key, modifiers))
		fData->removedShortcuts += (char)lower_key(key);
}

void
BWindow::DispatchMessagesDone()
{
	Data* d = fData.get();
	// Cleared ahead of the early returns; left set, it would keep later changes from other threads
	// from waking the loop.
	d->updatePosted = false;
	if (d->topView == NULL)
		return;
	// Turns noted child moves into areas before the test for emptiness, or moves alone would draw
	// nothing.
	WindowPrivate::InvalidateChildMoves(this);
	// While the screen still owes its answer to the last frame, everything stays gathered until
	// kMsgFrameReady.
	if (d->frameOwed || (d->dirty.IsEmpty() && d->damage.IsEmpty()))
		return;

	ClipRegion region;
	region.Include(d->dirty);
	// Emptied before the views draw, so that an Invalidate made from a Draw hook counts for the
	// next pass instead of being wiped.
	d->dirty.MakeEmpty();
	d->lastDrawn = system_time();
	if (!region.IsEmpty() && d->frameBuffer.IsValid()) {
		// ResizeTo changes the frame buffer without telling the painter, so the target is set anew
		// for each drawing.
		d->painter.SetTarget(&d->frameBuffer);
		IntRect bounds = pixel_rect(Bounds());
		ViewTree::Draw(d->painter, d->topView, bounds, region);
		d->painter.ClipToFrameBuffer();
	}
	// Joined only after the drawing: these pixels are right already and just have to be presented.
	region.Include(d->damage);
	d->damage.MakeEmpty();

	if (d->desktop == NULL || d->screenId < 0 || !d->frameBuffer.IsValid())
		return;
	// The backend shows device pixels.
	int32 scale = d->scale;
	std::vector<BRect> rects;
	// Right and bottom edges are inclusive, hence the added scale - 1: at scale 2, columns 10 to
	// 19 become 20 to 39, twice as many.
	for (const IntRect& r : region.Rects()) {
		rects.push_back(BRect(r.left * scale, r.top * scale,
			r.right * scale + scale - 1, r.bottom * scale + scale - 1));
	}
	// Only points at the frame buffer's memory. Width and height are device pixels already, since
	// SizeFrameBuffer applied the scale.
	BPrivate::PixelBuffer pixels;
	pixels.bits = (const uint8*)d->frameBuffer.Bits();
	pixels.width = d->frameBuffer.Width();
	pixels.height = d->frameBuffer.Height();
	pixels.bytesPerRow = d->frameBuffer.BytesPerRow();
	pixels.scale = scale;
	d->desktop->Present(d->screenId, rects.data(), (int32)rects.size(), pixels);
	// With a desktop that paces frames, one frame at a time is under way, and drawing waits for
	// kMsgFrameReady.
	d->frameOwed = d->desktop->PacesFrames();
}

// #pragma mark - events

BView*
WindowPrivate::ViewAt(const BWindow* window, BPoint point)
{
	BView* top = window->fData->topView;
	// Tested here because the walk itself would answer with the top view even for a point outside
	// the window.
	if (top == NULL || !window->Bounds().Contains(point))
		return NULL;
	return ViewTree::ViewAt(top, point);
}

void
BWindow::DispatchMessage(BMessage* message, BHandler* handler)
{
	_Dispatch(message, handler);
	_DrawIfDue();
}

// Pending updates usually run when the queue is empty; between two messages
// they run when the frame budget is spent.
void
BWindow::_DrawIfDue()
{
	Data* d = fData.get();
	// Moved parents count as pending work too, as their areas join dirty only inside
	// DispatchMessagesDone.
	if (d->quitting || d->frameOwed
		|| (d->dirty.IsEmpty() && d->damage.IsEmpty()
			&& d->movedParents.empty()))
		return;
	// In microseconds: 15000 after the last drawing the work waits for an empty queue, after 25000
	// it is drawn now.
	if (system_time() - d->lastDrawn >= kFrameBudget)
		DispatchMessagesDone();
}


void
BWindow::_Dispatch(BMessage* message, BHandler* handler)
{
	if (message == NULL || message->what != BPrivate::kMsgSync)
		BPrivate::AppPrivate::NoteWindowActivity();
	// Only messages for the window itself are taken as screen input; a B_MOUSE_DOWN addressed to
	// another handler goes the ordinary looper way.
	bool screenInput = handler == NULL || handler == this;
	if (message == NULL || !screenInput) {
		BLooper::DispatchMessage(message, handler);
		return;
	}

	BPrivate::WindowInput& input = fData->input;
	switch (message->what) {
		case B_MOUSE_DOWN:
			input.MouseDown(message);
			break;
		case B_MOUSE_UP:
			input.MouseUp(message);
			break;
		case B_MOUSE_MOVED:
			input.MouseMoved(message);
			break;
		case B_KEY_DOWN:
			input.KeyDown(message);
			break;
		case B_KEY_UP:
			input.KeyUp(message);
			break;
		case BPrivate::kMsgDrop:
			input.Drop(message);
			break;
		case BPrivate::kMsgExposed:
			_Exposed();
			break;
		case BPrivate::kMsgFrameReady:
			// What gathered meanwhile is drawn once the queue is empty.
			fData->frameOwed = false;
			break;
		case BPrivate::kMsgFrameChanged:
			_FrameChanged(message);
			break;
		case BPrivate::kMsgActivated:
			_Activated(message);
			break;
		case BPrivate::kMsgScaleChanged:
			_ScaleChanged(message);
			break;
		case BPrivate::kMsgSync:
			_Sync(message);
			break;
		// Nothing to do here: its arrival wakes the loop, and the drawing follows from _DrawIfDue
		// or the empty queue.
		case kMsgUpdate:
			break;
		default:
			BLooper::DispatchMessage(message, handler);
			break;
	}
}

void
BWindow::_Exposed()
{
	// The frame buffer still holds what the views drew, so it is shown again without calling them.
	WindowPrivate::AddDamage(this, pixel_rect(Bounds()));
}

void
BWindow::_FrameChanged(BMessage* message)
{
	Data* d = fData.get();
	BRect frame;
	if (message->FindRect("frame", &frame) != B_OK)
		return;
	frame = round_rect(frame);
	if (frame.LeftTop() != d->frame.LeftTop()) {
		// Sets the frame directly, since MoveTo would send the place back to the desktop that
		// reported it.
		d->frame.OffsetTo(frame.LeftTop());
		FrameMoved(frame.LeftTop());
	}
	if (frame.Width() == d->frame.Width()
		&& frame.Height() == d->frame.Height())
		return;
	// The screen knows already; only the window follows.
	BPrivate::Desktop* desktop = d->desktop;
	// ResizeTo skips its call to the desktop while this is NULL, but still resizes buffer and
	// views and calls FrameResized.
	d->desktop = NULL;
	ResizeTo(frame.Width(), frame.Height());
	d->desktop = desktop;
	WindowPrivate::AddDamage(this, pixel_rect(Bounds()));
}

void
BWindow::_Activated(BMessage* message)
{
	bool active = message->GetBool("active", false);
	// The hook hears only of real changes. A message without the field counts as a deactivation.
	if (active == fData->active)
		return;
	fData->active = active;
	WindowActivated(active);
}

// The window came on an output of another scale: everything is drawn again
// at the new one, so that it is sharp there.
void
BWindow::_ScaleChanged(BMessage* message)
{
	Data* d = fData.get();
	// A missing field yields the present scale, and the next test then ignores the message.
	int32 scale = message->GetInt32("scale", d->scale);
	if (scale < 1 || scale == d->scale)
		return;
	d->scale = scale;
	WindowPrivate::SizeFrameBuffer(this);
	d->painter.SetTarget(&d->frameBuffer);
	d->painter.SetScale(scale);
	WindowPrivate::Invalidate(this, pixel_rect(Bounds()));
}

void
BWindow::_Sync(BMessage* message)
{
	// Whoever waits wants to see the drawing done.
	DispatchMessagesDone();
	message->SendReply(B_REPLY);
}

void
BWindow::MessageReceived(BMessage* message)
{
	if (message->what == B_KEY_DOWN) {
		const char* bytes = message->GetString("bytes", "");
		// The second byte must end the string, so a longer sequence that merely begins with escape
		// doesn't close the window.
		if (bytes[0] == B_ESCAPE && bytes[1] == '\0'
			&& (fData->flags & B_CLOSE_ON_ESCAPE) != 0) {
			PostMessage(B_QUIT_REQUESTED);
			return;
		}
		BView* button = fData->defaultButton;
		// A button that has the focus gets its keys from WindowInput, so it is left out here. The
		// inDefaultKey flag stops a loop: a button that passes Enter on to the window would
		// otherwise be pressed again from here without end.
		if (bytes[0] == B_ENTER && bytes[1] == '\0' && button != NULL
			&& button != fData->input.Focus() && !fData->inDefaultKey) {
			fData->inDefaultKey = true;
			button->KeyDown(bytes, 1);
			fData->inDefaultKey = false;
		}
		return;
	}
	BLooper::MessageReceived(message);
}

// #pragma mark - WindowPrivate

void
WindowPrivate::ForgetViews(BWindow* window, const BView* root)
{
	// Drops each pointer the window keeps into root's subtree: input targets, default button,
	// parents with moved children. One left behind would be used by the next event or update after
	// its view is gone.
	BWindow::Data* w = window->fData.get();
	w->input.Forget(root);
	if (ViewPrivate::InSubtree(root, w->defaultButton))
		w->defaultButton = NULL;
	std::vector<BView*>& moved = w->movedParents;
	moved.erase(std::remove_if(moved.begin(), moved.end(),
					[root](BView* parent) {
						return ViewPrivate::InSubtree(root, parent);
					}),
		moved.end());
}

// What children's moves since the last update uncovered or covered, one
// area per parent.
void
WindowPrivate::InvalidateChildMoves(BWindow* window)
{
	std::vector<BView*> parents;
	// Swapped out first, so that moves noted during the walk go to a fresh list and don't disturb
	// the iteration.
	parents.swap(window->fData->movedParents);
	for (BView* parent : parents)
		ViewPrivate::InvalidateChildMoves(parent);
}

void
WindowPrivate::NoteChildMoves(BWindow* window, BView* parent)
{
	BWindow::Data* d = window->fData.get();
	d->movedParents.push_back(parent);
	// On the window's own thread no wake-up is needed, since drawing is considered after each
	// message.
	if (d->running && !d->updatePosted && !window_thread(window)) {
		d->updatePosted = true;
		window->PostMessage(kMsgUpdate);
	}
}

void
WindowPrivate::Invalidate(BWindow* window, const IntRect& area)
{
	BWindow::Data* d = window->fData.get();
	if (area.IsValid())
		d->dirty.Include(area);
	else if (d->dirty.IsEmpty())
		return;
	// Many small areas cost more to walk than one that holds them all.
	if (d->dirty.CountRects() > 32)
		d->dirty.Set(d->dirty.Frame());
	// Before Show() starts the loop nothing is posted: the area waits in dirty, and Show()
	// invalidates the whole window then.
	if (d->running && !d->updatePosted && !window_thread(window))
		post_update(window);
}

void
WindowPrivate::AddDamage(BWindow* window, const IntRect& area)
{
	BWindow::Data* d = window->fData.get();
	if (!area.IsValid())
		return;
	d->damage.Include(area);
	// The joined frame may cover pixels that didn't change; showing those again costs time but
	// alters nothing.
	if (d->damage.CountRects() > 32)
		d->damage.Set(d->damage.Frame());
	if (d->running && !d->updatePosted && !window_thread(window))
		post_update(window);
}

void
WindowPrivate::SizeFrameBuffer(BWindow* window)
{
	BWindow::Data* d = window->fData.get();
	BRect bounds = window->Bounds();
	// The 1 counts the last edge: bounds of width 199 need 200 columns, which at scale 2 makes
	// 400.
	d->frameBuffer.SetSize((bounds.IntegerWidth() + 1) * d->scale,
		(bounds.IntegerHeight() + 1) * d->scale);
}

// Gives device pixels, at the window's scale. On false, into is left as it was.
bool
WindowPrivate::CopyPixels(BWindow* window, FrameBuffer* into)
{
	if (!window->fData->frameBuffer.IsValid())
		return false;
	*into = window->fData->frameBuffer;
	return true;
}

// A painter of its own, so that its origin and clipping don't disturb the one used for updates. It
// draws into the window's buffer and must not outlive it; NULL means there is no valid buffer.
// What it draws isn't marked for presenting here.
std::unique_ptr<Painter>
WindowPrivate::PainterFor(BWindow* window, BPoint origin,
	const IntRect& visible)
{
	BWindow::Data* d = window->fData.get();
	if (!d->frameBuffer.IsValid())
		return NULL;
	std::unique_ptr<Painter> painter(new Painter(&d->frameBuffer));
	painter->SetScale(d->scale);
	painter->SetOrigin(origin);
	painter->SetClipping(ClipRegion(visible));
	return painter;
}

bool
WindowPrivate::StartDrag(BWindow* window, const BMessage& message,
	BRect screenRect, BPoint offset, const BMessenger& replyTo,
	std::vector<uint32> picture, BHandler* replyHandler)
{
	BPrivate::Desktop* desktop = window->fData->desktop;
	if (desktop == NULL)
		return false;
	// A device that hands the drag to other programs itself offers the
	// file a row's drag stands for; the message names none.
	std::string file;
	// For other desktops the path stays empty.
	if (desktop->OwnsDrags())
		file = BPrivate::drag_file_path(message, replyHandler);
	desktop->StartDrag(message, screenRect, offset, replyTo, std::move(picture),
		file);
	// Says that the desktop was given the drag, not how the drag ends.
	return true;
}
