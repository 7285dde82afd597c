// The tuckbox program's row icons on a real X server: the icon theme the
// desktop's settings manager names (XSETTINGS, stood in for by the test),
// followed while the program runs, with settings.ini behind it; and the
// platform's own icons when no theme is installed at all. Every theme here
// is SVG only, as most current themes are.

#include "TuckboxProgramTest.h"
#include "XSettingsOwner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

class IconThemeX11Test : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-icons"));
		// The shared MIME database, and no icon theme but the test's.
		std::filesystem::create_directories(fHome / "share");
		std::filesystem::create_directory_symlink("/usr/share/mime",
			fHome / "share/mime");
		setenv("XDG_DATA_DIRS", (fHome / "share").c_str(), 1);
		setenv("XDG_DATA_HOME", (fHome / "data").c_str(), 1);
		setenv("XDG_CONFIG_DIRS", (fHome / "etc").c_str(), 1);
		unsetenv("TUCKBOX_ICON_THEMES");
		Touch(fFolder / "notes.txt");
		std::filesystem::create_directory(fFolder / "sub");
	}

	void WriteTheme(const char* name, const char* colour)
	{
		std::filesystem::path theme = fHome / "share/icons" / name;
		Write(theme / "index.theme",
			std::string("[Icon Theme]\nName=") + name
				+ "\nDirectories=scalable/mimetypes\n\n[scalable/mimetypes]\nSize=16\n"
				  "MinSize=8\nMaxSize=512\nType=Scalable\n");
		Write(theme / "scalable/mimetypes/text-x-generic.svg",
			std::string(
				"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" "
				"height=\"16\"><rect width=\"16\" height=\"16\" fill=\"")
				+ colour + "\"/></svg>");
	}

	static void Write(const std::filesystem::path& path,
		const std::string& text)
	{
		std::filesystem::create_directories(path.parent_path());
		std::ofstream(path) << text;
	}

	void CloseHolder(xcb_window_t holder)
	{
		fClient.SendDeleteWindow(holder);
		EXPECT_TRUE(
			wait_until([&] { return !fClient.IsViewable(holder); }, 20000));
	}

	// Waits until icon pixel (x, y) of row k (the icon at (3, 17 + 19 k)
	// in the window) has the colour.
	bool WaitForIconPixel(xcb_window_t holder, int k, int x, int y,
		uint32_t colour)
	{
		return fClient.WaitForPixel(holder, 3 + x, 17 + 19 * k + y, colour,
			20000);
	}

	XSettingsOwner fOwner;
};

} // namespace


// Rows built after the manager names another theme use it; when the
// manager goes, the GTK settings file's choice applies, until another
// manager comes.
TEST_F(IconThemeX11Test, RowsFollowTheThemeTheSettingsManagerNames)
{
	WriteTheme("TuckRed", "#ff0000");
	WriteTheme("TuckBlue", "#0000ff");
	WriteTheme("TuckGreen", "#00ff00");
	Write(fHome / "config/gtk-3.0/settings.ini",
		"[Settings]\ngtk-icon-theme-name=TuckGreen\n");
	ASSERT_TRUE(fOwner.Start());
	fOwner.SetStrings(
		{{"Net/IconThemeName", "TuckRed"}, {"Net/ThemeName", "Other"}});
	ASSERT_NO_FATAL_FAILURE(StartProgram());

	xcb_window_t holder = OpenHolder();
	ASSERT_TRUE(WaitForIconPixel(holder, 0, 8, 8, kRed));

	// The change reaches the program before the drop that follows it: the
	// server orders both, and the program reads its events in order.
	fOwner.SetStrings({{"Net/IconThemeName", "TuckBlue"}});
	CloseHolder(holder);
	holder = OpenHolder();
	EXPECT_TRUE(WaitForIconPixel(holder, 0, 8, 8, kBlue));

	fOwner.Stop();
	CloseHolder(holder);
	holder = OpenHolder();
	EXPECT_TRUE(WaitForIconPixel(holder, 0, 8, 8, kGreen));

	// A manager that starts later announces itself on the root.
	XSettingsOwner later;
	ASSERT_TRUE(later.Start());
	later.SetStrings({{"Net/IconThemeName", "TuckRed"}});
	CloseHolder(holder);
	holder = OpenHolder();
	EXPECT_TRUE(WaitForIconPixel(holder, 0, 8, 8, kRed));
}

// No theme at all: the text file and the folder show the platform's own
// icons (their outline and inks are colours of the colour map).
TEST_F(IconThemeX11Test, WithoutAnyThemeRowsShowThePlatformsOwnIcons)
{
	ASSERT_NO_FATAL_FAILURE(StartProgram());
	xcb_window_t holder = OpenHolder();
	// The page's outline and a line of text, then the folder's body.
	EXPECT_TRUE(WaitForIconPixel(holder, 0, 2, 0, 0x505050));
	EXPECT_TRUE(WaitForIconPixel(holder, 0, 4, 2, 0x999999));
	EXPECT_TRUE(WaitForIconPixel(holder, 0, 5, 5, 0xffffff));
	EXPECT_TRUE(WaitForIconPixel(holder, 1, 5, 7, 0x99ccff));
	EXPECT_TRUE(WaitForIconPixel(holder, 1, 1, 13, 0x003399));
}
