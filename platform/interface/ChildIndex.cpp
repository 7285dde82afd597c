#include "interface/ChildIndex.h"

#include "interface/ViewData.h"

#include <algorithm>

namespace BPrivate {

void
ChildIndex::_Build(const std::vector<BView*>& children)
{
	fByTop.clear();
	fByTop.reserve(children.size());
	fTallest = 0;
	for (size_t i = 0; i < children.size(); i++) {
		const BRect& frame = ViewPrivate::FrameOf(children[i]);
		fByTop.push_back(Entry{frame, i, children[i]});
		fTallest = std::max(fTallest, frame.Height());
	}
	std::sort(fByTop.begin(), fByTop.end(), [](const Entry& a, const Entry& b) {
		return a.frame.top < b.frame.top;
	});
	fValid = true;
}


void
ChildIndex::Find(const std::vector<BView*>& children, const BRect& area,
	std::vector<BView*>* found)
{
	found->clear();
	if (!fValid)
		_Build(children);

	// A child meeting the area starts at most the tallest child's height
	// above it.
	float lowest = area.top - fTallest;
	auto first = std::lower_bound(fByTop.begin(), fByTop.end(), lowest,
		[](const Entry& entry, float top) { return entry.frame.top < top; });
	std::vector<const Entry*> hits;
	for (auto entry = first; entry != fByTop.end(); ++entry) {
		const BRect& frame = entry->frame;
		if (frame.top > area.bottom)
			break;
		if (frame.bottom < area.top || frame.left > area.right
			|| frame.right < area.left)
			continue;
		hits.push_back(&*entry);
	}
	std::sort(hits.begin(), hits.end(),
		[](const Entry* a, const Entry* b) { return a->order < b->order; });
	for (const Entry* hit : hits)
		found->push_back(hit->view);
}

} // namespace BPrivate
