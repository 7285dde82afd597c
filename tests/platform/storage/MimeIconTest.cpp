#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <MimeType.h>

#include "MimeTestSupport.h"
#include "render/ColorMap.h"
#include "storage/MimeDatabase.h"

#include <gtest/gtest.h>
#include "CaseName.h"

namespace {


using mimetest::kBlue;
using mimetest::kGreen;
using mimetest::kRed;
using mimetest::kYellow;

// A theme of the test's own: a few icons at 16, one only at 32, one PNG and
// one SVG only in a scalable folder, and one in a theme it inherits.
class MimeIconFixture : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		std::string theme = fFolder / "share/icons/TuckTest";
		mimetest::write_index_theme(theme, "TuckTest", "TuckParent",
			{{"16x16/mimetypes", "Size=16\nType=Fixed"},
				{"32x32/mimetypes", "Size=32\nType=Fixed"},
				{"scalable/mimetypes",
					"Size=16\nMinSize=8\nMaxSize=512\nType=Scalable"}});
		ASSERT_TRUE(
			mimetest::write_png(theme + "/16x16/mimetypes/text-x-generic.png",
				16, kRed));
		ASSERT_TRUE(
			mimetest::write_png(theme + "/16x16/mimetypes/text-html.png", 16,
				kGreen));
		ASSERT_TRUE(
			mimetest::write_png(theme + "/32x32/mimetypes/image-x-generic.png",
				32, kBlue));
		ASSERT_TRUE(mimetest::write_png(theme
				+ "/scalable/mimetypes/audio-x-generic.png",
			16, kRed));
		write_file(theme + "/16x16/mimetypes/video-x-generic.png", "not a png");
		write_file(theme + "/scalable/mimetypes/application-pdf.svg",
			mimetest::square_svg("#0000ff"));

		std::string parent = fFolder / "share/icons/TuckParent";
		mimetest::write_index_theme(parent, "TuckParent", "TuckTest",
			{{"16x16/places", "Size=16\nType=Threshold"}});
		ASSERT_TRUE(
			mimetest::write_png(parent + "/16x16/places/inode-directory.png",
				16, kYellow));

		mimetest::use_test_environment(fFolder, "TuckTest");
	}

	TempFolder fFolder;
};

struct IconCase {
	const char* type;
	bool found;
	rgb_color centre;
};

class MimeIconLookupTest : public MimeIconFixture,
						   public testing::WithParamInterface<IconCase> {};

TEST_P(MimeIconLookupTest, FollowsNameFallbacksThroughTheThemes)
{
	const IconCase& c = GetParam();
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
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
	EXPECT_EQ(system_colors()->color_list[bits[8 * 16 + 8]], c.centre);
}

INSTANTIATE_TEST_SUITE_P(Types, MimeIconLookupTest,
	testing::Values(
		// The specific name first, then the generic one.
		IconCase{"text/html", true, kGreen}, IconCase{"text/plain", true, kRed},
		// A supertype's icon is its generic icon.
		IconCase{"text", true, kRed},
		// Only a 32 x 32 image: scaled down.
		IconCase{"image/png", true, kBlue},
		// Folders use the desktop's folder icon, found in the inherited theme.
		IconCase{B_DIRECTORY_MIME_TYPE, true, kYellow},
		// A scalable folder's icon serves any size it covers.
		IconCase{"audio/mpeg", true, kRed},
		// SVG only: rendered at the size asked.
		IconCase{"application/pdf", true, kBlue},
		// A broken file is no icon.
		IconCase{"video/mp4", false, {}}, IconCase{"nosuch/type", false, {}}),
	[](const testing::TestParamInfo<IconCase>& info) {
		return case_name(info.index, info.param.type);
	});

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
	memset(own.Bits(), 5, own.BitsLength());
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.SetIcon(&own, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(((const uint8*)icon.Bits())[100], 5);
	ASSERT_EQ(type.SetIcon(NULL, B_MINI_ICON), B_OK);
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(system_colors()->color_list[((const uint8*)icon.Bits())[100]],
		kRed);
}

// An SVG is drawn at the size asked, not scaled from one size: its margin
// of one sixteenth is one pixel at 16 and four at 64. By type and by the
// theme's icon name alike.
TEST_F(MimeIconFixture, SvgIsRenderedAtTheSizeAsked)
{
	const struct {
		bool byName;
		int32 size;
	} cases[] = {{false, 16}, {false, 64}, {true, 16}, {true, 64}};
	for (const auto& c : cases) {
		int32 size = c.size;
		std::vector<uint8> rgba;
		ASSERT_EQ(c.byName
				? BPrivate::MimeDatabase::GetNamedIconRGBA("application-pdf",
					size, &rgba)
				: BPrivate::MimeDatabase::GetIconRGBA("application/pdf", size,
					&rgba),
			B_OK);
		ASSERT_EQ(rgba.size(), (size_t)size * size * 4);
		auto pixel = [&](int32 x, int32 y) {
			return rgba.data() + ((size_t)y * size + x) * 4;
		};
		int32 margin = size / 16;
		EXPECT_EQ(pixel(margin - 1, margin - 1)[3], 0) << size;
		const uint8* inside = pixel(margin, margin);
		EXPECT_EQ(inside[3], 255) << size;
		EXPECT_EQ(inside[2], 255) << size;
		EXPECT_EQ(inside[0], 0) << size;
	}
}

