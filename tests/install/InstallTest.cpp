// What `cmake --install` and `cpack -G DEB` make of the build: the
// installed programs start from a prefix of their own (their libraries
// found through their run path), a folder view torn off into the installed
// shelf host is re-created there from the installed add-on library, the
// desktop entries are valid, and the package holds every part.

#include "TuckboxProgramTest.h"

#include "../platform/support/ChildProgram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const uint32_t kBlack = 0x000000;

// The frames the program opens its windows at.
const int kHolderLeft = 100;
const int kHolderTop = 100;
const int kCreatorLeft = 50;
const int kCreatorTop = 50;

// Where the test puts the shelf: beside the holder.
const int kShelfLeft = 450;
const int kShelfTop = 350;


std::string
ReadFile(const fs::path& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream content;
	content << file.rdbuf();
	return content.str();
}


// Runs a program with its output in a file; its status and output.
int
RunTool(const std::vector<std::string>& arguments, const fs::path& output,
	std::string* text = NULL)
{
	int status = childprogram::RunProgram(arguments, output.string(),
		output.string() + ".err", 120000000);
	if (text != NULL)
		*text = ReadFile(output);
	return status;
}


class InstallTest : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-install"));
		fPrefix = fHome / "prefix";
		std::string log;
		ASSERT_EQ(0, RunTool({ CMAKE_PROGRAM, "--install", TUCKBOX_BUILD_DIR,
			"--prefix", fPrefix.string() }, fHome / "install.log", &log))
			<< log << ReadFile(fHome / "install.log.err");
	}

	// Waits until a folder view drawn at (left, top) in window has its
	// bottom edge at top + bottom, as its left outline column (below the
	// dragger) shows.
	bool WaitForView(xcb_window_t window, int left, int top, int bottom)
	{
		return wait_until([&]() {
			std::vector<uint32_t> column
				= fClient.ReadPixels(window, left, top, 1, bottom + 2);
			if (column.size() != (size_t)bottom + 2)
				return false;
			return column[bottom] == kBlack && column[bottom + 1] != kBlack
				&& column[14] == kBlack;
		}, 20000);
	}

	xcb_window_t SelectionOwner()
	{
		xcb_get_selection_owner_reply_t* reply
			= xcb_get_selection_owner_reply(fClient.Connection(),
				xcb_get_selection_owner(fClient.Connection(),
					fClient.Atom("XdndSelection")), NULL);
		xcb_window_t owner = reply != NULL ? reply->owner
			: (xcb_window_t)XCB_WINDOW_NONE;
		free(reply);
		return owner;
	}

	// Presses at (x, y), moves out of the drag threshold in small steps,
	// then on to (toX, toY), each step one the program sees, until it has
	// handed the drag to X; the button stays down.
	void DragOutTo(int x, int y, int toX, int toY)
	{
		fClient.MovePointer(x, y);
		short_pause();
		fClient.PressButton(1);
		short_pause();
		for (int step = 1; step <= 5; step++) {
			fClient.MovePointer(x + 2 * step, y + step);
			short_pause();
		}
		const int kSteps = 12;
		for (int step = 1; step <= kSteps; step++) {
			fClient.MovePointer(x + 10 + (toX - x - 10) * step / kSteps,
				y + 5 + (toY - y - 5) * step / kSteps);
			short_pause();
		}
		int nudge = 0;
		ASSERT_TRUE(wait_until([&]() {
			fClient.MovePointer(toX + (nudge++ % 2), toY);
			return SelectionOwner() != XCB_WINDOW_NONE;
		}, 20000));
	}

	fs::path fPrefix;
};


