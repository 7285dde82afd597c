/*
 * Keeps a tree of views, with their frames, scrolling and drawing state, and turns changes to them
 * into areas of the window to repaint. A frame is in its parent's coordinates; window positions
 * are worked out by walking up the parents, adding each corner and taking off each scrolling
 * offset. Changes go through Invalidate, which clips to what is visible before telling the window,
 * while the moves of children are first gathered in their parent. Drawing calls load the view's
 * state into a painter through a DrawingScope and draw nothing when there is none.
 */
#include <View.h>

#include <Bitmap.h>
#include <Font.h>
#include <Message.h>
#include <Window.h>

#include "app/DragRecords.h"
#include "app/MessagePrivate.h"
#include "interface/BitmapPrivate.h"
#include "interface/ViewData.h"
#include "interface/ViewTree.h"

#include <algorithm>
#include <cstring>

using BPrivate::ViewPrivate;
using BPrivate::WindowPrivate;

// #pragma mark - construction

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags) :
	BHandler(name),
	fData(new Data)
{
	_Init(frame, resizingMode, flags);
}

// Rebuilds a view from the fields that Archive writes. A NULL archive gives an empty frame that
// follows the left and top sides.
BView::BView(BMessage* archive) :
	BHandler(archive),
	fData(new Data)
{
	BRect frame;
	int32 mode = B_FOLLOW_LEFT | B_FOLLOW_TOP;
	int32 flags = 0;
	if (archive != NULL) {
		archive->FindRect("_frame", &frame);
		archive->FindInt32("_resize_mode", &mode);
		archive->FindInt32("_flags", &flags);
	}
	_Init(frame, (uint32)mode, (uint32)flags);
	if (archive == NULL)
		return;

	archive->FindColor("_view_color", &fData->viewColor);
	archive->FindColor("_high_color", &fData->highColor);
	archive->FindColor("_low_color", &fData->lowColor);
	int32 mode32;
	// An archived mode outside the known range is ignored before the cast, and the default stays.
	// The pen size below is held to positive values in the same way.
	if (archive->FindInt32("_dmod", &mode32) == B_OK && mode32 >= B_OP_COPY
		&& mode32 <= B_OP_ALPHA)
		fData->drawingMode = (drawing_mode)mode32;
	float penSize;
	if (archive->FindFloat("_psize", &penSize) == B_OK && penSize > 0)
		fData->penSize = penSize;
	float fontSize;
	if (archive->FindFloat("_fsize", &fontSize) == B_OK)
		fData->font.SetSize(fontSize);
	fData->hidden = archive->GetBool("_hidden", false);

	BMessage child;
	for (int32 i = 0; archive->FindMessage("_views", i, &child) == B_OK; i++) {
		// An archive may name a class that is not a view, or one that cannot be made. Such an
		// entry is deleted and skipped, and the loop goes on with the next one.
		BArchivable* object = instantiate_object(&child);
		BView* view = dynamic_cast<BView*>(object);
		if (view != NULL)
			AddChild(view);
		else
			delete object;
	}
}

void*
BView::operator new(size_t size)
{
	// A derived class without operators of its own comes here too, so size is that of the whole
	// object, not of BView. Free gets the size again to match.
	return BPrivate::ViewPool::Allocate(size);
}

void
BView::operator delete(void* view, size_t size)
{
	BPrivate::ViewPool::Free(view, size);
}

void
BView::_Init(BRect frame, uint32 resizingMode, uint32 flags)
{
	// Frames start on whole pixels, as the kits round them.
	frame.left = roundf(frame.left);
	frame.top = roundf(frame.top);
	frame.right = roundf(frame.right);
	frame.bottom = roundf(frame.bottom);
	fFrame = frame;
	fData->resizingMode = resizingMode;
	fFlags = flags;
}

BView::~BView()
{
	// Leaves the parent's list and the window first, so that neither keeps a pointer to a view
	// that is being destroyed.
	if (fWindow != NULL || fParent != NULL)
		RemoveSelf();
	BPrivate::ChildList children;
	// Each child's destructor would call RemoveSelf and erase from the list being walked. Swapping
	// the list out and clearing fParent keeps the children from touching it.
	children.swap(fData->children);
	for (BView* child : children) {
		child->fParent = NULL;
		delete child;
	}
}

BArchivable*
BView::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BView"))
		return NULL;
	return new BView(archive);
}

status_t
BView::Archive(BMessage* data, bool deep) const
{
	status_t status = BHandler::Archive(data, deep);
	if (status != B_OK)
		return status;
	data->AddRect("_frame", fFrame);
	data->AddInt32("_resize_mode", (int32)fData->resizingMode);
	data->AddInt32("_flags", (int32)fFlags);
	data->AddColor("_view_color", fData->viewColor);
	data->AddColor("_high_color", fData->highColor);
	data->AddColor("_low_color", fData->lowColor);
	data->AddInt32("_dmod", (int32)fData->drawingMode);
	data->AddFloat("_psize", fData->penSize);
	data->AddFloat("_fsize", fData->font.Size());
	// Written only when set, since the constructor takes a missing field as not hidden.
	if (fData->hidden)
		data->AddBool("_hidden", true);
	if (!deep)
		return B_OK;
	for (BView* child : fData->children) {
		BMessage childArchive;
		// A child that fails to archive is left out, and the view itself still reports B_OK.
		if (child->Archive(&childArchive, true) == B_OK)
			data->AddMessage("_views", &childArchive);
	}
	return B_OK;
}

