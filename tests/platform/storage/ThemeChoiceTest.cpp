#include <Bitmap.h>
#include <InterfaceDefs.h>
#include <MimeType.h>

#include "MimeTestSupport.h"
#include "render/ColorMap.h"
#include "storage/DesktopSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>

namespace {


using mimetest::kBlue;
using mimetest::kGreen;
using mimetest::kRed;

// Three SVG-only themes of one icon each, and the user's choice made in
// the ways a desktop makes it.
class ThemeChoiceTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		WriteTheme("TuckRed", "#ff0000");
		WriteTheme("TuckBlue", "#0000ff");
		WriteTheme("TuckGreen", "#00ff00");
		mimetest::use_test_environment(fFolder, NULL);
		BPrivate::DesktopSettings::SetAnnouncedIconTheme(NULL);
	}

	void WriteTheme(const char* name, const char* colour)
	{
		std::string theme = fFolder / (std::string("share/icons/") + name);
		mimetest::write_index_theme(theme, name, NULL,
			{{"scalable/mimetypes",
				"Size=16\nMinSize=8\nMaxSize=512\nType=Scalable"}});
		write_file(theme + "/scalable/mimetypes/text-x-tuckbox.svg",
			mimetest::square_svg(colour));
	}

	void ChooseInSettings(const char* folder, const std::string& text)
	{
		// Replaced as editors do, through a new file renamed over the old.
		std::string path = fFolder
			/ (std::string("config/") + folder + "/settings.ini");
		write_file(path + ".new", text);
		ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
	}

	// The centre colour of the type's icon; alpha 0 when it has none.
	rgb_color IconCentre()
	{
		BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
		if (BMimeType("text/x-tuckbox").GetIcon(&icon, B_MINI_ICON) != B_OK)
			return make_color(0, 0, 0, 0);
		return system_colors()
			->color_list[((const uint8*)icon.Bits())[8 * 16 + 8]];
	}

	static bool IsOurs(rgb_color colour)
	{
		return colour == kRed || colour == kBlue || colour == kGreen;
	}

	TempFolder fFolder;
};

TEST_F(ThemeChoiceTest, SettingsFilesAndTheDisplayChooseTheTheme)
{
	// Nothing chosen: none of these themes is in the default chain.
	EXPECT_FALSE(IsOurs(IconCentre()));

	// A settings file made later, folders and all, is seen at once.
	ChooseInSettings("gtk-4.0", "[Settings]\ngtk-icon-theme-name=TuckBlue\n");
	EXPECT_EQ(IconCentre(), kBlue);
	// GTK 3's file comes first; quotes as some tools write them.
	ChooseInSettings("gtk-3.0",
		"[Settings]\ngtk-theme-name=Other\n"
		"gtk-icon-theme-name = \"TuckRed\"\n");
	EXPECT_EQ(IconCentre(), kRed);
	ChooseInSettings("gtk-3.0", "[Settings]\ngtk-icon-theme-name=TuckGreen\n");
	EXPECT_EQ(IconCentre(), kGreen);

	// The display's settings manager speaks over the files, until it goes.
	BPrivate::DesktopSettings::SetAnnouncedIconTheme("TuckBlue");
	EXPECT_EQ(IconCentre(), kBlue);
	BPrivate::DesktopSettings::SetAnnouncedIconTheme(NULL);
	EXPECT_EQ(IconCentre(), kGreen);

	// A key of another group, or a name that is no folder, chooses nothing.
	ChooseInSettings("gtk-3.0", "[Other]\ngtk-icon-theme-name=TuckRed\n");
	EXPECT_EQ(IconCentre(), kBlue) << "gtk-4.0's choice applies";
	ChooseInSettings("gtk-4.0",
		"[Settings]\ngtk-icon-theme-name=../share/icons/TuckRed\n");
	EXPECT_FALSE(IsOurs(IconCentre()));
}

TEST_F(ThemeChoiceTest, TheEnvironmentOverrideComesFirst)
{
	ChooseInSettings("gtk-3.0", "[Settings]\ngtk-icon-theme-name=TuckRed\n");
	BPrivate::DesktopSettings::SetAnnouncedIconTheme("TuckBlue");
	setenv("TUCKBOX_ICON_THEMES", "TuckGreen", 1);
	EXPECT_EQ(IconCentre(), kGreen);
}

// Named pipes where the desktop's theme files stand (by mistake or malice)
// are passed over; a read of one would wait for a writer for ever.
TEST_F(ThemeChoiceTest, PipesInPlaceOfTheFilesHoldNothingUp)
{
	std::filesystem::create_directories(fFolder / "config/gtk-3.0");
	ASSERT_EQ(mkfifo((fFolder / "config/gtk-3.0/settings.ini").c_str(), 0600),
		0);
	std::filesystem::remove(fFolder / "share/icons/TuckRed/index.theme");
	ASSERT_EQ(mkfifo((fFolder / "share/icons/TuckRed/index.theme").c_str(),
				  0600),
		0);
	ChooseInSettings("gtk-4.0", "[Settings]\ngtk-icon-theme-name=TuckRed\n");

	EXPECT_FALSE(IsOurs(IconCentre()));
	ChooseInSettings("gtk-4.0", "[Settings]\ngtk-icon-theme-name=TuckBlue\n");
	EXPECT_EQ(IconCentre(), kBlue);
}

} // namespace
