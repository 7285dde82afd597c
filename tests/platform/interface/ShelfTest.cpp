// Draggers and shelves: tearing a view off into a shelf, keeping it there.

#include "ShelfFixture.h"
#include "TestReplicant.h"

#include <Dragger.h>
#include <Entry.h>
#include <Shelf.h>
#include <Window.h>

#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ShelfTest : public ShelfFixture {
protected:
	BWindow* fSource = NULL;
	TestReplicant* fOriginal = NULL;

	void SetUp() override
	{
		ShelfFixture::SetUp();
		ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);

		// The source window at (0, 0) holds a replicant with a dragger in
		// its top-left corner; the shelf window stands at (300, 0).
		fSource = new BWindow(BRect(0, 0, 199, 99), "Source", B_TITLED_WINDOW,
			0);
		fOriginal = new TestReplicant(BRect(10, 10, 59, 39), "kept");
		fOriginal->AddChild(
			new BDragger(BRect(0, 0, 7, 7), fOriginal, B_FOLLOW_NONE));
		fSource->AddChild(fOriginal);
		fSource->Show();
		ShowShelfWindow(BRect(300, 0, 499, 199));
	}

	void TearDown() override
	{
		ShelfFixture::TearDown();
		if (fSource != NULL && fSource->Lock())
			fSource->Quit();
	}

	const entry_ref* Ref()
	{
		static entry_ref ref;
		EXPECT_EQ(get_ref_for_path(fShelfPath.c_str(), &ref), B_OK);
		return &ref;
	}

	// Presses the original's dragger 3 pixels into it, starts the drag
	// firstMove pixels further and lets go at a screen point: the drag
	// holds the outline of the target where the button went down, 3 pixels
	// into it.
	void TearOff(BPoint to, float firstMove = 3)
	{
		ASSERT_TRUE(BTesting::MovePointer(BPoint(10 + 3, 10 + 3)));
		ASSERT_TRUE(BTesting::PressButton());
		ASSERT_TRUE(BTesting::MovePointer(
			BPoint(10 + 3 + firstMove, 10 + 3 + firstMove)));
		ASSERT_TRUE(BTesting::MovePointer(to));
		ASSERT_TRUE(BTesting::ReleaseButton());
	}
};

int32
count_draggers(BView* view)
{
	int32 count = 0;
	for (int32 i = 0; BView* child = view->ChildAt(i); i++) {
		if (dynamic_cast<BDragger*>(child) != NULL)
			count++;
	}
	return count;
}

} // namespace

TEST_F(ShelfTest, DraggerTearsItsTargetOffIntoTheShelf)
{
	TearOff(BPoint(300 + 100, 50));
	ASSERT_EQ(CountReplicants(), 1);

	ASSERT_TRUE(fShelfWindow->Lock());
	BView* view = NULL;
	BMessage* archive = fShelf->ReplicantAt(0, &view);
	ASSERT_NE(archive, nullptr);
	EXPECT_EQ(archive->what, (uint32)B_ARCHIVED_OBJECT);
	TestReplicant* copy = dynamic_cast<TestReplicant*>(view);
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Text(), "kept");
	EXPECT_EQ(copy->Parent(), fContainer);
	// The copy's corner lands where the outline's was.
	EXPECT_EQ(copy->Frame(), BRect(97, 47, 146, 76));
	EXPECT_EQ(count_draggers(copy), 1);
	fShelfWindow->Unlock();

	// The original stays where it was.
	ASSERT_TRUE(fSource->Lock());
	EXPECT_EQ(fOriginal->Window(), fSource);
	fSource->Unlock();

	// A change is saved in the background: dirty until the save, done on
	// another thread, reports to the shelf's window (held here).
	ASSERT_TRUE(fShelfWindow->Lock());
	fShelf->SetDirty(true);
	EXPECT_TRUE(fShelf->IsDirty());
	fShelfWindow->Unlock();
	EXPECT_TRUE(BTesting::WaitFor([&]() {
		if (!fShelfWindow->Lock())
			return false;
		bool dirty = fShelf->IsDirty();
		fShelfWindow->Unlock();
		return !dirty;
	}));
}