// #pragma mark - hooks

void
BView::AttachedToWindow()
{
}

void
BView::AllAttached()
{
}

void
BView::DetachedFromWindow()
{
}

void
BView::AllDetached()
{
}

void
BView::Draw(BRect updateRect)
{
}

void
BView::DrawAfterChildren(BRect updateRect)
{
}

void
BView::MouseDown(BPoint where)
{
}

void
BView::MouseUp(BPoint where)
{
}

void
BView::MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage)
{
}

void
BView::FrameMoved(BPoint newPosition)
{
}

void
BView::FrameResized(float newWidth, float newHeight)
{
}

void
BView::Pulse()
{
}

void
BView::WindowActivated(bool active)
{
}

void
BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Keys a view leaves alone are the window's (default button, Escape).
	BWindow* window = fWindow;
	if (window == NULL)
		return;
	// KeyDown can also be called outside the dispatch of a key. Only a current message that really
	// is B_KEY_DOWN is passed on, so the window never gets an unrelated one from here.
	BMessage* current = window->CurrentMessage();
	if (current != NULL && current->what == B_KEY_DOWN)
		window->MessageReceived(current);
}

void
BView::KeyUp(const char* bytes, int32 numBytes)
{
}

void
BView::MessageReceived(BMessage* message)
{
	// Only one receiver gets the message: the drop handler if there is one, else the next handler,
	// and the base class only when neither exists.
	if (fData->dropHandler != NULL) {
		fData->dropHandler->MessageReceived(message);
		return;
	}
	if (BHandler* next = NextHandler()) {
		next->MessageReceived(message);
		return;
	}
	BHandler::MessageReceived(message);
}

void
BView::SetNextHandler(BHandler* handler)
{
	BHandler::SetNextHandler(handler);
}

void
BView::MakeFocus(bool focus)
{
	BWindow* window = fWindow;
	if (window == NULL)
		return;
	BPrivate::WindowInput& input = WindowPrivate::InputOf(window);
	if (!focus) {
		input.ClearFocus(this);
		return;
	}
	BView* old = input.SetFocus(this);
	// A view that asks for the focus again gets itself back from SetFocus; without the second test
	// it would at once take the focus from itself.
	if (old != NULL && old != this)
		old->MakeFocus(false);
}

bool
BView::IsFocus() const
{
	return fWindow != NULL && WindowPrivate::InputOf(fWindow).Focus() == this;
}

// #pragma mark - hierarchy


namespace {

// Whether a view with resizing mode mode moves or changes size when its
// parent is resized: a side bound to the parent's far side or centre.
bool
follows_parent(uint32 mode)
{
	// The mode holds four bits for each side, from the top: left, top, right, bottom, the order in
	// which ResizeBy reads them. A side bound to the near side of the parent stays put and does
	// not count.
	auto follows = [](uint32 binding, uint32 farSide) {
		return binding == farSide || binding == _VIEW_CENTER_;
	};
	return follows((mode >> 12) & 0xf, _VIEW_RIGHT_)
		|| follows((mode >> 8) & 0xf, _VIEW_BOTTOM_)
		|| follows((mode >> 4) & 0xf, _VIEW_RIGHT_)
		|| follows(mode & 0xf, _VIEW_BOTTOM_);
}

} // namespace

void
BView::AddChild(BView* child, BView* before)
{
	// A child that already has a parent or a window is refused without a word; it has to be
	// removed there first. This keeps each view in one list at a time.
	if (child == NULL || child == this || child->fParent != NULL
		|| child->fWindow != NULL)
		return;
	BPrivate::ChildList& children = fData->children;
	// Appending, the common case, looks nothing up.
	if (before == NULL)
		children.push_back(child);
	else {
		// When before is not among the children, find gives end() and the child is appended.
		children.insert(std::find(children.begin(), children.end(), before),
			child);
	}
	child->fParent = this;
	// followingChildren must equal the number of children for which follows_parent holds, because
	// ResizeBy skips its loop at zero. RemoveSelf and SetResizingMode keep the same count.
	if (follows_parent(child->fData->resizingMode))
		fData->followingChildren++;
	ViewPrivate::ChildrenChanged(this, true);
	if (fWindow != NULL) {
		// Attached only once the child is in the list, linked and counted, so code run by
		// attaching finds the tree complete.
		BPrivate::ViewTree::Attach(fWindow, child);
		child->Invalidate();
	}
}

bool
BView::RemoveChild(BView* child)
{
	if (child == NULL || child->fParent != this)
		return false;
	return child->RemoveSelf();
}

