#include "TestReplicant.h"

#include <AppDefs.h>

const char* const TestReplicant::kSignature
	= "application/x-vnd.tuckbox-shelfhosttest";
std::atomic<int32> TestReplicant::sAboutRequests{0};

TestReplicant::TestReplicant(BRect frame, const char* text) :
	BView(frame, "replicant", B_FOLLOW_NONE, B_WILL_DRAW),
	fText(text)
{
	SetViewColor(make_color(255, 255, 255));
}

TestReplicant::TestReplicant(BMessage* archive) :
	BView(archive)
{
	archive->FindString("text", &fText);
	fGeneration = archive->GetInt32("generation", 0) + 1;
}

BArchivable*
TestReplicant::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "TestReplicant"))
		return NULL;
	return new TestReplicant(archive);
}

status_t
TestReplicant::Archive(BMessage* data, bool deep) const
{
	status_t status = BView::Archive(data, deep);
	if (status == B_OK)
		status = data->AddString("text", fText);
	if (status == B_OK)
		status = data->AddInt32("generation", fGeneration);
	if (status == B_OK && !data->HasString("add_on"))
		status = data->AddString("add_on", kSignature);
	return status;
}

void
TestReplicant::MessageReceived(BMessage* message)
{
	if (message->what == B_ABOUT_REQUESTED) {
		sAboutRequests++;
		return;
	}
	BView::MessageReceived(message);
}

void
TestReplicant::Draw(BRect update)
{
	SetHighColor(make_color(0, 0, 255));
	StrokeRect(Bounds());
}
