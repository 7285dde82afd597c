/*
 * Decides whether an archive is within the shelf's bounds by reading its fields, without
 * instantiating any object from it. Check tests the total size, then Walk goes through the fields,
 * with Message and Field calling each other for nested messages. The first value out of bounds
 * ends the walk, and the whole archive is refused.
 */
#include "interface/ReplicantLimits.h"

#include <Rect.h>
#include <TypeConstants.h>

#include <cmath>
#include <cstring>

namespace BPrivate {

namespace {

bool
is_sane(float value)
{
	// The limit itself passes on either side of zero; NaN and infinity do not.
	return std::isfinite(value)
		&& std::fabs(value) <= ReplicantLimits::kMaxCoordinate;
}

bool
rects_are_sane(const BMessage* message, const char* name, int32 count)
{
	for (int32 i = 0; i < count; i++) {
		BRect rect;
		if (message->FindRect(name, i, &rect) != B_OK || !is_sane(rect.left)
			|| !is_sane(rect.top) || !is_sane(rect.right)
			|| !is_sane(rect.bottom))
			return false;
	}
	return true;
}

bool
points_are_sane(const BMessage* message, const char* name, int32 count)
{
	for (int32 i = 0; i < count; i++) {
		BPoint point;
		if (message->FindPoint(name, i, &point) != B_OK || !is_sane(point.x)
			|| !is_sane(point.y))
			return false;
	}
	return true;
}

bool
numbers_are_finite(const BMessage* message, const char* name, type_code type,
	int32 count)
{
	for (int32 i = 0; i < count; i++) {
		float single = 0;
		double value = 0;
		// A float that cannot be read falls through to the second test, which refuses it because
		// its type is not double. Size does not matter here, only that the value is finite.
		if (type == B_FLOAT_TYPE
			&& message->FindFloat(name, i, &single) == B_OK)
			value = single;
		else if (type != B_DOUBLE_TYPE
			|| message->FindDouble(name, i, &value) != B_OK)
			return false;
		if (!std::isfinite(value))
			return false;
	}
	return true;
}

// A bitmap's archive declares its size apart from the pixels it brings:
// the size is what would be allocated.
bool
bitmap_is_sane(const BMessage* message)
{
	const char* className = message->GetString("class", "");
	if (strcmp(className, "BBitmap") != 0 && !message->HasInt32("_cspace"))
		return true;
	BRect frame;
	if (message->FindRect("_frame", &frame) != B_OK)
		return true;
	// Doubles, because 100000 by 100000 pixels at 4 bytes would overflow an int32. Edges are
	// inclusive: a frame from 0 to 2047 is 2048 wide, and 2048 * 2048 * 4 is exactly
	// kMaxBitmapBytes, which passes.
	double width = floor(frame.Width()) + 1;
	double height = floor(frame.Height()) + 1;
	double rowBytes = message->GetInt32("_rowbytes", (int32)(width * 4));
	return width > 0 && height > 0 && width <= ReplicantLimits::kMaxBitmapSide
		&& height <= ReplicantLimits::kMaxBitmapSide && rowBytes >= 0
		&& rowBytes * height <= ReplicantLimits::kMaxBitmapBytes
		&& width * height * 4 <= ReplicantLimits::kMaxBitmapBytes;
}

struct Walk {
	// Shared by the whole recursion, so the limit holds for the archive and not for each level.
	int32 views = 0;

	bool Message(const BMessage* message, int32 depth)
	{
		// The outermost message is at depth 0, so 32 levels below it pass and the next is refused.
		if (depth > ReplicantLimits::kMaxDepth || !bitmap_is_sane(message))
			return false;
		char* name;
		type_code type;
		int32 count;
		for (int32 i = 0;
			 message->GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK;
			 i++) {
			if (!Field(message, name, type, count, depth))
				return false;
		}
		return true;
	}

	bool Field(const BMessage* message, const char* name, type_code type,
		int32 count, int32 depth)
	{
		switch (type) {
			case B_RECT_TYPE:
				return rects_are_sane(message, name, count);
			case B_POINT_TYPE:
				return points_are_sane(message, name, count);
			case B_FLOAT_TYPE:
			case B_DOUBLE_TYPE:
				return numbers_are_finite(message, name, type, count);
			case B_MESSAGE_TYPE:
				break;
			default:
				// Strings and raw data pass unread; the size test in Check bounds them.
				return true;
		}
		bool children = strcmp(name, "_views") == 0;
		for (int32 i = 0; i < count; i++) {
			// Counting starts at 1, so 999 children pass and the next one makes 1001.
			if (children && ++views > ReplicantLimits::kMaxViews)
				return false;
			BMessage inner;
			if (message->FindMessage(name, i, &inner) != B_OK
				|| !Message(&inner, depth + 1))
				return false;
		}
		return true;
	}
};

} // namespace

status_t
ReplicantLimits::Check(const BMessage* archive)
{
	if (archive == NULL)
		return B_BAD_VALUE;
	ssize_t size = archive->FlattenedSize();
	if (size < 0 || (size_t)size > kMaxArchiveSize)
		return B_NOT_ALLOWED;
	// The replicant itself is one view.
	Walk walk;
	walk.views = 1;
	return walk.Message(archive, 0) ? B_OK : B_NOT_ALLOWED;
}

} // namespace BPrivate
