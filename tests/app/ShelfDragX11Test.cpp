// A torn-off folder view on the shelf host, under a window manager
// (openbox): dragged by its dragger within its shelf it moves there (one
// replicant, one archive in the file); dragged to another shelf host it is
// copied there.

#include "TuckboxProgramTest.h"

#include <Message.h>
#include <Rect.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class ShelfDragX11Test : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-shelfdrag", true));
		for (const char* name : {"a", "b", "c"})
			Touch(fFolder / name);
		ASSERT_NO_FATAL_FAILURE(StartProgram());
		fHolder = OpenHolder();
		ASSERT_NE(XCB_WINDOW_NONE, fHolder);
		ASSERT_TRUE(WaitForView(fHolder, 0, 0, 75));
	}

	void TearDown() override
	{
		for (ChildProcess* shelf : {&fShelf, &fOtherShelf}) {
			shelf->Signal(SIGKILL);
			shelf->Wait(20000);
		}
		TuckboxProgramTest::TearDown();
	}

	// A shelf host on file, its window where the file's frame says (a
	// window manager may shift it by its frame).
	xcb_window_t StartShelfAt(ChildProcess* shelf, const std::string& file,
		const char* frame)
	{
		std::ofstream(file + ".frame") << frame << " window\n";
		if (!shelf->Start({helper_path("shelfhost"), file}))
			return XCB_WINDOW_NONE;
		xcb_window_t window = XCB_WINDOW_NONE;
		wait_until([&]() {
			for (xcb_window_t client : fClient.Stacking()) {
				if (client != fShelfWindow && fClient.Title(client) == "Shelf"
					&& fClient.IsViewable(client))
					window = client;
			}
			return window != XCB_WINDOW_NONE;
		});
		return window;
	}

	// The frames of the replicants in a shelf file, in its window's
	// coordinates.
	static std::vector<BRect> SavedFrames(const std::string& file)
	{
		std::ifstream input(file, std::ios::binary);
		std::string bytes((std::istreambuf_iterator<char>(input)),
			std::istreambuf_iterator<char>());
		std::vector<BRect> frames;
		BMessage shelf;
		if (shelf.Unflatten(bytes.data(), (ssize_t)bytes.size()) != B_OK)
			return frames;
		BMessage replicant;
		for (int32 i = 0; shelf.FindMessage("replicant", i, &replicant) == B_OK;
			 i++) {
			BRect frame;
			replicant.FindRect("_frame", &frame);
			frames.push_back(frame);
		}
		return frames;
	}

	// Presses at (x, y), drags to (toX, toY) inside our windows and lets go.
	void DragWithin(int x, int y, int toX, int toY)
	{
		PressAndStartDrag(x, y);
		MoveInSteps(x + 10, y + 5, toX, toY);
		fClient.ReleaseButton(1);
	}

	xcb_window_t fHolder = XCB_WINDOW_NONE;
	ChildProcess fShelf;
	ChildProcess fOtherShelf;
	xcb_window_t fShelfWindow = XCB_WINDOW_NONE;
};

} // namespace

TEST_F(ShelfDragX11Test, DraggerMovesTheViewWithinItsShelfAndCopiesItToAnother)
{
	std::string file = (fHome / "shelf-one").string();
	fShelfWindow = StartShelfAt(&fShelf, file, "450 300 849 599");
	ASSERT_NE(XCB_WINDOW_NONE, fShelfWindow);
	int sx, sy, width, height;
	ASSERT_TRUE(fClient.Geometry(fShelfWindow, &sx, &sy, &width, &height));
	int hx, hy, hw, hh;
	ASSERT_TRUE(fClient.Geometry(fHolder, &hx, &hy, &hw, &hh));

	// Torn off into the shelf: where it landed is in the file.
	ASSERT_NO_FATAL_FAILURE(DragOutTo(hx + 3, hy + 3, sx + 150, sy + 100));
	fClient.ReleaseButton(1);
	std::vector<BRect> frames;
	ASSERT_TRUE(
		wait_until([&]() { return (frames = SavedFrames(file)).size() == 1; },
			20000));
	BPoint first = frames[0].LeftTop();
	ASSERT_TRUE(WaitForView(fShelfWindow, (int)first.x, (int)first.y, 75));

	// Dragged by its dragger (its top-left corner) 120 left and 110 down,
	// within the shelf: it moves, the same one, and the file keeps one.
	int pressX = sx + (int)first.x + 3;
	int pressY = sy + (int)first.y + 3;
	DragWithin(pressX, pressY, sx + 150 - 120, sy + 100 + 110);
	BPoint moved = first + BPoint(-120, 110);
	ASSERT_TRUE(wait_until([&]() {
		frames = SavedFrames(file);
		return frames.size() == 1 && frames[0].LeftTop() == moved;
	})) << frames.size();
	EXPECT_TRUE(WaitForView(fShelfWindow, (int)moved.x, (int)moved.y, 75));
	// Nothing stands where it was: the shelf's white there.
	EXPECT_TRUE(fClient.WaitForPixel(fShelfWindow, (int)first.x,
		(int)first.y + 40, kWhite, 10000));

	// Dragged onto another shelf host: copied, the first keeps its own.
	std::string otherFile = (fHome / "shelf-two").string();
	xcb_window_t other = StartShelfAt(&fOtherShelf, otherFile,
		"30 400 379 699");
	ASSERT_NE(XCB_WINDOW_NONE, other);
	int ox, oy, ow, oh;
	ASSERT_TRUE(fClient.Geometry(other, &ox, &oy, &ow, &oh));
	ASSERT_NO_FATAL_FAILURE(DragOutTo(sx + (int)moved.x + 3,
		sy + (int)moved.y + 3, ox + 100, oy + 80));
	fClient.ReleaseButton(1);
	EXPECT_TRUE(wait_until([&]() { return SavedFrames(otherFile).size() == 1; },
		20000));

	// The session ends: each file holds its one replicant.
	fShelf.Signal(SIGTERM);
	fOtherShelf.Signal(SIGTERM);
	EXPECT_EQ(0, fShelf.Wait(20000));
	EXPECT_EQ(0, fOtherShelf.Wait(20000));
	frames = SavedFrames(file);
	ASSERT_EQ(frames.size(), 1u);
	EXPECT_EQ(frames[0].LeftTop(), moved);
	EXPECT_EQ(SavedFrames(otherFile).size(), 1u);
}
