#ifndef _VIEW_TREE_H
#define _VIEW_TREE_H

// The walks over a window's tree of views: painting, hit-testing, and
// attaching and detaching a subtree. Runs on the window's thread.

#include <Point.h>

#include "render/ClipRegion.h"

#include <vector>

class BHandler;
class BView;
class BWindow;
class Painter;

namespace BPrivate {

class ViewTree {
public:
	// Draws root and its children where they meet region (window
	// coordinates); root's (0, 0) lies at the window's, and bounds is what
	// of the window it covers.
	static void Draw(Painter& painter, BView* root, const IntRect& bounds,
		const ClipRegion& region);
	// The deepest visible view at point (root's coordinates): root itself
	// when no child lies there.
	static BView* ViewAt(BView* root, BPoint point);

	// Gives the subtree of view to the window: handlers, hooks.
	static void Attach(BWindow* window, BView* view);
	static void Detach(BWindow* window, BView* view);

private:
	static void _Draw(Painter& painter, BView* view, BPoint origin,
		const IntRect& visible, const ClipRegion& region);
	// Detach's walk; the views whose handlers are to go join gone.
	static void _DetachTree(BWindow* window, BView* view,
		std::vector<BHandler*>* gone);
};

} // namespace BPrivate

#endif
