// Icons on a HiDPI screen: the 16 x 16 mini icon stays as the kits have it,
// and carries the desktop's larger picture of the same icon, which views at
// that scale draw in its place. Every case of this program runs on a
// headless screen at scale 2.

#include "MimeTestSupport.h"

#include <Bitmap.h>
#include <MimeType.h>
#include <View.h>
#include <Window.h>

#include "interface/BitmapPrivate.h"
#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <cstring>

using BPrivate::BitmapDetail;
using BPrivate::BitmapPrivate;

namespace {

using mimetest::kRed;

// Columns of red and blue, one pixel each, opaque: a picture no 16-pixel
// icon scaled by whole pixels can show.
std::vector<uint8_t>
stripes(int size)
{
	std::vector<uint8_t> rgba((size_t)size * size * 4);
	for (int i = 0; i < size * size; i++) {
		bool red = (i % size) % 2 == 0;
		rgba[i * 4] = red ? 255 : 0;
		rgba[i * 4 + 2] = red ? 0 : 255;
		rgba[i * 4 + 3] = 255;
	}
	return rgba;
}

// Draws its icon at (1, 1) in its drawing mode.
class IconView : public BView {
public:
	IconView(BBitmap* icon, drawing_mode mode) :
		BView(BRect(0, 0, 19, 19), "icon", B_FOLLOW_NONE, B_WILL_DRAW),
		fIcon(icon),
		fMode(mode)
	{
		SetViewColor(255, 255, 255);
	}

	void Draw(BRect) override
	{
		SetDrawingMode(fMode);
		DrawBitmap(fIcon, BPoint(1, 1));
	}

private:
	BBitmap* fIcon;
	drawing_mode fMode;
};

class IconDetailTest : public testing::Test {
protected:
	void SetUp() override
	{
		setenv("TUCKBOX_SCALE", "2", 1);
		ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
		std::string theme = fFolder / "share/icons/TuckTest";
		mimetest::write_index_theme(theme, "TuckTest", NULL,
			{{"16x16/mimetypes", "Size=16\nType=Fixed"},
				{"32x32/mimetypes", "Size=32\nType=Fixed"}});
		ASSERT_TRUE(
			mimetest::write_png(theme + "/16x16/mimetypes/text-x-generic.png",
				16, kRed));
		ASSERT_TRUE(mimetest::write_rgba_png(theme
				+ "/32x32/mimetypes/text-x-generic.png",
			32, stripes(32)));
		mimetest::use_test_environment(fFolder, "TuckTest");
	}

	void TearDown() override
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
	}

	FrameBuffer Draw(BBitmap* icon, drawing_mode mode)
	{
		if (fWindow != NULL && fWindow->Lock())
			fWindow->Quit();
		fWindow = new BWindow(BRect(50, 50, 69, 69), "icons", B_TITLED_WINDOW,
			0);
		fWindow->AddChild(new IconView(icon, mode));
		fWindow->Show();
		FrameBuffer pixels;
		EXPECT_TRUE(BTesting::WaitForIdle());
		EXPECT_EQ(BTesting::ReadPixels(fWindow, &pixels), B_OK);
		return pixels;
	}

	TempFolder fFolder;
	BWindow* fWindow = NULL;
};

} // namespace


TEST_F(IconDetailTest, TheMiniIconCarriesTheThemesLargerPictureAndViewsDrawIt)
{
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(BMimeType("text/plain").GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(icon.Bounds(), BRect(0, 0, 15, 15));
	std::shared_ptr<const BitmapDetail> detail = BitmapPrivate::Detail(&icon);
	ASSERT_TRUE(detail);
	EXPECT_EQ(detail->width, 32);
	EXPECT_EQ(detail->pixels[0], 0xffff0000u);
	EXPECT_EQ(detail->pixels[1], 0xff0000ffu);
	// Another lookup of the same icon shares the picture.
	BBitmap again(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(BMimeType("text/plain").GetIcon(&again, B_MINI_ICON), B_OK);
	EXPECT_EQ(BitmapPrivate::Detail(&again), detail);

	// Drawn over: the larger picture, one device pixel for each of its
	// pixels, from device pixel (2, 2) on.
	FrameBuffer over = Draw(&icon, B_OP_OVER);
	ASSERT_EQ(over.Width(), 40);
	int32 wrong = 0;
	for (int32 y = 0; y < 32; y++) {
		for (int32 x = 0; x < 32; x++)
			wrong += over.PixelAt(2 + x, 2 + y) != detail->pixels[y * 32 + x];
	}
	EXPECT_EQ(wrong, 0);
	EXPECT_EQ(over.PixelAt(1, 2), 0xffffffffu);
	EXPECT_EQ(over.PixelAt(34, 2), 0xffffffffu);

	// Copied, transparent pixels must turn white as the kits draw them: the
	// mini icon itself by whole pixels (its top left one is transparent).
	FrameBuffer copy = Draw(&icon, B_OP_COPY);
	EXPECT_EQ(copy.PixelAt(2, 2), 0xffffffffu);
	EXPECT_EQ(copy.PixelAt(3, 3), 0xffffffffu);
	EXPECT_EQ(copy.ColorAt(4, 2), copy.ColorAt(5, 3));
	EXPECT_EQ(copy.ColorAt(4, 2).red, 255);
	EXPECT_EQ(copy.ColorAt(4, 2).blue, 0);

	// New pixels written through the kits' calls drop the larger picture.
	uint8 index = 0;
	icon.SetBits(&index, 1, 0, B_CMAP8);
	EXPECT_FALSE(BitmapPrivate::Detail(&icon));
}

TEST_F(IconDetailTest, AnIconOfTheStoreKeepsItsOwnPicture)
{
	// The platform's own store stands before the theme, and has no larger
	// picture of the icon it holds.
	BBitmap own(BRect(0, 0, 15, 15), B_CMAP8);
	memset(own.Bits(), 3, own.BitsLength());
	ASSERT_EQ(BMimeType("text/plain").SetIcon(&own, B_MINI_ICON), B_OK);
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(BMimeType("text/plain").GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(((uint8*)icon.Bits())[0], 3);
	EXPECT_FALSE(BitmapPrivate::Detail(&icon));

	// A detail that is no whole multiple of the bitmap is refused.
	std::vector<uint8_t> rgba = stripes(24);
	BitmapPrivate::SetDetail(&icon,
		BPrivate::make_bitmap_detail(24, 24, rgba.data()));
	EXPECT_FALSE(BitmapPrivate::Detail(&icon));
}