bool
BView::RemoveSelf()
{
	BView* parent = fParent;
	if (parent == NULL) {
		// A view can be in a window without a parent. The window's top view is such a one but
		// cannot be removed this way, so it returns false.
		if (fWindow != NULL && !fData->isTopView) {
			BPrivate::ViewTree::Detach(fWindow, this);
			return true;
		}
		return false;
	}
	if (fWindow != NULL) {
		// What the view covered shows its parent again.
		parent->Invalidate(fFrame);
		// Detaching comes while the view is still in its parent's list and fParent is still set;
		// the links are undone only afterwards.
		BPrivate::ViewTree::Detach(fWindow, this);
	}
	BPrivate::ChildList& siblings = parent->fData->children;
	siblings.erase(std::remove(siblings.begin(), siblings.end(), this),
		siblings.end());
	if (follows_parent(fData->resizingMode))
		parent->fData->followingChildren--;
	ViewPrivate::ChildrenChanged(parent, true);
	fParent = NULL;
	return true;
}

int32
BView::CountChildren() const
{
	return (int32)fData->children.size();
}

BView*
BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fData->children.size())
		return NULL;
	return fData->children[index];
}

BView*
BView::NextSibling() const
{
	if (fParent == NULL)
		return NULL;
	const BPrivate::ChildList& siblings = fParent->fData->children;
	// Each call searches the list from its start, so walking n siblings this way takes on the
	// order of n * n steps. ChildAt goes straight to its entry.
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || it + 1 == siblings.end())
		return NULL;
	return *(it + 1);
}

BView*
BView::PreviousSibling() const
{
	if (fParent == NULL)
		return NULL;
	const BPrivate::ChildList& siblings = fParent->fData->children;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || it == siblings.begin())
		return NULL;
	return *(it - 1);
}

BView*
BView::Parent() const
{
	// The window's top view is the kits' hidden root: a window's direct
	// children have no parent.
	if (fParent != NULL && fParent->fData->isTopView)
		return NULL;
	return fParent;
}

BWindow*
BView::Window() const
{
	return fWindow;
}

BView*
BView::FindView(const char* name) const
{
	if (name == NULL)
		return NULL;
	// Depth first, in list order: a child is tested, then everything below it, then the next
	// child. The view's own name is not looked at, and the first of several equal names wins.
	for (BView* child : fData->children) {
		if (child->Name() != NULL && strcmp(child->Name(), name) == 0)
			return child;
		if (BView* found = child->FindView(name))
			return found;
	}
	return NULL;
}

// #pragma mark - geometry

BRect
BView::Bounds() const
{
	// The frame's size placed at the scrolling offset. A frame of (10, 10, 109, 59) scrolled to
	// (0, 20) has the bounds (0, 20, 99, 69).
	const BRect& frame = fFrame;
	return BRect(fScroll.x, fScroll.y, fScroll.x + frame.Width(),
		fScroll.y + frame.Height());
}

BRect
BView::Frame() const
{
	return fFrame;
}

namespace {

// What a child's move or resize uncovers or covers, in its parent. A child
// that is and stays outside what the parent shows costs this test and no
// more.
void
invalidate_in_parent(BView* parent, const BRect& area)
{
	// VisibleRect answers in window coordinates while area is in the parent's, so the origin is
	// taken off before comparing. With (100, 50, 299, 149) visible and the origin at (100, 30),
	// the parent shows (0, 20, 199, 119).
	IntRect visible = ViewPrivate::VisibleRect(parent);
	if (!visible.IsValid())
		return;
	BPoint origin = ViewPrivate::OriginInWindow(parent);
	BRect shown(visible.left - origin.x, visible.top - origin.y,
		visible.right - origin.x, visible.bottom - origin.y);
	if (area.Intersects(shown))
		parent->Invalidate(area);
}

} // namespace

void
BView::MoveBy(float dx, float dy)
{
	// The step is rounded, not the sum, so frames that start on whole pixels stay there. Steps of
	// 0.4 do nothing, however often they are repeated.
	dx = roundf(dx);
	dy = roundf(dy);
	if (dx == 0 && dy == 0)
		return;
	BRect old = fFrame;
	fFrame.OffsetBy(dx, dy);
	// Wanted without a window too, since the parent's child index would otherwise answer with the
	// old frame.
	if (fParent != NULL)
		ViewPrivate::ChildrenChanged(fParent, false);
	if (fWindow == NULL)
		return;
	// Old and new place go to the parent as one rectangle: a child at (0, 0, 9, 9) moved right by
	// 20 gives (0, 0, 29, 9). It is only noted here, so that moving many children ends in one
	// invalidation.
	if (fParent != NULL)
		ViewPrivate::NoteChildMove(fParent, old | fFrame);
	// The hook comes last, when the frame and the parent's records are already up to date, as it
	// may move or resize views itself.
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameMoved(fFrame.LeftTop());
}

void
BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void
BView::MoveTo(float x, float y)
{
	// A layout places every child again: one that stays costs nothing.
	const BRect& frame = fFrame;
	if (x == frame.left && y == frame.top)
		return;
	MoveBy(x - frame.left, y - frame.top);
}

namespace {

// How far a side bound to one side (or the centre) of its parent moves when
// the parent grows by delta.
float
follow_offset(uint32 binding, uint32 farSide, float delta)
{
	if (binding == farSide)
		return delta;
	// Half the growth, rounded away from zero at a half: a delta of 5 moves a centred side by 3,
	// and one of -5 by -3.
	if (binding == _VIEW_CENTER_)
		return roundf(delta / 2);
	return 0;
}

} // namespace

