#ifndef _REPLICANT_PLACEHOLDER_H
#define _REPLICANT_PLACEHOLDER_H

#include <Message.h>
#include <String.h>
#include <View.h>

namespace BPrivate {

// Stands in a shelf for a replicant whose class cannot be found (its
// program is not installed, or not any more): a small box naming what is
// missing, where the replicant stood. The shelf keeps the replicant's own
// archive, so that it is saved as it was and comes back once its program
// does; the placeholder's dragger menu removes it.
class ReplicantPlaceholder : public BView {
public:
	explicit ReplicantPlaceholder(const BMessage* archive);

	// The signature (or, without one, the class) the archive needs.
	const char* Missing() const { return fMissing.String(); }

	// The replicant's own archive: dragged elsewhere, it is the replicant
	// that travels.
	status_t Archive(BMessage* data, bool deep = true) const override;
	void Draw(BRect updateRect) override;
	void MessageReceived(BMessage* message) override;

private:
	BMessage fArchive;
	BString fMissing;
	BString fLabel;
};

} // namespace BPrivate

#endif
