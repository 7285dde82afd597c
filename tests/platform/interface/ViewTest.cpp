// Views without a window: the hierarchy, geometry, resizing modes, archives.

#include <Message.h>
#include <View.h>
#include <Window.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "interface/ViewData.h"

// Checks views with no application running: constants, the child list, geometry, archives, drawing
// state and, at the end, searching and allocating views in bulk. Each test builds its own parent
// on the stack with children from the heap. The parent frees the children it still holds, so a
// test deletes by hand just what it removed or instantiated. Expected frames are worked out by
// hand, except in the search test, which compares the index with a plain walk over all children.
TEST(ViewConstants, HaveTheKitsValues)
{
	EXPECT_EQ(B_NOT_RESIZABLE | B_NOT_ZOOMABLE | B_ASYNCHRONOUS_CONTROLS,
		0x80042);
	EXPECT_EQ(B_FOLLOW_NONE, 0u);
	EXPECT_EQ(B_WILL_DRAW, 0x20000000u);
	EXPECT_EQ(B_FOLLOW_ALL, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP_BOTTOM);
	// Left and top combine without touching each other's bits.
	EXPECT_EQ(B_FOLLOW_LEFT & B_FOLLOW_TOP, 0u);
	EXPECT_NE(B_FOLLOW_LEFT | B_FOLLOW_TOP, B_FOLLOW_NONE);
}

// The children are added as a, c, b, with c given as the view to stand before, so the order a, b,
// c shows that insertion was honoured. An index past either end gives NULL, which is what ends the
// usual ChildAt() loops.
TEST(ViewHierarchy, ChildrenInOrderAndNullPastTheLast)
{
	BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_ALL, B_WILL_DRAW);
	BView* a = new BView(BRect(0, 0, 9, 9), "a", B_FOLLOW_NONE, 0);
	BView* b = new BView(BRect(0, 0, 9, 9), "b", B_FOLLOW_NONE, 0);
	BView* c = new BView(BRect(0, 0, 9, 9), "c", B_FOLLOW_NONE, 0);
	parent.AddChild(a);
	parent.AddChild(c);
	parent.AddChild(b, c); // before c

	ASSERT_EQ(parent.CountChildren(), 3);
	EXPECT_EQ(parent.ChildAt(0), a);
	EXPECT_EQ(parent.ChildAt(1), b);
	EXPECT_EQ(parent.ChildAt(2), c);
	EXPECT_EQ(parent.ChildAt(3), nullptr);
	EXPECT_EQ(parent.ChildAt(-1), nullptr);
	EXPECT_EQ(a->NextSibling(), b);
	EXPECT_EQ(c->PreviousSibling(), b);
	EXPECT_EQ(c->NextSibling(), nullptr);
	EXPECT_EQ(b->Parent(), &parent);
	EXPECT_EQ(parent.FindView("c"), c);
	EXPECT_EQ(b->Window(), nullptr);

	EXPECT_TRUE(parent.RemoveChild(b));
	// Once removed, b is no longer a child, so a second removal reports false. Removing does not
	// free the view, which is why b is deleted below.
	EXPECT_FALSE(parent.RemoveChild(b));
	EXPECT_EQ(b->Parent(), nullptr);
	EXPECT_EQ(parent.ChildAt(1), c);
	delete b;
}

// Frames include both edges, and a width is right minus left: 10 to 49 gives bounds ending at 39,
// which covers 40 pixels. The steps build on one another, so changing one move shifts the expected
// values after it.
TEST(ViewGeometry, MoveResizeAndConvert)
{
	BView parent(BRect(0, 0, 199, 199), "parent", B_FOLLOW_ALL, 0);
	BView* child = new BView(BRect(10, 20, 49, 39), "child", B_FOLLOW_NONE, 0);
	parent.AddChild(child);

	EXPECT_EQ(child->Bounds(), BRect(0, 0, 39, 19));
	child->MoveTo(2, 16);
	EXPECT_EQ(child->Frame(), BRect(2, 16, 41, 35));
	child->MoveBy(3, -1);
	EXPECT_EQ(child->Frame(), BRect(5, 15, 44, 34));
	child->ResizeTo(60, 17);
	EXPECT_EQ(child->Bounds(), BRect(0, 0, 60, 17));
	// ResizeTo() takes a width and height, not a pixel count, and keeps the corner: 5 + 60 = 65
	// and 15 + 17 = 32.
	EXPECT_EQ(child->Frame(), BRect(5, 15, 65, 32));
	EXPECT_EQ(child->ConvertToParent(BPoint(1, 2)), BPoint(6, 17));
	EXPECT_EQ(child->ConvertFromParent(BPoint(6, 17)), BPoint(1, 2));
	EXPECT_EQ(child->ConvertToParent(BRect(0, 0, 3, 3)), BRect(5, 15, 8, 18));

	// Scrolled, the bounds start at the offset, and it shows at the frame's
	// corner.
	child->ScrollTo(4, 6);
	// Scrolling shifts the bounds but leaves their size: 4 + 60 = 64 and 6 + 17 = 23. Converting
	// to the parent subtracts the bounds' corner and adds the frame's, so (4, 6) lands on (5, 15).
	EXPECT_EQ(child->Bounds(), BRect(4, 6, 64, 23));
	EXPECT_EQ(child->ConvertToParent(BPoint(4, 6)), BPoint(5, 15));
	EXPECT_EQ(child->ConvertFromParent(BRect(5, 15, 8, 18)), BRect(4, 6, 7, 9));

	child->SetFlags(B_WILL_DRAW);
	EXPECT_EQ(child->Flags(), (uint32)B_WILL_DRAW);
}