void
BView::ResizeBy(float dx, float dy)
{
	dx = roundf(dx);
	dy = roundf(dy);
	if (dx == 0 && dy == 0)
		return;
	BRect old = fFrame;
	fFrame.right += dx;
	fFrame.bottom += dy;

	// Children that follow none of this view's sides stay as they are.
	for (size_t i = 0;
		 fData->followingChildren > 0 && i < fData->children.size(); i++) {
		// Moving or resizing a child can call its hooks, which may change this list. So the loop
		// goes by index and tests the count and the size again at each turn.
		BView* child = fData->children[i];
		uint32 mode = child->fData->resizingMode;
		float left = follow_offset((mode >> 12) & 0xf, _VIEW_RIGHT_, dx);
		float top = follow_offset((mode >> 8) & 0xf, _VIEW_BOTTOM_, dy);
		float right = follow_offset((mode >> 4) & 0xf, _VIEW_RIGHT_, dx);
		float bottom = follow_offset(mode & 0xf, _VIEW_BOTTOM_, dy);
		// The move of the left and top sides is a move of the child, and only the rest is growth.
		// If dx is 20, a child with both sides bound right moves by 20; with only its right side
		// bound there it grows by 20. With dx 5 and both sides centred it moves by 3 and keeps its
		// width.
		if (left != 0 || top != 0)
			child->MoveBy(left, top);
		if (right - left != 0 || bottom - top != 0)
			child->ResizeBy(right - left, bottom - top);
	}

	if (fParent != NULL)
		ViewPrivate::ChildrenChanged(fParent, false);
	if (fWindow == NULL)
		return;
	// A size change repaints the whole view along with what it uncovers. Without a parent there is
	// nothing around the view to repaint.
	if (fParent != NULL)
		invalidate_in_parent(fParent, old | fFrame);
	else
		Invalidate();
	if ((fFlags & B_FRAME_EVENTS) != 0)
		FrameResized(fFrame.Width(), fFrame.Height());
}

void
BView::ResizeTo(float width, float height)
{
	// Width() is right - left, so a width of 99 covers the 100 pixels from 0 to 99.
	ResizeBy(width - fFrame.Width(), height - fFrame.Height());
}

void
BView::ScrollTo(float x, float y)
{
	// Children keep their frames when the view scrolls; their place in the window follows from
	// fScroll. It must be set before Invalidate, which reads the new bounds.
	fScroll.Set(roundf(x), roundf(y));
	Invalidate();
}

void
BView::ScrollTo(BPoint where)
{
	ScrollTo(where.x, where.y);
}

uint32
BView::ResizingMode() const
{
	return fData->resizingMode;
}

void
BView::SetResizingMode(uint32 mode)
{
	if (BView* parent = fParent) {
		uint32& following = parent->fData->followingChildren;
		// The old mode leaves the parent's count and the new one enters it, before the mode is
		// replaced. Once it is overwritten, nothing tells whether the view had been counted.
		following -= follows_parent(fData->resizingMode) ? 1 : 0;
		following += follows_parent(mode) ? 1 : 0;
	}
	fData->resizingMode = mode;
}

uint32
BView::Flags() const
{
	return fFlags;
}

void
BView::SetFlags(uint32 flags)
{
	fFlags = flags;
}

namespace {

// Where the view's (0, 0) lies in its parent: the frame's corner less the
// scrolling offset.
BPoint
offset_in_parent(const BView* view)
{
	const BRect& frame = ViewPrivate::FrameOf(view);
	const BPoint& scroll = ViewPrivate::ScrollOf(view);
	// With the frame's corner at (10, 10) and scrolling at (0, 20) this is (10, -10), so the point
	// (0, 20), the first one shown, lands on the corner at (10, 10).
	return BPoint(frame.left - scroll.x, frame.top - scroll.y);
}

} // namespace

void
BView::ConvertToParent(BPoint* point) const
{
	*point += offset_in_parent(this);
}

BPoint
BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void
BView::ConvertFromParent(BPoint* point) const
{
	*point -= offset_in_parent(this);
}

BPoint
BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void
BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(offset_in_parent(this));
}

BRect
BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void
BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(-offset_in_parent(this));
}

BRect
BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

BPoint
BPrivate::ViewPrivate::OriginInWindow(const BView* view)
{
	// The view's own (0, 0) is carried up one parent at a time. In a scrolled view this point may
	// lie outside the frame.
	BPoint origin(0, 0);
	for (const BView* v = view; v != NULL; v = v->fParent)
		v->ConvertToParent(&origin);
	return origin;
}

