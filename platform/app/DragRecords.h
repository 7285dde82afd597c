#ifndef _DRAG_RECORDS_H
#define _DRAG_RECORDS_H

#include <Message.h>
#include <SupportDefs.h>

#include <memory>

namespace BPrivate {

// The drags this process has started lately, by an id drawn at random: a
// drop carries its drag's id to the target, the target's reply carries it
// back, and the reply's Previous() is the drag found here. A reply can
// name only a drag it was given, and only while it is among the last few.
class DragRecords {
public:
	// How many drags are kept, the newest replacing the oldest.
	static constexpr size_t kKept = 8;

	// Keeps a copy of drag; its id (never 0).
	static uint64 Add(const BMessage& drag);
	// The drag id names, NULL when it is not (or no longer) kept.
	static std::shared_ptr<const BMessage> Find(uint64 id);
};

} // namespace BPrivate

#endif