TEST(ViewGeometry, ChildrenFollowTheirResizingModes)
{
	struct Case {
		const char* name;
		uint32 mode;
		// The child's frame after the parent grew, starting from (10, 10, 29, 29). Following one
		// far side moves the child by the full growth, following both sides stretches it, and
		// centring moves it by half: 10 + 20 / 2 = 20 across, 10 + 10 / 2 = 15 down.
		BRect after;
	} cases[] = {
		// The parent grows by 20 across and 10 down.
		{"none", B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{"left top", B_FOLLOW_LEFT | B_FOLLOW_TOP, BRect(10, 10, 29, 29)},
		{"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM,
			BRect(30, 20, 49, 39)},
		{"left right", B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
			BRect(10, 10, 49, 29)},
		{"all", B_FOLLOW_ALL, BRect(10, 10, 49, 39)},
		{"centre", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER,
			BRect(20, 15, 39, 34)},
	};
	for (const Case& c : cases) {
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_ALL, 0);
		BView* child = new BView(BRect(10, 10, 29, 29), c.name, c.mode, 0);
		parent.AddChild(child);
		parent.ResizeBy(20, 10);
		EXPECT_EQ(parent.Bounds(), BRect(0, 0, 119, 109)) << c.name;
		EXPECT_EQ(child->Frame(), c.after) << c.name;
	}
}

// A mode set once the view is a child counts as one given when it was made,
// and a following sibling that came and went changes nothing.
TEST(ViewGeometry, ModesSetLaterAndSiblingsGoneFollowAlike)
{
	struct Case {
		const char* name;
		uint32 mode;
		BRect after;
	} cases[] = {
		{"none", B_FOLLOW_NONE, BRect(10, 10, 29, 29)},
		{"right bottom", B_FOLLOW_RIGHT | B_FOLLOW_BOTTOM,
			BRect(30, 20, 49, 39)},
		{"all", B_FOLLOW_ALL, BRect(10, 10, 49, 39)},
		{"centre", B_FOLLOW_H_CENTER | B_FOLLOW_V_CENTER,
			BRect(20, 15, 39, 34)},
	};
	for (const Case& c : cases) {
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_ALL, 0);
		// Follows every side and comes first in the list, but is removed before the resize, so the
		// parent must work from the children and modes it has at that moment.
		BView* gone = new BView(BRect(0, 0, 9, 9), "gone", B_FOLLOW_ALL, 0);
		parent.AddChild(gone);
		BView* child = new BView(BRect(10, 10, 29, 29), c.name,
			B_FOLLOW_LEFT | B_FOLLOW_TOP, 0);
		parent.AddChild(child);
		child->SetResizingMode(c.mode);
		ASSERT_TRUE(parent.RemoveChild(gone));
		delete gone;
		parent.ResizeBy(20, 10);
		EXPECT_EQ(child->Frame(), c.after) << c.name;
	}
}