IntRect
BPrivate::ViewPrivate::VisibleRect(const BView* view)
{
	// From the top down, so that each frame is placed by one offset.
	const BView* chain[64];
	size_t depth = 0;
	for (const BView* v = view; v != NULL; v = v->fParent) {
		// One hidden ancestor hides everything below it. The result has right < left, which
		// callers recognise with IsValid().
		if (v->fData->hidden)
			return IntRect{0, 0, -1, -1};
		if (depth < sizeof(chain) / sizeof(chain[0]))
			chain[depth++] = v;
		else
			return _VisibleRectDeep(view);
	}
	// Large enough that the first frame alone decides. The halved limits keep right - left at
	// 2147483647, which still fits an int32.
	IntRect visible = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2,
		INT32_MAX / 2};
	BPoint origin(0, 0);
	for (size_t i = depth; i-- > 0;) {
		const BView::Data* data = chain[i]->fData.get();
		// A frame is relative to its parent, whose (0, 0) is in origin by now. The root's frame is
		// put at (0, 0), where window coordinates begin.
		BRect frame = chain[i]->fParent != NULL
			? chain[i]->fFrame.OffsetByCopy(origin.x, origin.y)
			: chain[i]->fFrame.OffsetToCopy(0, 0);
		visible = intersect_rects(visible, pixel_rect(frame));
		// Example: a view with the frame (10, 10, 109, 109) scrolled to (0, 20) leaves the origin
		// at (10, -10). Its child at (0, 0, 49, 49) is placed at (10, -10, 59, 39), and clipping
		// by the parent leaves (10, 10, 59, 39).
		origin = frame.LeftTop() - chain[i]->fScroll;
	}
	// Views may reach beyond the window. In a tree without a window only the frames clip.
	if (view->fWindow != NULL) {
		BRect bounds = view->fWindow->Bounds();
		visible = intersect_rects(visible, pixel_rect(bounds));
	}
	return visible;
}

// The same for views nested deeper than anyone draws.
IntRect
BPrivate::ViewPrivate::_VisibleRectDeep(const BView* view)
{
	IntRect visible = {INT32_MIN / 2, INT32_MIN / 2, INT32_MAX / 2,
		INT32_MAX / 2};
	for (const BView* v = view; v != NULL; v = v->fParent) {
		BRect frame = v->fParent != NULL ? v->fFrame
										 : v->fFrame.OffsetToCopy(0, 0);
		// Each level asks for its parent's origin, which walks up again, so the cost grows with
		// the square of the depth. VisibleRect avoids that by keeping its chain in a fixed array.
		if (v->fParent != NULL)
			frame.OffsetTo(OriginInWindow(v->fParent) + frame.LeftTop());
		visible = intersect_rects(visible, pixel_rect(frame));
	}
	if (view->fWindow != NULL) {
		BRect bounds = view->fWindow->Bounds();
		visible = intersect_rects(visible, pixel_rect(bounds));
	}
	return visible;
}

void
BPrivate::ViewPrivate::ChildrenIn(const BView* view, const BRect& area,
	std::vector<BView*>* found)
{
	BView::Data* data = view->fData.get();
	// Below kMinChildren a plain scan is used and no index is built. Edges count as inside, so a
	// child that shares only its border pixels with area is found as well.
	if (data->children.size() < ChildIndex::kMinChildren) {
		found->clear();
		for (BView* child : data->children) {
			const BRect& frame = child->fFrame;
			if (frame.left <= area.right && frame.right >= area.left
				&& frame.top <= area.bottom && frame.bottom >= area.top)
				found->push_back(child);
		}
		return;
	}
	// Made on the first search of a long list and kept from then on; ChildrenChanged only marks it
	// stale.
	if (data->childIndex == NULL)
		data->childIndex.reset(new ChildIndex);
	data->childIndex->Find(data->children, area, found);
}

void
BPrivate::ViewPrivate::NoteChildMove(BView* parent, const BRect& area)
{
	BView::Data* data = parent->fData.get();
	// Only the first move since the last repaint tells the window. Later ones just widen the area,
	// so laying out a hundred children makes one note to the window and not a hundred.
	if (data->movesPending) {
		data->movedArea = data->movedArea | area;
		return;
	}
	data->movedArea = area;
	data->movesPending = true;
	if (parent->fWindow != NULL)
		WindowPrivate::NoteChildMoves(parent->fWindow, parent);
}

void
BPrivate::ViewPrivate::InvalidateChildMoves(BView* parent)
{
	BView::Data* data = parent->fData.get();
	// Nothing is left to do when an Invalidate of the parent has taken the area along in the
	// meantime.
	if (!data->movesPending)
		return;
	// Cleared before the call below, which can reach BView::Invalidate, where a set flag would
	// join the same area in once more.
	data->movesPending = false;
	invalidate_in_parent(parent, data->movedArea);
}

void
BPrivate::ViewPrivate::ChildrenChanged(BView* parent, bool cameOrWent)
{
	BView::Data* data = parent->fData.get();
	// The version counts children that come or go, not moves or resizes. The index depends on the
	// frames as well, so it goes stale either way.
	if (cameOrWent)
		data->childrenVersion++;
	if (data->childIndex != NULL)
		data->childIndex->Invalidate();
}

void
BView::ConvertToScreen(BPoint* point) const
{
	*point += ViewPrivate::OriginInWindow(this);
	if (fWindow != NULL)
		*point += fWindow->Frame().LeftTop();
}

BPoint
BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void
BView::ConvertFromScreen(BPoint* point) const
{
	*point -= ViewPrivate::OriginInWindow(this);
	if (fWindow != NULL)
		*point -= fWindow->Frame().LeftTop();
}

