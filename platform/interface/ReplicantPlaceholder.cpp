/*
 * Draws a small labelled box in place of a replicant that cannot be created, and carries that
 * replicant's archive unchanged. The constructor copies the archive and derives from it the name,
 * the label, the position and the size. An about request opens an alert with the same name.
 */
#include "interface/ReplicantPlaceholder.h"

#include <Alert.h>
#include <AppDefs.h>

#include <cmath>

namespace BPrivate {

namespace {

// Room for the text and the dragger at the right end.
const float kPadding = 5;
const float kDraggerRoom = 10;
const float kHeight = 19;

// An empty "add_on" counts as none, so the label falls back to the class.
BString
missing_name(const BMessage* archive)
{
	const char* name = archive->GetString("add_on", NULL);
	if (name == NULL || name[0] == '\0')
		name = archive->GetString("class", "an unknown class");
	return BString(name);
}

// The archive may hold NaN or infinite coordinates; those, like a missing frame, give the origin.
BPoint
saved_left_top(const BMessage* archive)
{
	BRect saved;
	if (archive->FindRect("_frame", &saved) == B_OK && std::isfinite(saved.left)
		&& std::isfinite(saved.top))
		return saved.LeftTop();
	return BPoint(0, 0);
}

} // namespace

ReplicantPlaceholder::ReplicantPlaceholder(const BMessage* archive) :
	BView(BRect(0, 0, 0, 0), "replicant placeholder", B_FOLLOW_NONE,
		B_WILL_DRAW),
	fArchive(*archive),
	fMissing(missing_name(archive))
{
	fLabel = "Missing: ";
	fLabel << fMissing;
	MoveTo(saved_left_top(archive));
	// Sized only now, as the width depends on the label: a text 100.3 wide gives 101 + 10 + 10 =
	// 121.
	ResizeTo(ceilf(StringWidth(fLabel.String())) + 2 * kPadding + kDraggerRoom,
		kHeight);
	SetViewColor(make_color(240, 240, 240));
}

status_t
ReplicantPlaceholder::Archive(BMessage* data, bool deep) const
{
	*data = fArchive;
	return B_OK;
}

void
ReplicantPlaceholder::Draw(BRect updateRect)
{
	BRect bounds = Bounds();
	SetHighColor(make_color(150, 150, 150));
	StrokeRect(bounds);
	SetHighColor(make_color(90, 90, 90));
	DrawString(fLabel.String(), BPoint(kPadding, 13));
}

void
ReplicantPlaceholder::MessageReceived(BMessage* message)
{
	if (message->what != B_ABOUT_REQUESTED) {
		BView::MessageReceived(message);
		return;
	}
	BString text;
	text << "This view needs " << fMissing
		 << ", which cannot be found. "
			"The shelf keeps it, and shows it again once that program is "
			"installed. Remove it through its handle's menu if it is no longer "
			"wanted.";
	BAlert* alert = new BAlert("Missing replicant", text.String(), "OK");
	// With a NULL invoker Go() returns at once, so the window's thread does not wait for the
	// button.
	alert->Go(NULL);
}

} // namespace BPrivate
