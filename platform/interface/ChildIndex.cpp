#include "interface/ChildIndex.h"

#include "interface/ViewData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace BPrivate {

namespace {

// Below this many children a comparison sort is as quick.
const size_t kRadixMinChildren = 1024;

} // namespace

void
ChildIndex::_Build(const ChildList& children)
{
	fByTop.clear();
	fByTop.reserve(children.size());
	fTallest = 0;
	for (size_t i = 0; i < children.size(); i++) {
		const BRect& frame = ViewPrivate::FrameOf(children[i]);
		fByTop.push_back(Entry{frame, i, children[i]});
		fTallest = std::max(fTallest, frame.Height());
	}
	_SortByTop();
	fValid = true;
}


void
ChildIndex::_SortByTop()
{
	if (fByTop.size() >= kRadixMinChildren && _RadixSortByTop())
		return;
	std::sort(fByTop.begin(), fByTop.end(), [](const Entry& a, const Entry& b) {
		return a.frame.top < b.frame.top;
	});
}


// Frames lie on whole pixels, so the tops of a long list sort in linear time
// by their distance from the least one, 16 bits a pass: a list rebuilt
// after every change costs no n log n. False, with nothing changed, where a
// top is not a whole pixel or the tops span more than 32 bits.
bool
ChildIndex::_RadixSortByTop()
{
	float least = fByTop.front().frame.top;
	float most = least;
	for (const Entry& entry : fByTop) {
		float top = entry.frame.top;
		if (top != std::floor(top))
			return false;
		least = std::min(least, top);
		most = std::max(most, top);
	}
	if ((double)most - least > (double)UINT32_MAX)
		return false;

	size_t count = fByTop.size();
	std::vector<uint32_t> keys(count);
	for (size_t i = 0; i < count; i++)
		keys[i] = (uint32_t)((double)fByTop[i].frame.top - least);
	std::vector<Entry> sorted(count);
	std::vector<uint32_t> sortedKeys(count);
	for (int shift = 0; shift < 32; shift += 16) {
		std::vector<size_t> starts(65537, 0);
		for (uint32_t key : keys)
			starts[((key >> shift) & 0xffff) + 1]++;
		if (starts[1] == count)
			continue; // every key alike in these bits
		for (size_t bucket = 1; bucket < starts.size(); bucket++)
			starts[bucket] += starts[bucket - 1];
		for (size_t i = 0; i < count; i++) {
			size_t place = starts[(keys[i] >> shift) & 0xffff]++;
			sorted[place] = fByTop[i];
			sortedKeys[place] = keys[i];
		}
		fByTop.swap(sorted);
		keys.swap(sortedKeys);
	}
	return true;
}


void
ChildIndex::Find(const ChildList& children, const BRect& area,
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