TEST_F(ShelfTest, TornOffViewLandsWhereThePressHeldItAfterAFastFirstMove)
{
	TearOff(BPoint(300 + 100, 50), 12);
	ASSERT_EQ(CountReplicants(), 1);
	ASSERT_TRUE(fShelfWindow->Lock());
	BView* view = NULL;
	fShelf->ReplicantAt(0, &view);
	ASSERT_NE(view, nullptr);
	EXPECT_EQ(view->Frame().LeftTop(), BPoint(97, 47));
	fShelfWindow->Unlock();
}

TEST_F(ShelfTest, ShelfRestoresItsReplicantsFromItsFile)
{
	TearOff(BPoint(300 + 40, 60));
	TearOff(BPoint(300 + 120, 150));
	ASSERT_EQ(CountReplicants(), 2);
	DeleteShelf(); // saves
	struct stat info;
	ASSERT_EQ(stat(fShelfPath.c_str(), &info), 0);

	// A shelf of a fresh container on the same file: everything comes back
	// where it stood.
	ASSERT_TRUE(fShelfWindow->Lock());
	ReplaceContainer();
	fShelf = new BShelf(Ref(), fContainer);
	ASSERT_EQ(fShelf->CountReplicants(), 2);
	std::vector<BRect> frames;
	for (int32 i = 0; i < 2; i++) {
		BView* view = NULL;
		fShelf->ReplicantAt(i, &view);
		TestReplicant* copy = dynamic_cast<TestReplicant*>(view);
		ASSERT_NE(copy, nullptr);
		EXPECT_STREQ(copy->Text(), "kept");
		EXPECT_EQ(count_draggers(copy), 1);
		frames.push_back(copy->Frame());
	}
	fShelfWindow->Unlock();
	EXPECT_EQ(frames[0].LeftTop(), BPoint(37, 57));
	EXPECT_EQ(frames[1].LeftTop(), BPoint(117, 147));
}

TEST_F(ShelfTest, BrokenShelfFileRestoresNothingAndIsNotLost)
{
	DeleteShelf();
	FILE* file = fopen(fShelfPath.c_str(), "w");
	ASSERT_NE(file, nullptr);
	fputs("not a flattened message", file);
	fclose(file);

	ASSERT_TRUE(fShelfWindow->Lock());
	fShelf = new BShelf(Ref(), fContainer);
	EXPECT_EQ(fShelf->CountReplicants(), 0);
	fShelfWindow->Unlock();

	// What it held is kept aside, before a save writes a new file, and the
	// user is told where.
	EXPECT_NE(BTesting::WaitForWindow("Shelf file damaged"), nullptr);
	std::ifstream damaged(fShelfPath + ".damaged");
	std::string kept((std::istreambuf_iterator<char>(damaged)),
		std::istreambuf_iterator<char>());
	EXPECT_EQ(kept, "not a flattened message");
	TearOff(BPoint(300 + 100, 50));
	EXPECT_EQ(CountReplicants(), 1);
	DeleteShelf();
	struct stat info;
	EXPECT_EQ(stat(fShelfPath.c_str(), &info), 0);
	EXPECT_EQ(stat((fShelfPath + ".damaged").c_str(), &info), 0);
}

