// Drawing through views: exact pixels in the window's framebuffer.

#include "InterfaceFixture.h"

#include <Bitmap.h>
#include <InterfaceDefs.h>

#include <atomic>
#include <functional>
#include <set>
#include <thread>

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};
const rgb_color kGreen = {0, 255, 0, 255};
const rgb_color kBlue = {0, 0, 255, 255};
const rgb_color kPanel = {216, 216, 216, 255};

// A view whose Draw runs the given drawing, on a white background.
class PaintView : public BView {
public:
	PaintView(BRect frame, std::function<void(BView*)> paint) :
		BView(frame, "paint", B_FOLLOW_LEFT | B_FOLLOW_TOP, B_WILL_DRAW),
		fPaint(paint)
	{
		SetViewColor(kWhite);
	}

	void Draw(BRect update) override
	{
		fDraws++;
		{
			std::lock_guard<std::mutex> guard(fLock);
			fThreads.insert(std::this_thread::get_id());
			fLastUpdate = update;
		}
		if (fPaint)
			fPaint(this);
	}

	std::atomic<int32> fDraws{0};
	std::mutex fLock;
	std::set<std::thread::id> fThreads;
	BRect fLastUpdate;

private:
	std::function<void(BView*)> fPaint;
};

class DrawingTest : public InterfaceTest {
protected:
	BWindow* fWindow = NULL;

	void SetUp() override
	{
		InterfaceTest::SetUp();
		fWindow = new BWindow(BRect(100, 100, 139, 129), "Drawing",
			B_TITLED_WINDOW, B_NOT_RESIZABLE);
		ShowWindow(fWindow);
	}

	rgb_color At(int32 x, int32 y)
	{
		FrameBuffer pixels;
		EXPECT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
		return pixels.ColorAt(x, y);
	}
};

void
expect_color(rgb_color actual, rgb_color expected, int32 x, int32 y)
{
	EXPECT_TRUE(actual.red == expected.red && actual.green == expected.green
		&& actual.blue == expected.blue)
		<< "pixel (" << x << ", " << y << ") is (" << (int)actual.red << ", "
		<< (int)actual.green << ", " << (int)actual.blue << ")";
}

} // namespace

TEST_F(DrawingTest, StrokesAndFillsLandOnExactPixels)
{
	Add(fWindow, new PaintView(BRect(5, 5, 24, 19), [](BView* view) {
		view->SetHighColor(kRed);
		view->StrokeRect(view->Bounds());
		view->SetHighColor(kBlue);
		view->FillRect(BRect(2, 2, 4, 4));
		view->SetHighColor(kGreen);
		view->StrokeLine(BPoint(6, 2), BPoint(10, 2));
		view->StrokeLine(BPoint(10, 4)); // on from the pen
	}));

	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
	ASSERT_EQ(pixels.Width(), 40);
	ASSERT_EQ(pixels.Height(), 30);
	struct {
		int32 x, y;
		rgb_color color;
	} cases[] = {
		// The outline: the bounds' integer edges, nothing beyond.
		{5, 5, kRed},
		{24, 5, kRed},
		{5, 19, kRed},
		{24, 19, kRed},
		{14, 19, kRed},
		{4, 5, kPanel},
		{25, 19, kPanel},
		{24, 20, kPanel},
		// Inside: the view colour, the filled square, the two lines.
		{6, 6, kWhite},
		{7, 7, kBlue},
		{9, 9, kBlue},
		{10, 10, kWhite},
		{11, 7, kGreen},
		{15, 7, kGreen},
		{16, 7, kWhite},
		{15, 8, kGreen},
		{15, 9, kGreen},
		{15, 10, kWhite},
		{14, 8, kWhite},
		// Elsewhere the window's top view in its default colour.
		{0, 0, kPanel},
		{39, 29, kPanel},
	};
	for (const auto& c : cases)
		expect_color(pixels.ColorAt(c.x, c.y), c.color, c.x, c.y);
}

TEST_F(DrawingTest, OverLeavesTransparentBitmapPixelsUndrawn)
{
	// Two rows of a 4 x 2 bitmap: a colour, then the transparent index.
	BBitmap bitmap(BRect(0, 0, 3, 1), B_CMAP8);
	ASSERT_EQ(bitmap.InitCheck(), B_OK);
	uint8* bits = (uint8*)bitmap.Bits();
	const uint8 kIndex = 0x23;
	for (int32 x = 0; x < 4; x++) {
		bits[x] = kIndex;
		bits[bitmap.BytesPerRow() + x] = B_TRANSPARENT_MAGIC_CMAP8;
	}
	rgb_color expected = system_colors()->color_list[kIndex];

	Add(fWindow, new PaintView(BRect(0, 0, 9, 9), [&bitmap](BView* view) {
		view->SetDrawingMode(B_OP_COPY);
		view->SetHighColor(kGreen);
		view->FillRect(view->Bounds());
		view->SetDrawingMode(B_OP_OVER);
		view->DrawBitmap(&bitmap, BPoint(2, 3));
	}));

	expect_color(At(2, 3), expected, 2, 3);
	expect_color(At(5, 3), expected, 5, 3);
	expect_color(At(6, 3), kGreen, 6, 3);
	expect_color(At(2, 4), kGreen, 2, 4);
	expect_color(At(5, 4), kGreen, 5, 4);
}

