/*
 * Round-trips a view through BMessage archives and builds the malformed archives that tests hand
 * to whatever restores replicants. Archive writes the text, the generation and the add-on
 * signature on top of BView's own fields, and the BMessage constructor, reached through
 * Instantiate, reads the text and generation back. The odd archives mostly start from good_archive
 * with one thing changed or added. The static counters are atomic and shared by every instance in
 * the process.
 */
#include "TestReplicant.h"

#include <AppDefs.h>
#include <Looper.h>
#include <StringView.h>

#include <cmath>
#include <limits>

const char* const TestReplicant::kSignature
	= "application/x-vnd.tuckbox-shelfhosttest";
std::atomic<int32> TestReplicant::sAboutRequests{0};
std::atomic<int32> TestReplicant::sMadeFromArchives{0};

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
	// A view built directly has generation 0, so its first restored copy is 1 and a copy of that
	// copy 2. An archive without the field counts as 0 too.
	fGeneration = archive->GetInt32("generation", 0) + 1;
	sMadeFromArchives++;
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
	// AddString appends to a name already in use, so the check keeps an archive from ending up
	// with two signatures.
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

namespace {

BMessage
good_archive()
{
	// BRect includes both edges, so this frame is 50 by 20 pixels (59 - 10 + 1 and 29 - 10 + 1).
	TestReplicant replicant(BRect(10, 10, 59, 29), "odd");
	BMessage archive(B_ARCHIVED_OBJECT);
	replicant.Archive(&archive, true);
	return archive;
}

BMessage
with_frame(BRect frame)
{
	BMessage archive = good_archive();
	// Replacing works only on a field that exists, so this relies on BView having archived its
	// frame under this name.
	archive.ReplaceRect("_frame", frame);
	return archive;
}

} // namespace

std::vector<OddArchive>
odd_replicant_archives()
{
	std::vector<OddArchive> odd;

	BMessage big = good_archive();
	big.ReplaceString("text", std::string(400 * 1024, 'x').c_str());
	odd.push_back({"400 KB of text", big});

	BMessage crowded = good_archive();
	BView child(BRect(0, 0, 1, 1), "child", B_FOLLOW_NONE, 0);
	BMessage childArchive;
	child.Archive(&childArchive, true);
	for (int i = 0; i < 1500; i++)
		crowded.AddMessage("_views", &childArchive);
	odd.push_back({"1500 child views", crowded});

	// Children of children: the count is of every view in the tree.
	BMessage nested = childArchive;
	// Each nested view counts itself and its 40 children, so the 30 added below make 30 * 41 =
	// 1230 views, though a look at the top level finds only 30.
	for (int i = 0; i < 40; i++)
		nested.AddMessage("_views", &childArchive);
	BMessage deep = good_archive();
	for (int i = 0; i < 30; i++)
		deep.AddMessage("_views", &nested);
	odd.push_back({"1230 views in two levels", deep});

	// Only the description of a bitmap, without pixels: the archive stays small, while a bitmap
	// made from it would need 8000 * 8000 * 4 = 256,000,000 bytes.
	BMessage bitmap;
	bitmap.AddString("class", "BBitmap");
	bitmap.AddRect("_frame", BRect(0, 0, 7999, 7999));
	bitmap.AddInt32("_cspace", 0x0008); // B_RGB32
	bitmap.AddInt32("_rowbytes", 8000 * 4);
	BMessage painted = good_archive();
	painted.AddMessage("picture", &bitmap);
	odd.push_back({"an 8000 x 8000 bitmap", painted});

	float nan = std::numeric_limits<float>::quiet_NaN();
	float infinity = std::numeric_limits<float>::infinity();
	odd.push_back({"a NaN frame", with_frame(BRect(nan, 10, 59, 29))});
	odd.push_back(
		{"an infinite frame", with_frame(BRect(10, 10, infinity, 29))});
	// Floats near 1e9 are 64 apart, so the right edge is stored as 1000000064 and the width is no
	// longer 49.
	odd.push_back({"a far frame", with_frame(BRect(1e9, 10, 1e9 + 49, 29))});
	BMessage nanPoint = good_archive();
	// The frame stays valid here; the NaN sits in an extra field that the replicant's constructor
	// does not read.
	nanPoint.AddPoint("where", BPoint(nan, 0));
	odd.push_back({"a NaN point", nanPoint});

	// The platform's own classes, passed off as the replicant's program's.
	BStringView label(BRect(0, 0, 99, 19), "label", "text");
	BMessage platformView(B_ARCHIVED_OBJECT);
	label.Archive(&platformView, true);
	platformView.AddString("add_on", TestReplicant::kSignature);
	odd.push_back({"a view class of the platform", platformView});
	// Written by hand, so no looper is created. BLooper is archivable but is not a view.
	BMessage looper(B_ARCHIVED_OBJECT);
	looper.AddString("class", "BLooper");
	looper.AddString("add_on", TestReplicant::kSignature);
	odd.push_back({"a looper", looper});

	BMessage unnamed = good_archive();
	unnamed.RemoveName("add_on");
	odd.push_back({"no add-on signature", unnamed});
	return odd;
}