BPoint
BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void
BView::ConvertToScreen(BRect* rect) const
{
	// Only the corner is converted and the rectangle moved there; a change of coordinates never
	// scales, so its size stays.
	BPoint leftTop = ConvertToScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect
BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void
BView::ConvertFromScreen(BRect* rect) const
{
	BPoint leftTop = ConvertFromScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect
BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

void
BView::Show()
{
	if (!fData->hidden)
		return;
	// The flag has to go first: while it is set VisibleRect is empty and Invalidate would do
	// nothing. Under a hidden parent nothing is repainted either.
	fData->hidden = false;
	Invalidate();
}

void
BView::Hide()
{
	if (fData->hidden)
		return;
	// The place the view leaves belongs to the parent, so the parent repaints it.
	if (fParent != NULL && fWindow != NULL)
		fParent->Invalidate(fFrame);
	fData->hidden = true;
}

bool
BView::IsHidden() const
{
	return IsHidden(NULL);
}

bool
BView::IsHidden(const BView* looking) const
{
	// The walk stops before looking, whose own hidden flag does not count, nor do those above it.
	// The window's state counts in any case; with NULL the walk goes up to the root.
	for (const BView* v = this; v != NULL && v != looking; v = v->fParent) {
		if (v->fData->hidden)
			return true;
	}
	if (fWindow != NULL)
		return fWindow->IsHidden();
	return false;
}

// #pragma mark - drawing state

void
BView::SetViewColor(rgb_color color)
{
	// The view colour is the only one of the three that repaints what is already shown, hence the
	// test for a real change. The high and low colours are read at the next drawing call.
	if (fData->viewColor == color)
		return;
	fData->viewColor = color;
	Invalidate();
}

void
BView::SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	SetViewColor(make_color(r, g, b, a));
}

rgb_color
BView::ViewColor() const
{
	return fData->viewColor;
}

void
BView::SetHighColor(rgb_color color)
{
	fData->highColor = color;
}

void
BView::SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	fData->highColor = make_color(r, g, b, a);
}

rgb_color
BView::HighColor() const
{
	return fData->highColor;
}

void
BView::SetLowColor(rgb_color color)
{
	fData->lowColor = color;
}

void
BView::SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a)
{
	fData->lowColor = make_color(r, g, b, a);
}

rgb_color
BView::LowColor() const
{
	return fData->lowColor;
}

void
BView::SetDrawingMode(drawing_mode mode)
{
	fData->drawingMode = mode;
}

drawing_mode
BView::DrawingMode() const
{
	return fData->drawingMode;
}

void
BView::SetPenSize(float size)
{
	// Zero and negative sizes are ignored and the old size stays.
	if (size > 0)
		fData->penSize = size;
}

float
BView::PenSize() const
{
	return fData->penSize;
}

void
BView::MovePenTo(BPoint point)
{
	fData->pen = point;
}

void
BView::MovePenTo(float x, float y)
{
	fData->pen.Set(x, y);
}

void
BView::MovePenBy(float dx, float dy)
{
	fData->pen += BPoint(dx, dy);
}

BPoint
BView::PenLocation() const
{
	return fData->pen;
}

void
BView::SetFont(const BFont* font, uint32 mask)
{
	if (font == NULL)
		return;
	// The size is the only property kept apart; the others travel with
	// the face.
	if (mask == B_FONT_ALL || (mask & ~B_FONT_SIZE) != 0) {
		float size = fData->font.Size();
		fData->font = *font;
		// The whole font was copied, so the old size is put back when the caller did not ask for
		// the size. Setting only the face from a 24 point font on a 12 point view keeps 12.
		if ((mask & B_FONT_SIZE) == 0)
			fData->font.SetSize(size);
	} else if ((mask & B_FONT_SIZE) != 0) {
		fData->font.SetSize(font->Size());
	}
	Invalidate();
}

void
BView::GetFont(BFont* font) const
{
	if (font != NULL)
		*font = fData->font;
}

void
BView::GetFontHeight(font_height* height) const
{
	if (height != NULL)
		fData->font.GetHeight(height);
}

float
BView::StringWidth(const char* string) const
{
	return fData->font.StringWidth(string);
}

float
BView::StringWidth(const char* string, int32 length) const
{
	return fData->font.StringWidth(string, length);
}

// #pragma mark - drawing

namespace BPrivate {

// The painter for a drawing call: the update's while the window draws the
// view, otherwise one clipped to what the view shows, whose pixels are
// presented after the current message. NULL when nothing can be drawn.
class DrawingScope {
public:
	DrawingScope(BView* view, BView::Data* data) :
		fPainter(NULL),
		fDirect(false)
	{
		// While the window draws this view, the painter is already set up and the window takes
		// care of showing the result, so no damage is added.
		if (data->painter != NULL) {
			fPainter = data->painter;
		} else if (view->Window() != NULL && view->Window()->IsLocked()) {
			// Outside an update the window must be locked; otherwise fPainter stays NULL and the
			// call draws nothing. The same happens when the view is hidden or clipped away.
			IntRect visible = ViewPrivate::VisibleRect(view);
			if (!visible.IsValid())
				return;
			// A painter of its own: this may run inside another view's
			// Draw, whose painter must keep its origin and clipping.
			fOwnPainter = WindowPrivate::PainterFor(view->Window(),
				ViewPrivate::OriginInWindow(view), visible);
			fPainter = fOwnPainter.get();
			if (fPainter == NULL)
				return;
			fDirect = true;
			fVisible = visible;
			fWindow = view->Window();
		}
		if (fPainter == NULL)
			return;
		// The state is loaded for every call, so a setter on the view takes effect at the next
		// drawing call, even in the middle of Draw.
		fPainter->SetHighColor(data->highColor);
		fPainter->SetLowColor(data->lowColor);
		fPainter->SetDrawingMode(data->drawingMode);
		fPainter->SetFont(data->font.FaceID(), data->font.Size());
		fPainter->SetPenSize(data->penSize);
	}

