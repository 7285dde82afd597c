#ifndef _VIEW_DATA_H
#define _VIEW_DATA_H

// What BView and BWindow keep about each other; inside the interface kit.

#include <Font.h>
#include <View.h>
#include <Window.h>

#include "display/Desktop.h"
#include "interface/ChildIndex.h"
#include "interface/ViewPool.h"
#include "interface/WindowInput.h"
#include "render/ClipRegion.h"
#include "render/FrameBuffer.h"
#include "render/Painter.h"

#include <memory>
#include <string>
#include <vector>

struct BView::Data {
	static void* operator new(size_t size)
	{
		return BPrivate::ViewPool::Allocate(size);
	}
	static void operator delete(void* data, size_t size)
	{
		BPrivate::ViewPool::Free(data, size);
	}

	uint32 resizingMode = 0;
	bool hidden = false;
	bool isTopView = false;

	BPrivate::ChildList children;
	// Counts children coming and going, so that a walk can tell.
	uint32 childrenVersion = 0;
	// Made once the view has many children.
	std::unique_ptr<BPrivate::ChildIndex> childIndex;
	// How many children follow a side or the centre of this view when it
	// is resized: with none, a resize looks at no child.
	uint32 followingChildren = 0;
	// What children's moves uncovered or covered since the window last
	// heard of it (this view's coordinates): a layout that places every row
	// again is one area to invalidate, not one per row.
	BRect movedArea;
	bool movesPending = false;

	rgb_color viewColor = {216, 216, 216, 255};
	rgb_color highColor = {0, 0, 0, 255};
	rgb_color lowColor = {216, 216, 216, 255};
	drawing_mode drawingMode = B_OP_COPY;
	float penSize = 1;
	BPoint pen;
	BFont font;

	// Set while the window's update draws this view.
	Painter* painter = NULL;

	// Dropped archives and other messages nobody handled go here before
	// the next handler (a shelf on its container view).
	BHandler* dropHandler = NULL;

	// What a drag started with a bitmap shows (0xAARRGGBB), on its way to
	// the screen.
	std::vector<uint32> dragPicture;
};

struct BWindow::Data {
	BRect frame; // screen coordinates
	std::string title;
	window_type type = B_TITLED_WINDOW;
	window_look look = B_TITLED_WINDOW_LOOK;
	window_feel feel = B_NORMAL_WINDOW_FEEL;
	uint32 flags = 0;
	uint32 workspaces = B_CURRENT_WORKSPACE;

	explicit Data(BWindow* window) :
		input(window)
	{
	}

	BView* topView = NULL;
	BView* defaultButton = NULL;
	// Pointer, keys and drops, with what they keep between events.
	BPrivate::WindowInput input;
	bool inDefaultKey = false;
	bool active = false;
	// Of the shortcuts every window has (command-Q, command-W), those the
	// window has given up, by their lower-case keys.
	std::string removedShortcuts;

	BPrivate::Desktop* desktop = NULL;
	int32 screenId = -1;
	bool running = false;
	bool hidden = true;
	bool quitting = false;
	bool updatePosted = false;
	bigtime_t lastDrawn = 0;
	// Presented to a backend that paces frames, which has not taken the
	// next one yet: updates wait (gather in dirty and damage) until its
	// kMsgFrameReady.
	bool frameOwed = false;
	// Views whose children moved since the last update (movesPending).
	std::vector<BView*> movedParents;

	// The screen's scale: the framebuffer holds frame x scale device pixels
	// (DisplayScale.h); dirty and damage count the kits' units.
	int32 scale = 1;
	FrameBuffer frameBuffer;
	ClipRegion dirty;
	ClipRegion damage; // drawn outside updates, to present
	Painter painter;
};

namespace BPrivate {

class ViewPrivate {
public:
	static BView::Data* DataOf(const BView* view) { return view->fData.get(); }
	// The view's frame, in its parent's coordinates.
	static const BRect& FrameOf(const BView* view) { return view->fFrame; }
	// Its bounds' left-top.
	static const BPoint& ScrollOf(const BView* view) { return view->fScroll; }
	static BView* ParentOf(const BView* view) { return view->fParent; }
	static void SetWindow(BView* view, BWindow* window)
	{
		view->fWindow = window;
	}
	static uint32 FlagsOf(const BView* view) { return view->fFlags; }
	static void SetDropHandler(BView* view, BHandler* handler)
	{
		view->fData->dropHandler = handler;
	}
	// The view's (0, 0) in its window's coordinates.
	static BPoint OriginInWindow(const BView* view);
	// The part of the window the view shows (its frame clipped by every
	// ancestor), in window coordinates; invalid when nothing shows.
	static IntRect VisibleRect(const BView* view);

	// The children of view whose frames meet area (view's coordinates), in
	// their order; through the view's index when it has many.
	static void ChildrenIn(const BView* view, const BRect& area,
		std::vector<BView*>* found);
	// A child of parent came, went, moved or changed size.
	static void ChildrenChanged(BView* parent, bool cameOrWent);
	// area (parent's coordinates) was uncovered or covered by a child's
	// move: it joins what the parent's children's moves have to invalidate.
	static void NoteChildMove(BView* parent, const BRect& area);
	// Invalidates what parent's children's moves uncovered or covered.
	static void InvalidateChildMoves(BView* parent);
	// Whether view is root or lies below it.
	static bool InSubtree(const BView* root, const BView* view)
	{
		for (const BView* v = view; v != NULL; v = v->fParent) {
			if (v == root)
				return true;
		}
		return false;
	}

private:
	static IntRect _VisibleRectDeep(const BView* view);
};

class WindowPrivate {
public:
	static BWindow::Data* DataOf(const BWindow* window)
	{
		return window->fData.get();
	}
	static WindowInput& InputOf(const BWindow* window)
	{
		return window->fData->input;
	}
	// The subtree of root leaves the window: nothing it keeps may name it.
	static void ForgetViews(BWindow* window, const BView* root);
	// area in window coordinates.
	static void Invalidate(BWindow* window, const IntRect& area);
	// parent's children moved (ViewPrivate::NoteChildMove): the next
	// update invalidates what they uncovered or covered first.
	static void NoteChildMoves(BWindow* window, BView* parent);
	static void InvalidateChildMoves(BWindow* window);
	static void AddDamage(BWindow* window, const IntRect& area);
	// Sizes the framebuffer for the window's bounds at its scale.
	static void SizeFrameBuffer(BWindow* window);
	// A copy of the window's pixels (device pixels); false when it has none.
	static bool CopyPixels(BWindow* window, FrameBuffer* into);
	// The deepest visible view at point (window coordinates), or NULL.
	static BView* ViewAt(const BWindow* window, BPoint point);

	// A painter on the window's pixels for drawing outside an update, its
	// origin and clipping set (window coordinates); NULL while the window
	// has no pixels.
	static std::unique_ptr<Painter> PainterFor(BWindow* window, BPoint origin,
		const IntRect& visible);
	// Hands a drag to the screen; false without one. replyHandler: the
	// handler replyTo names, in this window's thread's reach.
	static bool StartDrag(BWindow* window, const BMessage& message,
		BRect screenRect, BPoint offset, const BMessenger& replyTo,
		std::vector<uint32> picture, BHandler* replyHandler);
};

} // namespace BPrivate

#endif
