#ifndef _CHILD_INDEX_H
#define _CHILD_INDEX_H

#include <Rect.h>

#include "interface/ViewPool.h"

#include <vector>

class BView;

namespace BPrivate {

// A view's children, in their order.
typedef std::vector<BView*, ViewPoolAllocator<BView*>> ChildList;

// The children of a view by the top of their frames, so that the ones that
// meet an area are found without walking them all: a redraw of a long list
// costs what is visible, not what exists. Built when first asked after a
// child came, went, moved or changed size (the view says so through
// Invalidate); a few children are simply walked.
// Used on the window's thread only, like the views themselves.
class ChildIndex {
public:
	static constexpr size_t kMinChildren = 64;

	void Invalidate() { fValid = false; }

	// The children whose frames (in the parent's coordinates) meet area,
	// in the children's own order, into found (emptied first).
	void Find(const ChildList& children, const BRect& area,
		std::vector<BView*>* found);

private:
	struct Entry {
		BRect frame;
		size_t order;
		BView* view;
	};

	void _Build(const ChildList& children);
	void _SortByTop();
	bool _RadixSortByTop();

	std::vector<Entry> fByTop;
	float fTallest = 0;
	bool fValid = false;
};

} // namespace BPrivate

#endif
