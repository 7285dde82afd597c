#include "interface/ViewTree.h"

#include <View.h>
#include <Window.h>

#include "app/LooperPrivate.h"
#include "interface/ViewData.h"
#include "render/Painter.h"

namespace BPrivate {

namespace {

// Runs step on each child of parent that pending still names. The hooks
// that step runs may add, remove or delete children, so the walk reads the
// live list each time and never keeps a child it did not just find there;
// where the list changed before the cursor it looks again from the start.
template <typename Pending, typename Step>
void
walk_children(BView* parent, Pending pending, Step step)
{
	const ChildList& children = ViewPrivate::DataOf(parent)->children;
	size_t i = 0;
	while (i < children.size()) {
		BView* child = children[i];
		if (!pending(child)) {
			i++;
			continue;
		}
		step(child);
		if (i < children.size() && children[i] == child)
			i++;
		else
			i = 0;
	}
}

} // namespace

// #pragma mark - painting

void
ViewTree::Draw(Painter& painter, BView* root, const IntRect& bounds,
	const ClipRegion& region)
{
	_Draw(painter, root, BPoint(0, 0), bounds, region);
}

// Draws view and its children where they meet clip (window coordinates).
// origin is where the view's (0, 0) lies in the window; visible what of the
// window the view covers after its ancestors' clipping.
void
ViewTree::_Draw(Painter& painter, BView* view, BPoint origin,
	const IntRect& visible, const ClipRegion& region)
{
	BView::Data* data = ViewPrivate::DataOf(view);
	if (data->hidden)
		return;
	ClipRegion clip(region);
	clip.IntersectWith(visible);
	if (clip.IsEmpty())
		return;
	IntRect clipFrame = clip.Frame();

	painter.SetOrigin(origin);
	painter.SetClipping(clip);
	if (data->viewColor != B_TRANSPARENT_COLOR) {
		painter.SetHighColor(data->viewColor);
		painter.SetDrawingMode(B_OP_COPY);
		painter.FillRect(view->Bounds());
	}
	if ((ViewPrivate::FlagsOf(view) & B_WILL_DRAW) != 0) {
		BRect update(clipFrame.left - origin.x, clipFrame.top - origin.y,
			clipFrame.right - origin.x, clipFrame.bottom - origin.y);
		data->painter = &painter;
		view->Draw(update);
		data->painter = NULL;
	}

	// The update area in this view's coordinates, widened to whole pixels.
	BRect area(clipFrame.left - origin.x - 0.5f,
		clipFrame.top - origin.y - 0.5f, clipFrame.right - origin.x + 0.5f,
		clipFrame.bottom - origin.y + 0.5f);
	// Only the children in the area are looked at (through the view's index
	// of them when it has many). A Draw should not add or remove children;
	// if one does, the rest wait for the next update.
	std::vector<BView*> children;
	ViewPrivate::ChildrenIn(view, area, &children);
	uint32 version = data->childrenVersion;
	for (BView* child : children) {
		if (data->childrenVersion != version) {
			WindowPrivate::Invalidate(view->Window(), clipFrame);
			break;
		}
		BView::Data* childData = ViewPrivate::DataOf(child);
		if (childData->hidden)
			continue;
		BRect frame = ViewPrivate::FrameOf(child).OffsetByCopy(origin.x,
			origin.y);
		IntRect childVisible = intersect_rects(visible, pixel_rect(frame));
		if (!intersect_rects(childVisible, clipFrame).IsValid())
			continue;
		_Draw(painter, child, frame.LeftTop() - ViewPrivate::ScrollOf(child),
			childVisible, clip);
	}
}

// #pragma mark - hit-testing

BView*
ViewTree::ViewAt(BView* root, BPoint point)
{
	BView* view = root;
	BPoint local = point;
	std::vector<BView*> children;
	for (;;) {
		BView* hit = NULL;
		ViewPrivate::ChildrenIn(view, BRect(local, local), &children);
		// The last child is drawn last, so it is the one on top.
		for (auto it = children.rbegin(); it != children.rend(); ++it) {
			BView::Data* data = ViewPrivate::DataOf(*it);
			if (!data->hidden && ViewPrivate::FrameOf(*it).Contains(local)) {
				hit = *it;
				break;
			}
		}
		if (hit == NULL)
			return view;
		local = hit->ConvertFromParent(local);
		view = hit;
	}
}

// #pragma mark - attaching

void
ViewTree::Attach(BWindow* window, BView* view)
{
	BView::Data* data = ViewPrivate::DataOf(view);
	if (view->Window() != NULL)
		return;
	ViewPrivate::SetWindow(view, window);
	window->AddHandler(view);
	if (ViewPrivate::ParentOf(view) != NULL)
		view->SetNextHandler(ViewPrivate::ParentOf(view));
	else
		view->SetNextHandler(window);
	if (!data->isTopView)
		view->AttachedToWindow();
	// Children added by a hook attach themselves through AddChild.
	walk_children(
		view, [](BView* child) { return child->Window() == NULL; },
		[window](BView* child) { Attach(window, child); });
	if (!data->isTopView)
		view->AllAttached();
}

void
ViewTree::Detach(BWindow* window, BView* view)
{
	// The handlers go in one pass at the end: one by one, a window of many
	// views would take time by the square of their number to close.
	std::vector<BHandler*> gone;
	_DetachTree(window, view, &gone);
	LooperPrivate::RemoveHandlers(window, gone);
}

void
ViewTree::_DetachTree(BWindow* window, BView* view,
	std::vector<BHandler*>* gone)
{
	BView::Data* data = ViewPrivate::DataOf(view);
	if (view->Window() != window)
		return;
	if (!data->isTopView)
		view->DetachedFromWindow();
	walk_children(
		view, [window](BView* child) { return child->Window() == window; },
		[window, gone](BView* child) { _DetachTree(window, child, gone); });
	if (!data->isTopView)
		view->AllDetached();

	WindowPrivate::ForgetViews(window, view);
	gone->push_back(view);
	ViewPrivate::SetWindow(view, NULL);
}

} // namespace BPrivate
