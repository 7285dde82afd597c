// The mini icon's sources, in their order: the entry's own attribute, its
// type, its supertype, its preferred running application's own icon, the
// generic type; and the bitmap made of an icon attribute.

#include "AppTestSupport.h"
#include "ChildProcess.h"
#include "GetBitmapFromAttribute.h"
#include "GetIcon.h"

#include <Bitmap.h>
#include <MimeType.h>
#include <Node.h>
#include <NodeInfo.h>
#include <Roster.h>
#include <TypeConstants.h>

#include <InterfaceDefs.h>
#include "render/FrameBuffer.h"
#include "render/PNG.h"
#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <sys/wait.h>

namespace {


// Puts icons in one or more of the places an icon can come from, calls get_icon() and checks which
// of them came back. Attribute and type icons are filled with a single pixel value, so one pixel
// of the result names its source, while the theme's icon is recognised by looking its pixel up in
// the system palette. SetUp has to switch to the private environment before a test stores types,
// and TearDown ends the helper application that one test starts.
const char* kIconAttribute = "BEOS:M:STD_ICON";
const char* kAppSignature = "application/x-vnd.tuckbox-test-iconapp";
const rgb_color kThemeRed = {255, 0, 0, 255};

// Pixel values that tell the sources apart.
enum : uint8 {
	kOwnPixel = 7,
	kTypePixel = 11,
	kSupertypePixel = 12,
	kAppPixel = 13
};

// The size is in bytes, one per pixel: 256 makes a 16 x 16 icon, 1024 a 32 x 32 one, and 0 writes
// no data at all. A failed ASSERT returns only from this helper; the calling test is marked failed
// but goes on.
void
write_icon_attribute(const std::string& path, size_t size, uint8 pixel)
{
	std::vector<uint8> bytes(size, pixel);
	BNode node(path.c_str());
	ASSERT_EQ(node.InitCheck(), B_OK);
	ASSERT_EQ(node.WriteAttr(kIconAttribute, 'BBMP', 0, bytes.data(), size),
		(ssize_t)size);
}

void
set_type(const std::string& path, const char* type)
{
	BNode node(path.c_str());
	// The info object works through the node it is given, so the node is declared first and
	// outlives it.
	BNodeInfo info(&node);
	ASSERT_EQ(info.SetType(type), B_OK);
}

void
store_type_icon(const char* type, uint8 pixel)
{
	// BRect edges are inclusive: 0 to 15 is 16 pixels, the size B_MINI_ICON stands for.
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	memset(icon.Bits(), pixel, icon.BitsLength());
	BMimeType mimeType(type);
	ASSERT_EQ(mimeType.SetIcon(&icon, B_MINI_ICON), B_OK);
}

uint8
centre_pixel(const BBitmap* bitmap)
{
	// Row 8, column 8 is byte 136. This holds only for a bitmap with 16 bytes to a row, so larger
	// icons need their own index, and the bitmap must not be null.
	return ((const uint8*)bitmap->Bits())[8 * 16 + 8];
}

// A type database of the test's own, with a theme whose only icon is the
// generic one, in red.
class IconTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		apptest::use_private_environment(fFolder);
		setenv("HOME", fFolder.Path().c_str(), 1);
		std::string theme = fFolder / "share/icons/TuckTestTheme";
		write_file(theme + "/index.theme",
			"[Icon Theme]\nName=TuckTestTheme\nDirectories=16x16/mimetypes\n\n"
			"[16x16/mimetypes]\nSize=16\nType=Fixed\n");
		// The folder has to match the Directories entry of the index above, or the theme would not
		// lead to the PNG.
		std::filesystem::create_directories(theme + "/16x16/mimetypes");
		FrameBuffer red(16, 16);
		red.Clear(kThemeRed);
		ASSERT_EQ(WritePNG(red,
					  (theme + "/16x16/mimetypes/application-x-generic.png")
						  .c_str()),
			B_OK);
	}

	void TearDown() override
	{
		fApp.Signal(SIGTERM);
		fApp.Wait(20000);
	}

	// Starts a copy of the helper application from a file of the test's own
	// that carries an own icon, and waits until the roster knows it.
	void StartIconApp()
	{
		std::string helper = helper_path("rows_icon_app");
		// The icon attribute goes on a copy, so the built helper stays as it is for other tests.
		std::string copy = fFolder / "iconapp";
		std::filesystem::copy_file(helper, copy);
		chmod(copy.c_str(), 0755);
		write_icon_attribute(copy, 256, kAppPixel);

		fApp.KeepStandardOutput();
		ASSERT_TRUE(fApp.Start({copy, kAppSignature}));
		// The new process registers on its own time. Asking for the icon before that would find no
		// running application, the case that gives the generic icon.
		ASSERT_TRUE(BTesting::WaitFor(
			[] { return be_roster->IsRunning(kAppSignature); }));
	}

	std::string File(const char* name)
	{
		std::string path = fFolder / name;
		write_file(path, "content");
		return path;
	}

	// Members are destroyed in reverse order, so the process object goes before the folder that
	// holds its executable.
	TempFolder fFolder;
	ChildProcess fApp;
};