	~DrawingScope()
	{
		// The whole visible part of the view is reported, however little was drawn. Several calls
		// in one message simply report it again.
		if (fDirect)
			WindowPrivate::AddDamage(fWindow, fVisible);
	}

	Painter* operator->() const { return fPainter; }
	// Must be tested before -> is used, which would otherwise go through a NULL pointer.
	explicit operator bool() const { return fPainter != NULL; }

private:
	// Borrowed from the update, or pointing at fOwnPainter, which then lives as long as the scope.
	Painter* fPainter;
	std::unique_ptr<Painter> fOwnPainter;
	bool fDirect;
	IntRect fVisible;
	BWindow* fWindow = NULL;
};

} // namespace BPrivate

using BPrivate::DrawingScope;

void
BView::FillRect(BRect rect, ::pattern p)
{
	DrawingScope painter(this, fData.get());
	if (painter)
		painter->FillRect(rect, p);
}

void
BView::StrokeRect(BRect rect, ::pattern p)
{
	DrawingScope painter(this, fData.get());
	if (painter)
		painter->StrokeRect(rect, p);
}

void
BView::StrokeLine(BPoint toPoint, ::pattern p)
{
	StrokeLine(fData->pen, toPoint, p);
}

void
BView::StrokeLine(BPoint fromPoint, BPoint toPoint, ::pattern p)
{
	// The pen moves even when nothing can be drawn, so a chain of StrokeLine(toPoint) calls keeps
	// its path. fromPoint is a copy, so the overload that starts at the pen still draws from the
	// old place.
	fData->pen = toPoint;
	DrawingScope painter(this, fData.get());
	if (painter)
		painter->StrokeLine(fromPoint, toPoint, p);
}

void
BView::DrawString(const char* string, BPoint point, escapement_delta* delta)
{
	DrawString(string, -1, point, delta);
}

void
BView::DrawString(const char* string, escapement_delta* delta)
{
	DrawString(string, -1, fData->pen, delta);
}

void
BView::DrawString(const char* string, int32 length, BPoint point,
	escapement_delta* delta)
{
	if (string == NULL)
		return;
	float advance;
	{
		// The block ends the scope, and with it reports the damage, before the pen is moved.
		DrawingScope painter(this, fData.get());
		if (painter)
			advance = painter->DrawString(string, length, point);
		else
			advance = fData->font.StringWidth(string,
				length < 0 ? (int32)strlen(string) : length);
	}
	fData->pen = BPoint(point.x + advance, point.y);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BPoint where)
{
	if (bitmap == NULL)
		return;
	BRect bounds = bitmap->Bounds();
	// Source and destination have the same size, so the bitmap is drawn unscaled. Bounds that
	// start elsewhere than (0, 0) shift the result by that much.
	DrawBitmap(bitmap, bounds, bounds.OffsetByCopy(where.x, where.y));
}

void
BView::DrawBitmap(const BBitmap* bitmap)
{
	DrawBitmap(bitmap, fData->pen);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect destRect)
{
	if (bitmap == NULL)
		return;
	DrawBitmap(bitmap, bitmap->Bounds(), destRect);
}

void
BView::DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect)
{
	if (bitmap == NULL)
		return;
	DrawingScope painter(this, fData.get());
	if (!painter)
		return;
	// On a HiDPI screen a larger picture of the bitmap may stand in.
	BRect source = srcRect;
	// source goes in by pointer so that it can be fitted to the picture chosen; the rectangle
	// passed on must be this one and not srcRect. destRect stays in view coordinates.
	BitmapSource pixels = BPrivate::BitmapPrivate::SourceFor(bitmap,
		painter->Scale(), painter->DrawingMode(), &source);
	painter->DrawBitmap(pixels, source, destRect);
}

void
BView::Sync() const
{
}

void
BView::Flush() const
{
}

void
BView::Invalidate()
{
	Invalidate(Bounds());
}

void
BView::Invalidate(BRect rect)
{
	// Also returns for an invalid rectangle, before the pending moves are touched; they stay noted
	// for later.
	if (fWindow == NULL || !rect.IsValid())
		return;
	// What the children's moves touched goes with it, as one area.
	if (fData->movesPending) {
		fData->movesPending = false;
		rect = rect | fData->movedArea;
	}
	// The two steps together add OriginInWindow(this): first this view's corner and scrolling,
	// then the parent's origin. The result is in window coordinates, as VisibleRect is.
	rect = ConvertToParent(rect);
	BPoint origin = fParent != NULL ? ViewPrivate::OriginInWindow(fParent)
									: BPoint(0, 0);
	rect.OffsetBy(origin);
	IntRect area = intersect_rects(pixel_rect(rect),
		ViewPrivate::VisibleRect(this));
	// A hidden view, or a part scrolled or clipped out of sight, leaves an empty area, and the
	// window hears nothing.
	if (area.IsValid())
		BPrivate::WindowPrivate::Invalidate(fWindow, area);
}

