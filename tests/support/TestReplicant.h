#ifndef _TEST_REPLICANT_H
#define _TEST_REPLICANT_H

#include <Message.h>
#include <String.h>
#include <View.h>

#include <atomic>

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

private:
	BString fText;
	// How many times the replicant has been re-created from an archive.
	int32 fGeneration = 0;
};

#endif