TEST_F(DrawingTest, ChildIsClippedToItsParent)
{
	PaintView* parent = new PaintView(BRect(10, 10, 19, 19), NULL);
	Add(fWindow, parent);
	// Sticks out of its parent by five pixels to the right and below.
	Add(fWindow,
		new PaintView(BRect(5, 5, 14, 14),
			[](BView* view) {
				view->SetHighColor(kRed);
				view->FillRect(view->Bounds());
			}),
		parent);

	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
	expect_color(pixels.ColorAt(14, 14), kWhite, 14, 14);
	expect_color(pixels.ColorAt(15, 15), kRed, 15, 15);
	expect_color(pixels.ColorAt(19, 19), kRed, 19, 19);
	expect_color(pixels.ColorAt(20, 20), kPanel, 20, 20);
	expect_color(pixels.ColorAt(20, 15), kPanel, 20, 15);
	expect_color(pixels.ColorAt(15, 20), kPanel, 15, 20);
}

TEST_F(DrawingTest, InvalidationsCoalesceAndDrawOnTheWindowThread)
{
	PaintView* view = new PaintView(BRect(0, 0, 9, 9), NULL);
	Add(fWindow, view);
	int32 before = view->fDraws;
	ASSERT_GE(before, 1);

	ASSERT_TRUE(fWindow->Lock());
	view->Invalidate();
	view->Invalidate(BRect(1, 1, 2, 2));
	view->Invalidate(BRect(5, 5, 6, 6));
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());

	EXPECT_EQ(view->fDraws, before + 1);
	std::lock_guard<std::mutex> guard(view->fLock);
	EXPECT_EQ(view->fThreads.size(), 1u);
	EXPECT_EQ(view->fThreads.count(std::this_thread::get_id()), 0u);
}

TEST_F(DrawingTest, UpdateDrawsOnlyTheViewsItMeets)
{
	PaintView* container = new PaintView(BRect(0, 0, 39, 29), NULL);
	std::vector<PaintView*> rows;
	for (int32 i = 0; i < 200; i++) {
		// 200 rows two pixels high, most of them below the window.
		PaintView* row = new PaintView(BRect(0, i * 2, 39, i * 2 + 1), NULL);
		rows.push_back(row);
		container->AddChild(row);
	}
	Add(fWindow, container);
	EXPECT_EQ(rows[0]->fDraws, 1);
	EXPECT_EQ(rows[14]->fDraws, 1);
	EXPECT_EQ(rows[15]->fDraws, 0); // below the window's bounds
	EXPECT_EQ(rows[199]->fDraws, 0);

	ASSERT_TRUE(fWindow->Lock());
	rows[3]->Invalidate();
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(container->fDraws, 2);
	EXPECT_EQ(rows[3]->fDraws, 2);
	EXPECT_EQ(rows[2]->fDraws, 1);
	EXPECT_EQ(rows[4]->fDraws, 1);
	std::lock_guard<std::mutex> guard(container->fLock);
	EXPECT_EQ(container->fLastUpdate, BRect(0, 6, 39, 7));
}

TEST_F(DrawingTest, DrawingAnotherViewFromDrawKeepsTheUpdateIntact)
{
	// A Draw that also paints a sibling, then goes on painting itself.
	PaintView* sibling = new PaintView(BRect(20, 0, 29, 9), NULL);
	Add(fWindow, sibling);
	Add(fWindow, new PaintView(BRect(0, 0, 9, 9), [sibling](BView* view) {
		sibling->SetHighColor(kBlue);
		sibling->FillRect(BRect(0, 0, 1, 1));
		view->SetHighColor(kRed);
		view->FillRect(BRect(2, 2, 3, 3));
	}));

	expect_color(At(2, 2), kRed, 2, 2);
	expect_color(At(22, 2), kWhite, 22, 2);
	expect_color(At(20, 0), kBlue, 20, 0);
}

namespace {

// A row that counts the presses it gets.
class PressedView : public PaintView {
public:
	PressedView(BRect frame, rgb_color color) :
		PaintView(frame, NULL)
	{
		SetViewColor(color);
	}

	void MouseDown(BPoint where) override { fPresses++; }

	std::atomic<int32> fPresses{0};
};

} // namespace

