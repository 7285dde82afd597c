/*
 * Checks which icon BMimeType::GetIcon finds for a type, using icon themes that the tests write
 * themselves. The fixture puts two small themes into a temporary folder and then points the
 * environment at them; the images differ in colour, so the colour that comes back tells which file
 * was used. The table of cases covers fallback names, inheritance, scaling and failure, and two
 * more tests cover transparency and icons stored with SetIcon. The last test works without the
 * fixture, on the themes installed on the machine.
 */
#include <Bitmap.h>
#include <MimeType.h>

#include "MimeTestSupport.h"
#include "render/ColorMap.h"

#include <gtest/gtest.h>

namespace {

using mimetest::TempFolder;

// The tests compare palette entries with these for equality, so each must be a colour the system
// palette holds exactly.
const rgb_color kRed = make_color(255, 0, 0);
const rgb_color kGreen = make_color(0, 255, 0);
const rgb_color kBlue = make_color(0, 0, 255);
const rgb_color kYellow = make_color(255, 255, 0);

// A theme of the test's own: a few icons at 16, one only at 32, one only in
// a scalable folder (which is not read), and one in a theme it inherits.
class MimeIconFixture : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		std::string theme = fFolder / "share/icons/TuckTest";
		mimetest::WriteFile(theme + "/index.theme",
			"[Icon Theme]\nName=TuckTest\nInherits=TuckParent\n"
			"Directories=16x16/mimetypes,32x32/mimetypes,scalable/mimetypes\n\n"
			"[16x16/mimetypes]\nSize=16\nType=Fixed\n\n"
			"[32x32/mimetypes]\nSize=32\nType=Fixed\n\n"
			"[scalable/mimetypes]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
		ASSERT_TRUE(mimetest::WritePng(theme + "/16x16/mimetypes/text-x-generic.png", 16, kRed));
		ASSERT_TRUE(mimetest::WritePng(theme + "/16x16/mimetypes/text-html.png", 16, kGreen));
		ASSERT_TRUE(mimetest::WritePng(theme + "/32x32/mimetypes/image-x-generic.png", 32, kBlue));
		ASSERT_TRUE(mimetest::WritePng(theme + "/scalable/mimetypes/audio-x-generic.png", 16, kRed));
		// A file with the right name in a folder that is read, but no image: it must end as "not
		// found".
		mimetest::WriteFile(theme + "/16x16/mimetypes/video-x-generic.png", "not a png");

		std::string parent = fFolder / "share/icons/TuckParent";
		// The parent names TuckTest as its own parent in turn, so a lookup that finds nothing must
		// notice the circle and stop.
		mimetest::WriteFile(parent + "/index.theme",
			"[Icon Theme]\nName=TuckParent\nInherits=TuckTest\n"
			"Directories=16x16/places\n\n[16x16/places]\nSize=16\nType=Threshold\n");
		ASSERT_TRUE(mimetest::WritePng(parent + "/16x16/places/inode-directory.png", 16, kYellow));

		mimetest::UseTestEnvironment(fFolder, "TuckTest");
	}

	TempFolder fFolder;
};

struct IconCase {
	const char* type;
	bool found;
	// Not looked at when found is false, so those cases leave it empty.
	rgb_color centre;
};

class MimeIconLookupTest : public MimeIconFixture,
	public testing::WithParamInterface<IconCase> {};

TEST_P(MimeIconLookupTest, FollowsNameFallbacksThroughTheThemes)
{
	const IconCase& c = GetParam();
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	// A known filler, so a failed lookup can be shown to have written nothing.
	memset(icon.Bits(), 0x42, icon.BitsLength());
	status_t status = BMimeType(c.type).GetIcon(&icon, B_MINI_ICON);
	const uint8* bits = (const uint8*)icon.Bits();
	if (!c.found) {
		EXPECT_EQ(status, B_ENTRY_NOT_FOUND);
		for (int32 i = 0; i < icon.BitsLength(); i++)
			ASSERT_EQ(bits[i], 0x42) << "the bitmap must stay untouched";
		return;
	}
	ASSERT_EQ(status, B_OK);
	// Row 8, column 8 of rows 16 bytes long, which is byte 136. The middle is used because the
	// images are transparent at the corner.
	EXPECT_EQ(system_colors()->color_list[bits[8 * 16 + 8]], c.centre);
}

INSTANTIATE_TEST_SUITE_P(Types, MimeIconLookupTest, testing::Values(
	// The specific name first, then the generic one.
	IconCase{"text/html", true, kGreen},
	IconCase{"text/plain", true, kRed},
	// A supertype's icon is its generic icon.
	IconCase{"text", true, kRed},
	// Only a 32 x 32 image: scaled down.
	IconCase{"image/png", true, kBlue},
	// Folders use the desktop's folder icon, found in the inherited theme.
	IconCase{B_DIRECTORY_MIME_TYPE, true, kYellow},
	// Scalable folders are not read; a broken file is no icon.
	IconCase{"audio/mpeg", false, {}},
	IconCase{"video/mp4", false, {}},
	IconCase{"nosuch/type", false, {}}));

TEST_F(MimeIconFixture, TransparentPixelsBecomeTheTransparentIndex)
{
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(BMimeType("text/plain").GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(((const uint8*)icon.Bits())[0], B_TRANSPARENT_MAGIC_CMAP8);
}

TEST_F(MimeIconFixture, OwnStoreComesBeforeTheThemes)
{
	BMimeType type("text/plain");
	BBitmap own(BRect(0, 0, 15, 15), B_CMAP8);
	// Palette index 5 throughout, so a single byte tells the stored icon from the theme's red one.
	memset(own.Bits(), 5, own.BitsLength());
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	// Asked once before anything is stored, so an earlier answer from the theme must not hide the
	// icon set next.
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.SetIcon(&own, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(((const uint8*)icon.Bits())[100], 5);
	// NULL removes the stored icon, after which the theme answers again. Byte 100 is row 6, column
	// 4, inside the coloured part.
	ASSERT_EQ(type.SetIcon(NULL, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(system_colors()->color_list[((const uint8*)icon.Bits())[100]], kRed);
}

// The installed Adwaita theme has no text-plain at 16, but text-x-generic.
TEST(MimeInstalledIconTest, TextPlainHasAnIconInTheInstalledThemes)
{
	if (access("/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png", R_OK) != 0)
		GTEST_SKIP() << "the Adwaita icon theme is not installed";
	TempFolder folder;
	// An empty folder stands in for the user's data, so icons of the user's own cannot decide the
	// result.
	setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
	setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
	unsetenv("TUCKBOX_ICON_THEMES");

	for (const char* name : {"text/plain", "application/octet-stream", "text"}) {
		BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
		// Filled with the transparent index, so pixels that GetIcon leaves alone do not count as
		// opaque. More than 30 of the 256 must be drawn.
		memset(icon.Bits(), B_TRANSPARENT_MAGIC_CMAP8, icon.BitsLength());
		ASSERT_EQ(BMimeType(name).GetIcon(&icon, B_MINI_ICON), B_OK) << name;
		int opaque = 0;
		for (int32 i = 0; i < icon.BitsLength(); i++)
			opaque += ((const uint8*)icon.Bits())[i] != B_TRANSPARENT_MAGIC_CMAP8;
		EXPECT_GT(opaque, 30) << name;
	}
}

} // namespace