// A shallow archive has no "_views" field at all, while a deep one holds one entry per child, in
// child order. Both are instantiated again to show that the children come back, or stay away,
// accordingly.
TEST(ViewArchive, StoresStateAndChildrenOnlyWhenDeep)
{
	BView view(BRect(5, 6, 55, 46), "archived", B_FOLLOW_ALL,
		B_WILL_DRAW | B_FRAME_EVENTS);
	view.SetViewColor(make_color(255, 255, 255));
	view.SetHighColor(make_color(1, 2, 3));
	view.AddChild(new BView(BRect(0, 0, 9, 9), "first", B_FOLLOW_NONE, 0));
	view.AddChild(new BView(BRect(10, 0, 19, 9), "second", B_FOLLOW_NONE, 0));

	BMessage shallow;
	ASSERT_EQ(view.Archive(&shallow, false), B_OK);
	EXPECT_STREQ(shallow.FindString("class"), "BView");
	EXPECT_FALSE(shallow.HasMessage("_views"));

	BMessage deep;
	ASSERT_EQ(view.Archive(&deep, true), B_OK);
	type_code type;
	int32 count = 0;
	ASSERT_EQ(deep.GetInfo("_views", &type, &count), B_OK);
	EXPECT_EQ(count, 2);

	BView* copy = dynamic_cast<BView*>(BView::Instantiate(&deep));
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Name(), "archived");
	EXPECT_EQ(copy->Frame(), BRect(5, 6, 55, 46));
	EXPECT_EQ(copy->ResizingMode(), (uint32)B_FOLLOW_ALL);
	EXPECT_EQ(copy->Flags(), (uint32)(B_WILL_DRAW | B_FRAME_EVENTS));
	EXPECT_EQ(copy->ViewColor(), make_color(255, 255, 255));
	EXPECT_EQ(copy->HighColor(), make_color(1, 2, 3));
	ASSERT_EQ(copy->CountChildren(), 2);
	EXPECT_STREQ(copy->ChildAt(1)->Name(), "second");
	EXPECT_EQ(copy->ChildAt(1)->Frame(), BRect(10, 0, 19, 9));
	delete copy;

	BView* flat = dynamic_cast<BView*>(BView::Instantiate(&shallow));
	ASSERT_NE(flat, nullptr);
	EXPECT_EQ(flat->CountChildren(), 0);
	delete flat;

	// Instantiate() checks the archived class name first, so an archive naming another class gives
	// NULL rather than a view.
	BMessage other;
	other.AddString("class", "BWindow");
	EXPECT_EQ(BView::Instantiate(&other), nullptr);
}

TEST(ViewDrawingState, DefaultsAndStringWidthWithoutAWindow)
{
	BView view(BRect(0, 0, 9, 9), "state", B_FOLLOW_NONE, 0);
	EXPECT_EQ(view.ViewColor(), make_color(216, 216, 216));
	EXPECT_EQ(view.HighColor(), make_color(0, 0, 0));
	EXPECT_EQ(view.DrawingMode(), B_OP_COPY);
	EXPECT_GT(view.StringWidth("Tuck box"), 0);
	EXPECT_EQ(view.StringWidth(""), 0);
	// Widths add up character by character, which the pen position after DrawString() relies on as
	// well.
	EXPECT_EQ(view.StringWidth("ab"),
		view.StringWidth("a") + view.StringWidth("b"));

	view.SetFont(be_bold_font);
	BFont font;
	view.GetFont(&font);
	EXPECT_TRUE(font == *be_bold_font);

	// The pen: moved by hand, then past the text drawn from it.
	view.MovePenTo(1, 2);
	view.MovePenBy(3, 4);
	EXPECT_EQ(view.PenLocation(), BPoint(4, 6));
	view.DrawString("ab");
	EXPECT_EQ(view.PenLocation(), BPoint(4 + view.StringWidth("ab"), 6));
}

namespace {

// Tops for the children of a long list, in the order they are added.
struct ListCase {
	const char* label;
	// Gives the top for the child at an index in the order of adding, not in order of position.
	std::function<float(int)> top;
};

} // namespace