TEST_F(IconTest, OwnAttributeIsTheIconWhateverTheType)
{
	std::string path = File("own");
	write_icon_attribute(path, 256, kOwnPixel);
	set_type(path, "x-tucka/one");
	// The type has an icon too, so a wrong order of sources would show as 11 instead of 7.
	store_type_icon("x-tucka/one", kTypePixel);

	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(icon->Bounds(), BRect(0, 0, 15, 15));
	const uint8* bits = (const uint8*)icon->Bits();
	// Every pixel is compared, since a copy that stopped early could still have the right centre.
	for (int32 i = 0; i < 256; i++)
		ASSERT_EQ(bits[i], kOwnPixel) << "pixel " << i;
}

TEST_F(IconTest, LargerOwnAttributeKeepsItsSize)
{
	std::string path = File("large");
	write_icon_attribute(path, 1024, kOwnPixel);
	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	EXPECT_EQ(icon->Bounds(), BRect(0, 0, 31, 31));
	// Byte 1023 is the last pixel (row 31, column 31), which a result cut to 16 x 16 would not
	// have.
	EXPECT_EQ(((const uint8*)icon->Bits())[1023], kOwnPixel);
}

TEST_F(IconTest, EmptyOwnAttributeCountsAsAbsent)
{
	std::string path = File("empty");
	write_icon_attribute(path, 0, 0);
	set_type(path, "x-tucka/one");
	store_type_icon("x-tucka/one", kTypePixel);

	// A null result here is what lets get_icon() go on to the type's icon, 11, below.
	EXPECT_EQ(GetBitmapFromAttribute(path.c_str(), kIconAttribute, 'BBMP'),
		nullptr);
	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	EXPECT_EQ(centre_pixel(icon.get()), kTypePixel);
}

TEST_F(IconTest, TypeThenSupertype)
{
	std::string typed = File("typed");
	set_type(typed, "x-tucka/one");
	store_type_icon("x-tucka/one", kTypePixel);
	// Both levels have an icon for the first file, so 11 proves the type is asked before its
	// supertype's 12.
	store_type_icon("x-tucka", kSupertypePixel);
	std::string super = File("super");
	// This type gets no icon itself; only the part before the slash has one, so the search must
	// reach 12.
	set_type(super, "x-tuckb/two");
	store_type_icon("x-tuckb", kSupertypePixel);

	std::unique_ptr<BBitmap> typeIcon(get_icon(typed.c_str()));
	EXPECT_EQ(centre_pixel(typeIcon.get()), kTypePixel);
	std::unique_ptr<BBitmap> superIcon(get_icon(super.c_str()));
	EXPECT_EQ(superIcon->Bounds(), BRect(0, 0, 15, 15));
	EXPECT_EQ(centre_pixel(superIcon.get()), kSupertypePixel);
}

