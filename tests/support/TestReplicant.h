#ifndef _TEST_REPLICANT_H
#define _TEST_REPLICANT_H

#include <Message.h>
#include <String.h>
#include <View.h>

#include <atomic>
#include <string>
#include <vector>

// An archivable view of the tests' own add-on image: a replicant that
// remembers a text and counts its about requests. Its archive names
// kSignature in "add_on", as an application's replicant names the
// application: a test records its images under that signature
// (register_app_images) for a shelf to find the class.
class TestReplicant : public BView {
public:
	static const char* const kSignature;

	TestReplicant(BRect frame, const char* text);
	TestReplicant(BMessage* archive);

	static BArchivable* Instantiate(BMessage* archive);
	status_t Archive(BMessage* data, bool deep = true) const override;
	void MessageReceived(BMessage* message) override;
	void Draw(BRect update) override;

	const char* Text() const { return fText.String(); }

	static std::atomic<int32> sAboutRequests;
	// Replicants made from archives, in this process.
	static std::atomic<int32> sMadeFromArchives;

private:
	BString fText;
	// How many times the replicant has been re-created from an archive.
	int32 fGeneration = 0;
};

// Archives no real replicant comes near, each with what is wrong with it,
// all of them of TestReplicant (or naming its signature) but for what is
// wrong: megabytes of text, thousands of child views, a huge bitmap,
// frames that are NaN, infinite or far off, classes of the platform's own.
struct OddArchive {
	std::string what;
	BMessage archive;
};
std::vector<OddArchive> odd_replicant_archives();

#endif