TEST_F(ShelfTest, DraggerMenuAsksForAboutAndRemovesTheReplicant)
{
	TearOff(BPoint(300 + 100, 50));
	ASSERT_EQ(CountReplicants(), 1);
	// The copy's dragger stands at its top-left, (394, 44) on the screen.
	int32 before = TestReplicant::sAboutRequests;
	ASSERT_TRUE(BTesting::Click(BPoint(400, 50), B_SECONDARY_MOUSE_BUTTON));
	BWindow* menu = BTesting::WaitForWindow("menu");
	ASSERT_NE(menu, nullptr);
	BRect frame = BTesting::WindowFrame(menu);
	ASSERT_TRUE(BTesting::Click(frame.LeftTop() + BPoint(10, 8))); // "About"
	EXPECT_TRUE(BTesting::WaitFor(
		[&]() { return TestReplicant::sAboutRequests == before + 1; }));
	EXPECT_TRUE(BTesting::WaitForNoWindow("menu"));

	ASSERT_TRUE(BTesting::Click(BPoint(400, 50), B_SECONDARY_MOUSE_BUTTON));
	menu = BTesting::WaitForWindow("menu");
	ASSERT_NE(menu, nullptr);
	frame = BTesting::WindowFrame(menu);
	ASSERT_TRUE(BTesting::Click(frame.LeftTop() + BPoint(10, 16 + 8)));
	EXPECT_TRUE(BTesting::WaitFor([&]() { return CountReplicants() == 0; }));
	ASSERT_TRUE(fShelfWindow->Lock());
	EXPECT_EQ(fContainer->CountChildren(), 0);
	fShelfWindow->Unlock();
}

TEST_F(ShelfTest, HiddenDraggersNeitherDrawNorDrag)
{
	ASSERT_TRUE(BDragger::AreDraggersDrawn());
	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(fSource, &pixels), B_OK);
	// A stripe of the dragger's hatch, inside the target's outline.
	rgb_color shown = pixels.ColorAt(11, 12);

	ASSERT_EQ(BDragger::HideAllDraggers(), B_OK);
	EXPECT_FALSE(BDragger::AreDraggersDrawn());
	ASSERT_TRUE(BTesting::WaitForIdle());
	ASSERT_EQ(BTesting::ReadPixels(fSource, &pixels), B_OK);
	rgb_color hidden = pixels.ColorAt(11, 12);
	EXPECT_NE(shown, hidden);
	EXPECT_EQ(hidden, make_color(255, 255, 255)); // the target's colour

	TearOff(BPoint(400, 50));
	EXPECT_EQ(CountReplicants(), 0);

	// The setting is the user's: kept in the configuration folder.
	struct stat info;
	EXPECT_EQ(stat((fFolder / "tuckbox/draggers").c_str(), &info), 0);
	ASSERT_EQ(BDragger::ShowAllDraggers(), B_OK);
	EXPECT_TRUE(BDragger::AreDraggersDrawn());
}

TEST_F(ShelfTest, DropsThatMakeNoViewAddNothing)
{
	BMessage unknown(B_ARCHIVED_OBJECT);
	unknown.AddString("class", "NoSuchReplicantClass");
	ASSERT_TRUE(BTesting::DropMessage(BPoint(400, 50), unknown));
	// An archivable that is no view is refused too.
	BMessage notAView(B_ARCHIVED_OBJECT);
	BArchivable plain;
	ASSERT_EQ(plain.Archive(&notAView), B_OK);
	ASSERT_TRUE(BTesting::DropMessage(BPoint(400, 50), notAView));
	EXPECT_EQ(CountReplicants(), 0);
	ASSERT_TRUE(fShelfWindow->Lock());
	EXPECT_EQ(fContainer->CountChildren(), 0);
	fShelfWindow->Unlock();
}

TEST_F(ShelfTest, ArchivesNoRealReplicantComesNearAreNeitherMadeShownNorSaved)
{
	int32 made = TestReplicant::sMadeFromArchives;
	for (const OddArchive& odd : odd_replicant_archives()) {
		SCOPED_TRACE(odd.what);
		ASSERT_TRUE(BTesting::DropMessage(BPoint(400, 50), odd.archive));
		EXPECT_EQ(CountReplicants(), 0);
	}
	// A real one after them: the drops before it were all handled.
	TearOff(BPoint(300 + 100, 50));
	ASSERT_EQ(CountReplicants(), 1);
	EXPECT_EQ(TestReplicant::sMadeFromArchives, made + 1);
	ASSERT_TRUE(fShelfWindow->Lock());
	EXPECT_EQ(fContainer->CountChildren(), 1);
	fShelfWindow->Unlock();

	DeleteShelf();
	ASSERT_TRUE(fShelfWindow->Lock());
	ReplaceContainer();
	fShelf = new BShelf(Ref(), fContainer);
	EXPECT_EQ(fShelf->CountReplicants(), 1);
	fShelfWindow->Unlock();
}