// #pragma mark - events

status_t
BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	BWindow* window = fWindow;
	if (window == NULL)
		return B_ERROR;
	// Only pointer events can be captured here. A refused capture or a mask without them gives
	// B_ERROR; an empty mask gives B_OK and captures nothing.
	if ((mask & B_POINTER_EVENTS) != 0
		&& WindowPrivate::InputOf(window).Capture(this, options))
		return B_OK;
	return mask == 0 ? B_OK : B_ERROR;
}

namespace {

// A drag's bitmap as the screen shows it: 0xAARRGGBB, rows packed; empty
// when it cannot be read.
std::vector<uint32>
drag_picture(const BBitmap* bitmap)
{
	std::vector<uint32> picture;
	if (bitmap == NULL || bitmap->InitCheck() != B_OK)
		return picture;
	// The copy brings every colour space to four bytes a pixel, so the loop below has one layout
	// to read.
	BBitmap rgba(bitmap->Bounds(), B_RGBA32);
	if (rgba.InitCheck() != B_OK || rgba.ImportBits(bitmap) != B_OK)
		return picture;
	// Bounds name the first and last pixel: (0, 0, 31, 31) is 32 pixels wide.
	int32 width = (int32)rgba.Bounds().Width() + 1;
	int32 height = (int32)rgba.Bounds().Height() + 1;
	const uint8* bits = (const uint8*)rgba.Bits();
	for (int32 y = 0; y < height; y++) {
		// Rows are found by BytesPerRow(), since they may be padded; the picture itself has no
		// gaps.
		const uint8* pixel = bits + y * rgba.BytesPerRow();
		for (int32 x = 0; x < width; x++, pixel += 4) {
			// The bytes lie as blue, green, red, alpha: 0x10, 0x20, 0x30, 0xFF become 0xFF302010.
			picture.push_back((uint32)pixel[3] << 24 | (uint32)pixel[2] << 16
				| (uint32)pixel[1] << 8 | pixel[0]);
		}
	}
	return picture;
}

// Hands the screen the drag of message: dragRect in view's coordinates,
// held by the pointer at offset from its top left corner.
void
start_drag(BView* view, BMessage* message, BRect dragRect, BPoint offset,
	BHandler* replyTo)
{
	auto* data = ViewPrivate::DataOf(view);
	// The bitmap form's picture, when it called.
	std::vector<uint32> picture = std::move(data->dragPicture);
	// Taken and cleared ahead of the early return below, so that a picture from a drag that never
	// starts cannot turn up in a later one.
	data->dragPicture.clear();
	BWindow* window = view->Window();
	if (message == NULL || window == NULL)
		return;
	// The caller keeps its message; reply address and drag id go only into this copy. The old
	// delivery details are cleared first, as the message may itself have been received from
	// somewhere.
	BMessage copy(*message);
	BPrivate::MessagePrivate(&copy).ClearDelivery();
	BMessenger reply(replyTo != NULL ? replyTo : view);
	BPrivate::MessagePrivate(&copy).SetReplyTo(reply);
	// The record is made from the copy with its reply address already set, and the id it returns
	// then goes into the copy that is sent.
	BPrivate::MessagePrivate(&copy).SetDragId(BPrivate::DragRecords::Add(copy));
	WindowPrivate::StartDrag(window, copy, view->ConvertToScreen(dragRect),
		offset, reply, std::move(picture), replyTo != NULL ? replyTo : view);
}

} // namespace

void
BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	BWindow* window = fWindow;
	if (window == NULL) {
		fData->dragPicture.clear();
		return;
	}
	// The user took hold of the rectangle where the button went down; the
	// pointer may have gone some way before the drag begins.
	BPoint press = WindowPrivate::InputOf(window).PressWhere()
		- ViewPrivate::OriginInWindow(this);
	start_drag(this, message, dragRect, press - dragRect.LeftTop(), replyTo);
}

void
BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset,
	BHandler* replyTo)
{
	DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
}

void
BView::DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode,
	BPoint offset, BHandler* replyTo)
{
	// The bitmap only shows the drag; the screen follows the pointer. The
	// bitmap belongs to the caller's drag: the kits delete it.
	BRect rect = bitmap != NULL ? bitmap->Bounds() : BRect(0, 0, 0, 0);
	// The bitmap hangs from where the pointer is now, not from where the button went down as in
	// the rectangle form. With the pointer at (40, 40) and an offset of (8, 8) it starts at (32,
	// 32).
	BPoint pointer = fWindow != NULL
		? WindowPrivate::InputOf(fWindow).LastWhere()
			- ViewPrivate::OriginInWindow(this)
		: BPoint(0, 0);
	rect.OffsetTo(pointer - offset);
	// The pixels are copied out before the bitmap is deleted; start_drag picks them up from fData.
	// A NULL bitmap leaves an empty picture and a drag rectangle of one pixel.
	fData->dragPicture = drag_picture(bitmap);
	delete bitmap;
	// The caller's offset: where in the picture the pointer holds it.
	start_drag(this, message, rect, offset, replyTo);
}