struct ColourCase {
	rgb_color source;
	uint8 alpha;
	uint8 index;
};

// A fixture folder icon of stripes, one colour each; every stripe must keep
// its hue class in the colour map. Blues from the Adwaita folder (which the
// RGB distance made lavender: (204, 204, 255), index 179).
TEST_F(MimeIconFixture, ConversionKeepsEachColoursHue)
{
	const ColourCase cases[] = {
		{make_color(166, 204, 238), 255, 137}, // (153, 204, 255)
		{make_color(181, 213, 242), 255, 137},
		{make_color(136, 182, 237), 255, 137},
		{make_color(35, 117, 216), 255, 16}, // (0, 102, 204)
		{make_color(237, 51, 59), 255, 181}, // (255, 0, 51)
		{make_color(46, 194, 126), 255, 63}, // (51, 204, 153)
		{make_color(128, 128, 128), 255, 233}, // the grey (128, 128, 128)
		{make_color(255, 255, 255), 255, 215},
		{make_color(166, 204, 238), 128, 137}, // half opaque still counts
		{make_color(166, 204, 238), 127, B_TRANSPARENT_MAGIC_CMAP8},
	};
	const int count = sizeof(cases) / sizeof(cases[0]);
	std::vector<uint8_t> rgba(16 * 16 * 4);
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16; x++) {
			const ColourCase& c = cases[y * count / 16];
			uint8_t* p = rgba.data() + (y * 16 + x) * 4;
			p[0] = c.source.red;
			p[1] = c.source.green;
			p[2] = c.source.blue;
			p[3] = c.alpha;
		}
	}
	std::string theme = fFolder / "share/icons/TuckTest";
	ASSERT_TRUE(
		mimetest::write_rgba_png(theme + "/16x16/mimetypes/inode-directory.png",
			16, rgba));

	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	ASSERT_EQ(BMimeType(B_DIRECTORY_MIME_TYPE).GetIcon(&icon, B_MINI_ICON),
		B_OK);
	const uint8* bits = (const uint8*)icon.Bits();
	for (int y = 0; y < 16; y++) {
		const ColourCase& c = cases[y * count / 16];
		EXPECT_EQ((int)bits[y * icon.BytesPerRow() + 5], (int)c.index)
			<< "(" << (int)c.source.red << ", " << (int)c.source.green << ", "
			<< (int)c.source.blue << ", " << (int)c.alpha << ")";
	}
}

// With no icon theme at all, the generic types still have icons of their
// own: neither empty nor black; other types have none.
TEST(MimeBuiltInIconTest, GenericTypesHaveIconsWithoutAnyTheme)
{
	TempFolder folder;
	mimetest::use_test_environment(folder, "TuckNone");
	setenv("XDG_DATA_DIRS", (folder / "share").c_str(), 1);
	setenv("HOME", folder.Path().c_str(), 1);

	for (const char* type :
		{"application/octet-stream", B_DIRECTORY_MIME_TYPE, "inode/directory",
			"text", B_APP_MIME_TYPE, "application/x-executable"}) {
		BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
		ASSERT_EQ(BMimeType(type).GetIcon(&icon, B_MINI_ICON), B_OK) << type;
		int opaque = 0;
		int black = 0;
		for (int32 y = 0; y < 16; y++) {
			for (int32 x = 0; x < 16; x++) {
				uint8 index = ((
					const uint8*)icon.Bits())[y * icon.BytesPerRow() + x];
				opaque += index != B_TRANSPARENT_MAGIC_CMAP8;
				rgb_color colour = system_colors()->color_list[index];
				black += index != B_TRANSPARENT_MAGIC_CMAP8 && colour.red < 40
					&& colour.green < 40 && colour.blue < 40;
			}
		}
		EXPECT_GT(opaque, 64) << type;
		EXPECT_LT(black, opaque / 4) << type;
	}
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(BMimeType("application/pdf").GetIcon(&icon, B_MINI_ICON),
		B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BMimeType("text/plain").GetIcon(&icon, B_MINI_ICON),
		B_ENTRY_NOT_FOUND)
		<< "the generic text icon belongs to the supertype, which comes later";
}

// The installed Adwaita theme has no text-plain at 16, but text-x-generic.
TEST(MimeInstalledIconTest, TextPlainHasAnIconInTheInstalledThemes)
{
	if (access("/usr/share/icons/Adwaita/16x16/mimetypes/text-x-generic.png",
			R_OK)
		!= 0)
		GTEST_SKIP() << "the Adwaita icon theme is not installed";
	TempFolder folder;
	setenv("XDG_DATA_HOME", (folder / "home").c_str(), 1);
	setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
	unsetenv("TUCKBOX_ICON_THEMES");

	for (const char* name :
		{"text/plain", "application/octet-stream", "text"}) {
		BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
		memset(icon.Bits(), B_TRANSPARENT_MAGIC_CMAP8, icon.BitsLength());
		ASSERT_EQ(BMimeType(name).GetIcon(&icon, B_MINI_ICON), B_OK) << name;
		int opaque = 0;
		for (int32 i = 0; i < icon.BitsLength(); i++)
			opaque += ((const uint8*)icon.Bits())[i]
				!= B_TRANSPARENT_MAGIC_CMAP8;
		EXPECT_GT(opaque, 30) << name;
	}
}

} // namespace
