/*
 * Draws BStringView text in a window on the headless screen and judges it by the pixels that come
 * out. AddString puts a red-on-white view into the fixture's window and waits for the drawing to
 * settle; find_ink then reduces the window's pixels to a bounding box, which the tests compare
 * with font metrics or an earlier box. Once a view is in the window, changes to it are made under
 * the window's lock and followed by WaitForIdle, or the pixels read could be old ones. Drops and
 * archives are checked without pixels.
 */
#include "WidgetFixture.h"

#include <AppDefs.h>
#include <Archivable.h>
#include <Font.h>
#include <StringView.h>

#include <memory>

namespace {

const rgb_color kWhite = {255, 255, 255, 255};
const rgb_color kRed = {255, 0, 0, 255};

struct Ink {
	// The box starts inside out, so the first pixel found sets all four sides. While any is false
	// the sides mean nothing.
	int32 left = INT32_MAX, right = INT32_MIN, top = INT32_MAX,
		  bottom = INT32_MIN;
	bool any = false;
	bool onlyRedOverWhite = true;
};

// Where the window's pixels inside rect are not white.
Ink
find_ink(BWindow* window, BRect rect)
{
	FrameBuffer pixels;
	// EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
	EXPECT_EQ(BTesting::ReadPixels(window, &pixels), B_OK);
	Ink ink;
	// Both ends are included, as a BRect names its last pixel: BRect(0, 0, 170, 20) is 171 columns
	// by 21 rows.
	for (int32 y = (int32)rect.top; y <= (int32)rect.bottom; y++) {
		for (int32 x = (int32)rect.left; x <= (int32)rect.right; x++) {
			rgb_color c = pixels.ColorAt(x, y);
			if (c.red == 255 && c.green == 255 && c.blue == 255)
				continue;
			ink.any = true;
			ink.left = std::min(ink.left, x);
			ink.right = std::max(ink.right, x);
			ink.top = std::min(ink.top, y);
			ink.bottom = std::max(ink.bottom, y);
			// Red text antialiased over white: red stays full.
			if (c.red != 255 || c.green != c.blue)
				ink.onlyRedOverWhite = false;
		}
	}
	return ink;
}

class StringViewTest : public WidgetTest {
protected:
	void SetUp() override
	{
		WidgetTest::SetUp();
		fWindow = ShowWindow(
			new RecordingWindow(BRect(50, 50, 250, 90), "Strings"));
	}

	BStringView* AddString(BRect frame, const char* text, alignment align)
	{
		BStringView* view = new BStringView(frame, "text", text);
		// Colours and alignment are set before the view joins the window, so the first drawing
		// already uses them.
		view->SetViewColor(kWhite);
		view->SetHighColor(kRed);
		view->SetAlignment(align);
		EXPECT_TRUE(fWindow->Lock());
		fWindow->AddChild(view);
		fWindow->Unlock();
		EXPECT_TRUE(BTesting::WaitForIdle());
		return view;
	}

	RecordingWindow* fWindow = NULL;
};

} // namespace


TEST_F(StringViewTest, TextIsAlignedAndCentredVertically)
{
	const char* text = "Add a folder here";
	float width = be_plain_font->StringWidth(text);
	font_height height;
	be_plain_font->GetHeight(&height);
	const BRect frame(0, 0, 170, 20);

	// For a text 100 pixels wide, left would be 0, floor(71 / 2) = 35 and 71.
	struct Case {
		alignment align;
		float left;
	} cases[] = {
		{B_ALIGN_LEFT, 0},
		{B_ALIGN_CENTER, std::floor((171 - width) / 2)},
		{B_ALIGN_RIGHT, 171 - width},
	};
	for (const Case& c : cases) {
		BStringView* view = AddString(frame, text, c.align);
		Ink ink = find_ink(fWindow, frame);
		ASSERT_TRUE(ink.any) << "alignment " << c.align;
		EXPECT_TRUE(ink.onlyRedOverWhite);
		// Ink of the first and last glyphs lies within a pixel or two of
		// where the text starts and ends.
		EXPECT_GE(ink.left, c.left - 1) << "alignment " << c.align;
		EXPECT_LE(ink.left, c.left + 2) << "alignment " << c.align;
		EXPECT_LE(ink.right, c.left + width) << "alignment " << c.align;
		EXPECT_GE(ink.right, c.left + width - 3) << "alignment " << c.align;
		// 21 rows, the text's 14 centred: baseline at 3 + ascent.
		float baseline = std::floor((21 - height.ascent - height.descent) / 2)
			+ height.ascent;
		EXPECT_GE(ink.top, baseline - height.ascent);
		EXPECT_LT(ink.bottom, baseline + height.descent);
		// With ascent 11 and descent 3 the baseline is 3 + 11 = 14, and letters without descenders
		// end in row 13.
		EXPECT_EQ(ink.bottom, baseline - 1) << "no descender in the text";

		ASSERT_TRUE(fWindow->Lock());
		// The next case uses the same frame, so this text must be gone first. RemoveSelf hands the
		// view back to the test, which then deletes it.
		view->RemoveSelf();
		delete view;
		fWindow->Unlock();
		ASSERT_TRUE(BTesting::WaitForIdle());
	}
}