TEST_F(IconTest, PreferredRunningApplicationsOwnIcon)
{
	StartIconApp();
	std::string path = File("doc");
	// Neither this type nor its supertype is given an icon, so the search gets as far as the
	// preferred application.
	set_type(path, "x-tuckc/three");
	BMimeType type("x-tuckc/three");
	ASSERT_EQ(type.SetPreferredApp(kAppSignature), B_OK);

	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	EXPECT_EQ(icon->Bounds(), BRect(0, 0, 15, 15));
	EXPECT_EQ(centre_pixel(icon.get()), kAppPixel);
}

TEST_F(IconTest, PreferredApplicationNotRunningGivesTheGenericIcon)
{
	std::string path = File("doc");
	set_type(path, "x-tuckc/three");
	BMimeType type("x-tuckc/three");
	ASSERT_EQ(type.SetPreferredApp(kAppSignature), B_OK);

	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	// A B_CMAP8 pixel is an index into the palette, so the colour is compared, not the number. The
	// comparison takes in alpha, which is why kThemeRed sets it to 255.
	EXPECT_EQ(system_colors()->color_list[centre_pixel(icon.get())], kThemeRed);
}

TEST_F(IconTest, GenericIconForAnUnknownTypeAndForNoPath)
{
	std::string path = File("plain");
	set_type(path, "x-tuckd/unknown");

	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	EXPECT_EQ(system_colors()->color_list[centre_pixel(icon.get())], kThemeRed);
	std::unique_ptr<BBitmap> none(get_icon(NULL));
	ASSERT_NE(none, nullptr);
	EXPECT_EQ(none->Bounds(), BRect(0, 0, 15, 15));
	EXPECT_EQ(system_colors()->color_list[centre_pixel(none.get())], kThemeRed);
}

TEST_F(IconTest, NoIconAnywhereStillGivesAMiniBitmap)
{
	// With this name the theme made in SetUp is not found, so even the generic icon is absent.
	// Only the bitmap's form is checked, not its pixels.
	setenv("TUCKBOX_ICON_THEMES", "NoSuchTheme", 1);
	std::string path = File("plain");
	set_type(path, "x-tuckd/unknown");

	std::unique_ptr<BBitmap> icon(get_icon(path.c_str()));
	ASSERT_NE(icon, nullptr);
	EXPECT_EQ(icon->InitCheck(), B_OK);
	EXPECT_EQ(icon->Bounds(), BRect(0, 0, 15, 15));
	EXPECT_EQ(icon->ColorSpace(), B_CMAP8);
}

TEST_F(IconTest, BitmapFromAttributeRefusesWhatIsNoIcon)
{
	std::string path = File("file");
	EXPECT_EQ(GetBitmapFromAttribute(NULL, kIconAttribute, 'BBMP'), nullptr);
	EXPECT_EQ(GetBitmapFromAttribute(path.c_str(), NULL, 'BBMP'), nullptr);
	// The file exists but File() gave it no icon attribute.
	EXPECT_EQ(GetBitmapFromAttribute(path.c_str(), kIconAttribute, 'BBMP'),
		nullptr);
	EXPECT_EQ(GetBitmapFromAttribute((fFolder / "missing").c_str(),
				  kIconAttribute, 'BBMP'),
		nullptr);

	// A size that is no square: the side rounds down and the copy stops at
	// what the bitmap holds.
	write_icon_attribute(path, 300, kOwnPixel);
	// 17 * 17 = 289 fits in 300 bytes and 18 * 18 = 324 does not, so the side is 17 and the bounds
	// end at 16.
	std::unique_ptr<BBitmap> odd(
		GetBitmapFromAttribute(path.c_str(), kIconAttribute, 'BBMP'));
	ASSERT_NE(odd, nullptr);
	EXPECT_EQ(odd->Bounds(), BRect(0, 0, 16, 16));
}

} // namespace