// A view with many children finds those in an area through its index: the
// same children, in their own order, as looking at every one, whatever the
// tops (shuffled, above the parent, alike, far apart), and again after they
// all moved.
TEST(ViewHierarchy, ManyChildrenAreFoundByTheirFramesWhereverTheyLie)
{
	const int count = 3000;
	std::vector<int> shuffled(count);
	for (int i = 0; i < count; i++)
		shuffled[i] = i;
	// The fixed seed keeps the order the same from run to run, so a failure can be repeated.
	std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(23));
	// The lambdas hold shuffled by reference, so it has to outlive this list. The column runs from
	// 0 to 19 * 2999 = 56981, the third case has just seven different tops, and the last puts ten
	// children on each of 300 tops.
	const std::vector<ListCase> cases = {
		{"a column, shuffled", [&](int i) { return 19.0f * shuffled[i]; }},
		{"above the parent too",
			[&](int i) { return 19.0f * shuffled[i] - 30000; }},
		{"many alike", [&](int i) { return (float)(shuffled[i] % 7) * 10; }},
		{"far apart", [&](int i) { return 70000.0f * (shuffled[i] % 300); }},
	};
	std::vector<BRect> areas = {BRect(0, 0, 99, 99), BRect(0, 5000, 49, 5019),
		BRect(0, -30000, 99, -29000), BRect(20, 0, 30, 60),
		BRect(0, 70000 * 150, 99, 70000 * 150 + 5), BRect(0, 1e7, 99, 2e7)};

	for (const ListCase& item : cases) {
		SCOPED_TRACE(item.label);
		BView parent(BRect(0, 0, 99, 99), "parent", B_FOLLOW_NONE, 0);
		std::vector<BView*> children;
		for (int i = 0; i < count; i++) {
			// Children of two widths, so that an area can miss by left.
			float width = i % 2 == 0 ? 9 : 29;
			BView* child = new BView(BRect(0, 0, width, 16), "row",
				B_FOLLOW_NONE, 0);
			parent.AddChild(child);
			children.push_back(child);
		}
		// The second pass shifts every child by 19 after the first has already searched them, so
		// an index left over from the old positions would give wrong answers.
		for (int moved = 0; moved < 2; moved++) {
			for (int i = 0; i < count; i++)
				children[i]->MoveTo(0, item.top(i) + (moved != 0 ? 19 : 0));
			for (const BRect& area : areas) {
				std::vector<BView*> expected;
				for (BView* child : children) {
					// The expected list uses the frames as the views store them, so rounding of
					// very large tops does not matter here. With the area starting at left 20,
					// children 9 wide miss and those 29 wide can hit.
					if (child->Frame().Intersects(area))
						expected.push_back(child);
				}
				std::vector<BView*> found;
				BPrivate::ViewPrivate::ChildrenIn(&parent, area, &found);
				// Comparing vectors checks the order too: matches must come in child order, not
				// sorted by top.
				EXPECT_EQ(expected, found)
					<< "area top " << area.top << ", moved " << moved;
			}
		}
	}
}

namespace {

// A view of its own size class, beside plain views.
class WideView : public BView {
public:
	explicit WideView(float top) :
		BView(BRect(0, top, 9, top + 9), "wide", B_FOLLOW_NONE, 0)
	{
		// Fills the extra 40 floats with the view's own top, so that Intact() can tell if another
		// view's memory overlapped this one.
		std::fill(fPayload, fPayload + sizeof(fPayload) / sizeof(fPayload[0]),
			top);
	}

	bool Intact(float top) const
	{
		return std::all_of(fPayload,
				   fPayload + sizeof(fPayload) / sizeof(fPayload[0]),
				   [top](float value) { return value == top; })
			&& Frame().top == top;
	}

private:
	float fPayload[40];
};

} // namespace

// Views made and freed on several threads at once, of two sizes, each keep
// what was written into them until they are freed.
TEST(ViewHierarchy, ViewsMadeAndFreedOnManyThreadsKeepTheirOwnMemory)
{
	std::vector<std::thread> threads;
	// One counter per thread, so the threads never write the same element and need no lock. They
	// are read after the joins.
	std::vector<int> broken(4, 0);
	for (int t = 0; t < 4; t++) {
		// t is copied because the loop goes on changing it while the thread runs.
		threads.emplace_back([t, &broken] {
			for (int round = 0; round < 20; round++) {
				std::vector<std::unique_ptr<BView>> views;
				for (int i = 0; i < 500; i++) {
					// Unique across threads, rounds and views: thread 1, round 2, view 3 gives
					// 102003. The largest, 319499, is still exact as a float, so comparing with ==
					// is sound.
					float top = (float)(t * 100000 + round * 1000 + i);
					if (i % 2 == 0)
						views.emplace_back(new WideView(top));
					else {
						views.emplace_back(new BView(BRect(0, top, 9, top + 9),
							"plain", B_FOLLOW_NONE, 0));
					}
				}
				// Checked once all 500 exist, so damage done by a view made later is seen as well.
				// The views are freed at the end of each round, while other threads are still
				// allocating.
				for (int i = 0; i < 500; i++) {
					float top = (float)(t * 100000 + round * 1000 + i);
					// The cast relies on the same parity as the loop above: even indexes hold a
					// WideView.
					bool intact = i % 2 == 0
						? static_cast<WideView*>(views[i].get())->Intact(top)
						: views[i]->Frame().top == top;
					if (!intact)
						broken[t]++;
				}
			}
		});
	}
	for (std::thread& thread : threads)
		thread.join();
	EXPECT_EQ(std::vector<int>(4, 0), broken);
}