TEST_F(InstallTest, InstalledProgramsKeepATornOffViewOnTheInstalledShelf)
{
	for (const char* name : { "a", "bb", "ccc" })
		Touch(fFolder / name);
	ASSERT_NO_FATAL_FAILURE(StartProgram((fPrefix / "bin/tuckbox").string()));
	DropOn(fCreator, kCreatorLeft + 50, kCreatorTop + 10, fFolder.string());
	xcb_window_t holder = fClient.WaitForWindow("Replicant holder", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	// Three rows: the view is 18 + 19 * 3 high.
	ASSERT_TRUE(WaitForView(holder, 0, 0, 75));

	// The installed program recorded the installed add-on library.
	fs::path record = fHome / ".local/share/tuckbox/add-ons"
		/ "application%2Fx-vnd.quenby.Tuckbox";
	EXPECT_EQ(fs::canonical(fPrefix / "lib/tuckbox/libtuckbox_views.so")
		.string() + "\n", ReadFile(record));

	ChildProcess shelf;
	ASSERT_TRUE(shelf.Start({ (fPrefix / "bin/shelfhost").string(),
		(fHome / "shelf-file").string() }));
	xcb_window_t window = fClient.WaitForWindow("Shelf", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, window);
	uint32_t place[] = { kShelfLeft, kShelfTop };
	xcb_configure_window(fClient.Connection(), window,
		XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
	ASSERT_TRUE(wait_until([&]() {
		int x, y, width, height;
		return fClient.Geometry(window, &x, &y, &width, &height)
			&& x == kShelfLeft && y == kShelfTop;
	}));

	// The dragger is the view's top-left corner. The replicant stands
	// where its outline was let go: the drag began at the second step, (7, 5)
	// into the view, so the view's corner is that far up and left of the
	// release.
	ASSERT_NO_FATAL_FAILURE(DragOutTo(kHolderLeft + 3, kHolderTop + 3,
		kShelfLeft + 150, kShelfTop + 100));
	fClient.ReleaseButton(1);
	EXPECT_TRUE(WaitForView(window, 150 - 7, 100 - 5, 75));

	// The view's code came from the installed library, never the build's.
	std::string maps = ReadFile("/proc/" + std::to_string(shelf.Pid())
		+ "/maps");
	EXPECT_NE(std::string::npos, maps.find((fs::canonical(fPrefix)
		/ "lib/tuckbox/libtuckbox_views.so").string()));
	EXPECT_EQ(std::string::npos, maps.find(std::string(TUCKBOX_BUILD_DIR)
		+ "/lib/"));
	fClient.SendDeleteWindow(window);
	EXPECT_EQ(0, shelf.Wait(20000));
	fClient.SendDeleteWindow(fCreator);
	EXPECT_EQ(0, fProgram.Wait(20000));
}


TEST_F(InstallTest, DesktopEntriesAreValidAndNameTheInstalledIcon)
{
	std::vector<fs::path> entries = {
		fPrefix / "share/applications/tuckbox.desktop",
		fPrefix / "share/applications/tuckbox-shelf.desktop",
		fPrefix / "etc/xdg/autostart/tuckbox-shelf.desktop",
	};
	for (const fs::path& entry : entries) {
		SCOPED_TRACE(entry);
		std::string complaints;
		EXPECT_EQ(0, RunTool({ "/usr/bin/desktop-file-validate", entry.string() },
			fHome / "validate.log", &complaints)) << complaints;
		EXPECT_EQ("", complaints);
		std::string text = ReadFile(entry);
		EXPECT_NE(std::string::npos, text.find("\nIcon=tuckbox\n"));
		// Exec names an installed program.
		size_t exec = text.find("\nExec=");
		ASSERT_NE(std::string::npos, exec);
		std::string program = text.substr(exec + 6,
			text.find_first_of(" \n", exec + 6) - exec - 6);
		EXPECT_TRUE(fs::exists(fPrefix / "bin" / program)) << program;
	}
	for (const char* size : { "16x16", "32x32", "48x48" }) {
		fs::path png = fPrefix / "share/icons/hicolor" / size
			/ "apps/tuckbox.png";
		// The PNG signature, then the header's width and height.
		std::string head = ReadFile(png).substr(0, 24);
		ASSERT_EQ(24u, head.size()) << png;
		EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), head.substr(0, 8));
		int side = std::stoi(size);
		EXPECT_EQ((unsigned char)side, (unsigned char)head[19]) << png;
		EXPECT_EQ((unsigned char)side, (unsigned char)head[23]) << png;
	}
	EXPECT_TRUE(fs::exists(fPrefix
		/ "share/icons/hicolor/scalable/apps/tuckbox.svg"));

	// The shelf's autostart entry is off until the user turns it on.
	std::string autostart = ReadFile(entries[2]);
	EXPECT_NE(std::string::npos, autostart.find("\nHidden=true\n"));
	EXPECT_NE(std::string::npos,
		autostart.find("\nExec=shelfhost --desktop\n"));
}


TEST_F(InstallTest, DebianPackageHoldsEveryPart)
{
	fs::path output = fHome / "package";
	std::string log;
	ASSERT_EQ(0, RunTool({ CPACK_PROGRAM, "-G", "DEB", "-B", output.string(),
		"--config", std::string(TUCKBOX_BUILD_DIR) + "/CPackConfig.cmake" },
		fHome / "cpack.log", &log)) << log << ReadFile(fHome / "cpack.log.err");
	std::vector<fs::path> packages;
	for (const auto& entry : fs::directory_iterator(output)) {
		if (entry.path().extension() == ".deb")
			packages.push_back(entry.path());
	}
	ASSERT_EQ(1u, packages.size());
	EXPECT_EQ(0u, packages[0].filename().string().find("tuckbox_"));

	std::string listing;
	ASSERT_EQ(0, RunTool({ "/usr/bin/dpkg-deb", "--contents", packages[0].string() },
		fHome / "contents", &listing));
	// The last column of each line that is no folder.
	std::set<std::string> files;
	std::istringstream lines(listing);
	for (std::string line; std::getline(lines, line);) {
		std::string path = line.substr(line.rfind(' ') + 1);
		if (!path.empty() && path.back() != '/')
			files.insert(path);
	}
	std::set<std::string> expected = {
		"./usr/bin/tuckbox", "./usr/bin/shelfhost", "./usr/lib/tuckbox/listres",
		"./usr/lib/tuckbox/libplatform.so",
		"./usr/lib/tuckbox/libtuckbox_views.so",
		"./usr/share/applications/tuckbox.desktop",
		"./usr/share/applications/tuckbox-shelf.desktop",
		"./etc/xdg/autostart/tuckbox-shelf.desktop",
		"./usr/share/icons/hicolor/16x16/apps/tuckbox.png",
		"./usr/share/icons/hicolor/32x32/apps/tuckbox.png",
		"./usr/share/icons/hicolor/48x48/apps/tuckbox.png",
		"./usr/share/icons/hicolor/scalable/apps/tuckbox.svg",
		"./usr/share/man/man1/tuckbox.1",
		"./usr/share/man/man1/shelfhost.1",
	};
	EXPECT_EQ(expected, files);

	// The libraries it links come from Debian's packages.
	std::string depends;
	ASSERT_EQ(0, RunTool({ "/usr/bin/dpkg-deb", "--field", packages[0].string(),
		"Depends" }, fHome / "depends", &depends));
	for (const char* package : { "libc6", "libxcb1", "libglib2.0-0",
			"shared-mime-info", "fonts-dejavu-core" })
		EXPECT_NE(std::string::npos, depends.find(package)) << depends;
}

} // namespace
