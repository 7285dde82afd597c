#ifndef _REPLICANT_LIMITS_H
#define _REPLICANT_LIMITS_H

#include <Message.h>
#include <SupportDefs.h>

namespace BPrivate {

// The bounds of what a shelf keeps: far beyond any real replicant (a folder
// view's archive is under a kilobyte), near enough that an archive made to
// hurt (megabytes of text, tens of thousands of child views, a bitmap of
// gigabytes, NaN frames) is refused before anything is made from it.
class ReplicantLimits {
public:
	static const size_t kMaxArchiveSize = 256 * 1024;
	// Views in one archive, the replicant and its children at every depth.
	static const int32 kMaxViews = 1000;
	// Nested messages, for a tree that is deep without being big.
	static const int32 kMaxDepth = 32;
	// A bitmap's sides and the bytes of its pixels.
	static const int32 kMaxBitmapSide = 4096;
	static const size_t kMaxBitmapBytes = 16 * 1024 * 1024;
	// Coordinates of frames and points.
	static constexpr float kMaxCoordinate = 100000;
	// Replicants in one shelf, so that its file stays within its own bound.
	static const int32 kMaxReplicants = 200;
	// The shelf's file: every replicant at its biggest, with room to spare.
	static const size_t kMaxShelfFileSize = 64 * 1024 * 1024;

	// B_OK when the archive is within every bound; B_NOT_ALLOWED when not.
	static status_t Check(const BMessage* archive);
};

} // namespace BPrivate

#endif