// Many children are found by their place, not by walking them all: the place
// must follow every move, and a later child still covers an earlier one.
TEST_F(DrawingTest, ManyChildrenDrawAndTakeClicksWhereTheyAreNow)
{
	PaintView* container = new PaintView(BRect(0, 0, 39, 29), NULL);
	std::vector<PressedView*> rows;
	for (int32 i = 0; i < 200; i++) {
		rows.push_back(new PressedView(BRect(0, i * 2, 39, i * 2 + 1),
			i == 150 ? kRed : kGreen));
		container->AddChild(rows.back());
	}
	Add(fWindow, container);
	expect_color(At(5, 4), kGreen, 5, 4);

	// Row 150 comes up over row 2, and later goes on down out of sight.
	struct Step {
		float top;
		rgb_color colorAtRow2;
		PressedView* pressed;
	} steps[] = {
		{4, kRed, rows[150]},
		{24, kGreen, rows[2]},
		{300, kGreen, rows[2]},
	};
	for (const Step& step : steps) {
		SCOPED_TRACE(step.top);
		ASSERT_TRUE(fWindow->Lock());
		rows[150]->MoveTo(0, step.top);
		fWindow->Unlock();
		ASSERT_TRUE(BTesting::WaitForIdle());
		expect_color(At(5, 4), step.colorAtRow2, 5, 4);
		int32 before = step.pressed->fPresses;
		ASSERT_TRUE(BTesting::Click(BPoint(105, 104)));
		EXPECT_EQ(step.pressed->fPresses, before + 1);
	}

	// Out of sight, and staying so: nothing is drawn for it.
	int32 draws = container->fDraws;
	ASSERT_TRUE(fWindow->Lock());
	rows[150]->MoveBy(0, 10);
	rows[199]->ResizeBy(0, 3);
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(container->fDraws, draws);
}

// A layout that places many children again in one go (two rows trade
// places, the rest stay) redraws both places, whether the parent is
// invalidated afterwards or not.
TEST_F(DrawingTest, ChildrenMovedTogetherRedrawWhereTheyWereAndAre)
{
	PaintView* container = new PaintView(BRect(0, 0, 39, 29), NULL);
	std::vector<PressedView*> rows;
	for (int32 i = 0; i < 100; i++) {
		rows.push_back(new PressedView(BRect(0, i * 3, 39, i * 3 + 2),
			i == 1       ? kRed
				: i == 6 ? kBlue
						 : kGreen));
		container->AddChild(rows.back());
	}
	Add(fWindow, container);
	expect_color(At(5, 4), kRed, 5, 4);
	expect_color(At(5, 19), kBlue, 5, 19);

	for (bool invalidateParent : {false, true}) {
		SCOPED_TRACE(invalidateParent);
		ASSERT_TRUE(fWindow->Lock());
		float first = rows[1]->Frame().top;
		float second = rows[6]->Frame().top;
		for (int32 i = 0; i < 100; i++)
			rows[i]->MoveTo(0, rows[i]->Frame().top);
		rows[1]->MoveTo(0, second);
		rows[6]->MoveTo(0, first);
		if (invalidateParent)
			container->Invalidate(BRect(30, 0, 39, 2));
		fWindow->Unlock();
		ASSERT_TRUE(BTesting::WaitForIdle());
		bool swapped = !invalidateParent;
		expect_color(At(5, 4), swapped ? kBlue : kRed, 5, 4);
		expect_color(At(5, 19), swapped ? kRed : kBlue, 5, 19);
	}
}

namespace {

// Each message it handles takes a while and asks for a redraw; each Draw
// notes how many messages had been handled by then.
class BusyView : public PaintView {
public:
	BusyView(BRect frame) :
		PaintView(frame, NULL)
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != 'busy') {
			PaintView::MessageReceived(message);
			return;
		}
		// Work, not waiting: the window's thread is busy all along.
		bigtime_t until = system_time() + 2000;
		while (system_time() < until)
			;
		fHandled++;
		Invalidate();
	}

	void Draw(BRect update) override
	{
		PaintView::Draw(update);
		std::lock_guard<std::mutex> guard(fLock);
		fHandledAtDraw.push_back(fHandled);
	}

	std::atomic<int32> fHandled{0};
	std::vector<int32> fHandledAtDraw;
};

} // namespace

// A window flooded with work still draws between its messages, rather than
// only once the flood is over.
TEST_F(DrawingTest, BusyWindowDrawsBetweenMessages)
{
	BusyView* view = new BusyView(BRect(0, 0, 9, 9));
	Add(fWindow, view);
	const int32 kMessages = 60;

	ASSERT_TRUE(fWindow->Lock());
	for (int32 i = 0; i < kMessages; i++)
		fWindow->PostMessage('busy', view);
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());

	ASSERT_EQ(view->fHandled, kMessages);
	std::lock_guard<std::mutex> guard(view->fLock);
	int32 between = 0;
	for (int32 handled : view->fHandledAtDraw) {
		if (handled > 0 && handled < kMessages)
			between++;
	}
	// 60 messages of 2 ms each take 120 ms at least: several frames.
	EXPECT_GE(between, 2);
	EXPECT_EQ(view->fHandledAtDraw.back(), kMessages);
}