TEST_F(StringViewTest, SetTextRedrawsAndNullIsNoText)
{
	BStringView* view = AddString(BRect(0, 0, 170, 20), "a", B_ALIGN_LEFT);
	Ink before = find_ink(fWindow, BRect(0, 0, 170, 20));

	ASSERT_TRUE(fWindow->Lock());
	view->SetText("a much longer text");
	EXPECT_STREQ(view->Text(), "a much longer text");
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());
	// Nothing here invalidates the view: SetText alone has to bring the new text to the screen.
	Ink after = find_ink(fWindow, BRect(0, 0, 170, 20));
	EXPECT_GT(after.right, before.right + 50);

	ASSERT_TRUE(fWindow->Lock());
	view->SetText(NULL);
	// NULL reads back as NULL, not as an empty string.
	EXPECT_EQ(view->Text(), nullptr);
	fWindow->Unlock();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_FALSE(find_ink(fWindow, BRect(0, 0, 170, 20)).any);
}


TEST_F(StringViewTest, DropsGoOnToTheWindow)
{
	BStringView* view = AddString(BRect(0, 0, 170, 20), "Drop here",
		B_ALIGN_CENTER);
	BMessage drop(B_SIMPLE_DATA);
	drop.AddString("marker", "dropped");
	ASSERT_TRUE(BTesting::DropMessage(ScreenCentre(fWindow, view), drop));
	// Read without waiting, so this counts on DropMessage returning only after delivery.
	std::vector<BMessage> received = fWindow->Received(B_SIMPLE_DATA);
	ASSERT_EQ(received.size(), 1u);
	EXPECT_STREQ(received[0].FindString("marker"), "dropped");
}


TEST(StringView, ArchiveKeepsTextAndAlignment)
{
	BStringView view(BRect(0, 0, 50, 15), "label", "README.txt");
	view.SetAlignment(B_ALIGN_RIGHT);
	BMessage archive;
	ASSERT_EQ(view.Archive(&archive), B_OK);

	std::unique_ptr<BArchivable> object(BStringView::Instantiate(&archive));
	BStringView* copy = dynamic_cast<BStringView*>(object.get());
	ASSERT_NE(copy, nullptr);
	EXPECT_STREQ(copy->Text(), "README.txt");
	EXPECT_EQ(copy->Alignment(), B_ALIGN_RIGHT);
	EXPECT_EQ(copy->Frame(), view.Frame());

	// Another class's archive is refused; a bad alignment is ignored.
	BMessage other;
	other.AddString("class", "BButton");
	EXPECT_EQ(BStringView::Instantiate(&other), nullptr);
	// The rest of the archive stays valid, so an object is still made. The stored alignment was
	// right, so getting left shows the default was used.
	archive.ReplaceInt32("_align", 77);
	std::unique_ptr<BArchivable> odd(BStringView::Instantiate(&archive));
	ASSERT_NE(odd, nullptr);
	EXPECT_EQ(static_cast<BStringView*>(odd.get())->Alignment(), B_ALIGN_LEFT);
}