// Dragged by its dragger within its shelf, a replicant moves: the same view,
// one archive, the new place saved. Dragged onto another shelf, it is
// copied there and stays where it was.
TEST_F(ShelfTest, DraggerMovesAReplicantWithinItsShelfAndCopiesItToAnother)
{
	TearOff(BPoint(300 + 100, 50));
	ASSERT_EQ(CountReplicants(), 1);
	ASSERT_TRUE(fShelfWindow->Lock());
	BView* view = NULL;
	fShelf->ReplicantAt(0, &view);
	ASSERT_NE(view, nullptr);
	BPoint corner = BTesting::ToScreen(view, BPoint(0, 0));
	// How far up and left of the release a dropped replicant lands.
	BPoint landing = BPoint(400, 50) - corner;
	fShelfWindow->Unlock();

	// The copy's dragger is at its top-left corner.
	auto drag = [&](BPoint from, BPoint to) {
		ASSERT_TRUE(BTesting::MovePointer(from + BPoint(3, 3)));
		ASSERT_TRUE(BTesting::PressButton());
		ASSERT_TRUE(BTesting::MovePointer(from + BPoint(6, 6)));
		ASSERT_TRUE(BTesting::MovePointer(to));
		ASSERT_TRUE(BTesting::ReleaseButton());
		ASSERT_TRUE(BTesting::WaitForIdle());
	};
	ASSERT_NO_FATAL_FAILURE(drag(corner, BPoint(300 + 150, 120)));
	ASSERT_EQ(CountReplicants(), 1);
	ASSERT_TRUE(fShelfWindow->Lock());
	BView* moved = NULL;
	BMessage* archive = fShelf->ReplicantAt(0, &moved);
	EXPECT_EQ(moved, view);
	EXPECT_EQ(fContainer->CountChildren(), 1);
	BPoint expected = BPoint(300 + 150, 120) - landing;
	EXPECT_EQ(BTesting::ToScreen(moved, BPoint(0, 0)), expected);
	BRect frame;
	ASSERT_EQ(archive->FindRect("_frame", &frame), B_OK);
	EXPECT_EQ(frame.LeftTop(), expected - BPoint(300, 0));
	fShelfWindow->Unlock();

	// The file has the one replicant, where it went.
	DeleteShelf();
	ASSERT_TRUE(fShelfWindow->Lock());
	ReplaceContainer();
	fShelf = new BShelf(Ref(), fContainer);
	ASSERT_EQ(fShelf->CountReplicants(), 1);
	fShelf->ReplicantAt(0, &view);
	EXPECT_EQ(view->Frame().LeftTop(), expected - BPoint(300, 0));
	corner = BTesting::ToScreen(view, BPoint(0, 0));
	fShelfWindow->Unlock();

	// Another shelf, below the source window.
	BWindow* other = new BWindow(BRect(0, 300, 199, 499), "Other",
		B_TITLED_WINDOW, 0);
	BView* container = new BView(other->Bounds(), "other container",
		B_FOLLOW_ALL, 0);
	other->AddChild(container);
	BShelf* second = new BShelf(container);
	other->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());
	ASSERT_NO_FATAL_FAILURE(drag(corner, BPoint(100, 400)));
	ASSERT_TRUE(other->Lock());
	EXPECT_EQ(second->CountReplicants(), 1);
	delete second;
	other->Quit();
	EXPECT_EQ(CountReplicants(), 1);
}
