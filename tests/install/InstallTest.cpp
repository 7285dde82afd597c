// What `cmake --install` and `cpack -G DEB` make of the build: the
// installed programs start from a prefix of their own (their libraries
// found through their run path, their window icon beside them), a folder
// view torn off into the installed shelf host is re-created there from the
// installed add-on library, the desktop entries are valid, and the package
// holds every part.

#include "TuckboxProgramTest.h"

#include "ChildProcess.h"
#include "Files.h"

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

// The libraries' own folder below a prefix.
const std::string kLibraryFolder = TUCKBOX_LIBRARY_FOLDER;

// Runs a program with its output in a file; its status and output.
int
run_tool(const std::vector<std::string>& arguments, const fs::path& output,
	std::string* text = NULL)
{
	int status = run_program(arguments, output.string(),
		output.string() + ".err", 120000);
	if (text != NULL)
		*text = read_file(output);
	return status;
}


// Installing writes a list of what it installed (install_manifest.txt) into
// the build folder, where the user's own install keeps it. The tests install
// through a copy of the build's top install script, in a staging folder of
// their own, that writes its list there instead. Call with
// ASSERT_NO_FATAL_FAILURE.
void
make_staging_folder(const fs::path& stage)
{
	std::string script = read_file(
		fs::path(TUCKBOX_BUILD_DIR) / "cmake_install.cmake");
	std::string manifest = std::string("file(WRITE \"") + TUCKBOX_BUILD_DIR
		+ "/${CMAKE_INSTALL_MANIFEST}\"";
	size_t at = script.find(manifest);
	ASSERT_NE(std::string::npos, at)
		<< "no manifest line in the install script";
	script.replace(at, manifest.size(),
		"file(WRITE \"" + stage.string() + "/${CMAKE_INSTALL_MANIFEST}\"");
	fs::create_directories(stage);
	std::ofstream(stage / "cmake_install.cmake") << script;

	// The package made from the staging folder; a generator without a
	// pre-install build step, since the build is made already.
	std::ofstream(stage / "CPackConfig.cmake")
		<< "include(\"" << TUCKBOX_BUILD_DIR << "/CPackConfig.cmake\")\n"
		<< "set(CPACK_INSTALL_CMAKE_PROJECTS \"" << stage.string()
		<< ";TuckBox;ALL;/\")\n"
		<< "set(CPACK_CMAKE_GENERATOR Ninja)\n";
}


class InstallTest : public TuckboxProgramTest {
protected:
	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-install"));
		fPrefix = fHome / "prefix";
		fStage = fHome / "stage";
		ASSERT_NO_FATAL_FAILURE(make_staging_folder(fStage));
		std::string log;
		ASSERT_EQ(0,
			run_tool({CMAKE_PROGRAM, "--install", fStage.string(), "--prefix",
						 fPrefix.string()},
				fHome / "install.log", &log))
			<< log << read_file(fHome / "install.log.err");
	}

	fs::path fPrefix;
	fs::path fStage;
};


TEST_F(InstallTest, InstalledProgramsKeepATornOffViewOnTheInstalledShelf)
{
	for (const char* name : {"a", "bb", "ccc"})
		Touch(fFolder / name);
	ASSERT_NO_FATAL_FAILURE(StartProgram((fPrefix / "bin/tuckbox").string()));
	DropOn(fCreator, kCreatorLeft + 50, kCreatorTop + 10, fFolder.string());
	xcb_window_t holder = fClient.WaitForWindow("Replicant holder", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, holder);
	// Three rows: the view is 18 + 19 * 3 high.
	ASSERT_TRUE(WaitForView(holder, 0, 0, 75));

	// Its windows show the package's icon, found beside the installed
	// program: at 48 px, clear corners and the box's cardboard.
	std::vector<uint32_t> icon = fClient.Property32(fCreator, "_NET_WM_ICON");
	bool found = false;
	for (size_t at = 0; at + 2 <= icon.size();
		 at += 2 + icon[at] * icon[at + 1]) {
		if (icon[at] != 48 || icon[at + 1] != 48
			|| at + 2 + 48 * 48 > icon.size())
			continue;
		found = true;
		const uint32_t* pixels = &icon[at + 2];
		EXPECT_EQ(0u, pixels[0] >> 24);
		uint32_t cardboard = pixels[30 * 48 + 7];
		EXPECT_EQ(0xffu, cardboard >> 24);
		EXPECT_NEAR(0xd4, (int)(cardboard >> 16 & 0xff), 2);
		EXPECT_NEAR(0x9a, (int)(cardboard >> 8 & 0xff), 2);
		EXPECT_NEAR(0x56, (int)(cardboard & 0xff), 2);
	}
	EXPECT_TRUE(found) << icon.size();

	// The installed program recorded the installed add-on library and the
	// platform library it runs on.
	fs::path record = fHome / ".local/share/tuckbox/add-ons"
		/ "application%2Fx-vnd.quenby.Tuckbox";
	std::string installedRecord = "platform="
		+ fs::canonical(fPrefix / kLibraryFolder / "libplatform.so").string() + "\n"
		+ fs::canonical(fPrefix / kLibraryFolder / "libtuckbox_views.so").string()
		+ "\n";
	EXPECT_EQ(installedRecord, read_file(record));

	// The build's program is the same application: it hands itself to the
	// installed one and leaves its record alone.
	EXPECT_EQ(0, run_program({helper_path("tuckbox")}, "", "", 20000));
	EXPECT_EQ(installedRecord, read_file(record));

	ChildProcess shelf;
	xcb_window_t window;
	ASSERT_NO_FATAL_FAILURE(
		StartShelf(&shelf, &window, (fPrefix / "bin/shelfhost").string()));
	ASSERT_NO_FATAL_FAILURE(TearOffToShelf(kHolderLeft, kHolderTop));
	EXPECT_TRUE(WaitForView(window, kShelfViewLeft, kShelfViewTop, 75));

	// The view's code came from the installed library, never the build's.
	std::string maps = read_file(
		"/proc/" + std::to_string(shelf.Pid()) + "/maps");
	EXPECT_NE(std::string::npos,
		maps.find(
			(fs::canonical(fPrefix) / kLibraryFolder / "libtuckbox_views.so")
				.string()));
	EXPECT_EQ(std::string::npos,
		maps.find(std::string(TUCKBOX_BUILD_DIR) + "/lib/"));
	fClient.SendDeleteWindow(window);
	EXPECT_EQ(0, shelf.Wait(20000));

	// The build's shelf does not load the installed add-on beside its own
	// platform library: it says why and keeps the view's archive.
	std::string before = read_file(fHome / "shelf-file");
	ChildProcess buildShelf;
	ASSERT_TRUE(buildShelf.Start({helper_path("shelfhost"),
									 (fHome / "shelf-file").string()},
		true));
	std::string line;
	while (buildShelf.ReadLine(&line, 20000)
		&& line.find("application/x-vnd.quenby.Tuckbox") == std::string::npos) {
	}
	EXPECT_NE(std::string::npos,
		line.find(
			fs::canonical(fPrefix / kLibraryFolder / "libplatform.so").string()))
		<< line;
	maps = read_file("/proc/" + std::to_string(buildShelf.Pid()) + "/maps");
	EXPECT_EQ(std::string::npos, maps.find(fs::canonical(fPrefix).string()));
	xcb_window_t buildWindow = fClient.WaitForWindow("Shelf", 20000);
	ASSERT_NE(XCB_WINDOW_NONE, buildWindow);
	fClient.SendDeleteWindow(buildWindow);
	EXPECT_EQ(0, buildShelf.Wait(20000));
	EXPECT_EQ(before, read_file(fHome / "shelf-file"));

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
		EXPECT_EQ(0,
			run_tool({"/usr/bin/desktop-file-validate", entry.string()},
				fHome / "validate.log", &complaints))
			<< complaints;
		EXPECT_EQ("", complaints);
		std::string text = read_file(entry);
		EXPECT_NE(std::string::npos, text.find("\nIcon=tuckbox\n"));
		// Exec names an installed program.
		size_t exec = text.find("\nExec=");
		ASSERT_NE(std::string::npos, exec);
		std::string program = text.substr(exec + 6,
			text.find_first_of(" \n", exec + 6) - exec - 6);
		EXPECT_TRUE(fs::exists(fPrefix / "bin" / program)) << program;
	}
	for (const char* size : {"16x16", "32x32", "48x48"}) {
		fs::path png = fPrefix / "share/icons/hicolor" / size
			/ "apps/tuckbox.png";
		// The PNG signature, then the header's width and height.
		std::string head = read_file(png).substr(0, 24);
		ASSERT_EQ(24u, head.size()) << png;
		EXPECT_EQ(std::string("\x89PNG\r\n\x1a\n", 8), head.substr(0, 8));
		int side = std::stoi(size);
		EXPECT_EQ((unsigned char)side, (unsigned char)head[19]) << png;
		EXPECT_EQ((unsigned char)side, (unsigned char)head[23]) << png;
	}
	EXPECT_TRUE(
		fs::exists(fPrefix / "share/icons/hicolor/scalable/apps/tuckbox.svg"));

	// The shelf's autostart entry is off until the user turns it on.
	std::string autostart = read_file(entries[2]);
	EXPECT_NE(std::string::npos, autostart.find("\nHidden=true\n"));
	EXPECT_NE(std::string::npos,
		autostart.find("\nExec=shelfhost --desktop\n"));
}


TEST_F(InstallTest, DebianPackageHoldsEveryPart)
{
	fs::path output = fHome / "package";
	std::string log;
	ASSERT_EQ(0,
		run_tool({CPACK_PROGRAM, "-G", "DEB", "-B", output.string(), "--config",
					 (fStage / "CPackConfig.cmake").string()},
			fHome / "cpack.log", &log))
		<< log << read_file(fHome / "cpack.log.err");
	std::vector<fs::path> packages;
	for (const auto& entry : fs::directory_iterator(output)) {
		if (entry.path().extension() == ".deb")
			packages.push_back(entry.path());
	}
	ASSERT_EQ(1u, packages.size());
	EXPECT_EQ(0u, packages[0].filename().string().find("tuckbox_"));

	std::string listing;
	ASSERT_EQ(0,
		run_tool({"/usr/bin/dpkg-deb", "--contents", packages[0].string()},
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
		"./usr/bin/tuckbox",
		"./usr/bin/shelfhost",
		"./usr/" + kLibraryFolder + "/listres",
		"./usr/" + kLibraryFolder + "/libplatform.so",
		"./usr/" + kLibraryFolder + "/libtuckbox_views.so",
		"./usr/share/applications/tuckbox.desktop",
		"./usr/share/applications/tuckbox-shelf.desktop",
		"./etc/xdg/autostart/tuckbox-shelf.desktop",
		"./usr/share/icons/hicolor/16x16/apps/tuckbox.png",
		"./usr/share/icons/hicolor/32x32/apps/tuckbox.png",
		"./usr/share/icons/hicolor/48x48/apps/tuckbox.png",
		"./usr/share/icons/hicolor/scalable/apps/tuckbox.svg",
		"./usr/share/man/man1/tuckbox.1.gz",
		"./usr/share/man/man1/shelfhost.1.gz",
		"./usr/share/doc/tuckbox/README.md",
		"./usr/share/doc/tuckbox/copyright",
		"./usr/share/doc/tuckbox/changelog.gz",
	};
	EXPECT_EQ(expected, files);

	// The libraries it links come from Debian's packages.
	std::string depends;
	ASSERT_EQ(0,
		run_tool({"/usr/bin/dpkg-deb", "--field", packages[0].string(),
					 "Depends"},
			fHome / "depends", &depends));
	for (const char* package : {"libc6", "libxcb1", "libglib2.0-0",
			 "shared-mime-info", "fonts-dejavu-core"})
		EXPECT_NE(std::string::npos, depends.find(package)) << depends;

	// One version: the package's is what both programs say.
	std::string version;
	ASSERT_EQ(0,
		run_tool({"/usr/bin/dpkg-deb", "--field", packages[0].string(),
					 "Version"},
			fHome / "version", &version));
	for (const char* program : {"tuckbox", "shelfhost"}) {
		std::string said;
		EXPECT_EQ(0,
			run_tool({(fPrefix / "bin" / program).string(), "--version"},
				fHome / "said", &said));
		EXPECT_EQ(std::string(program) + " " + version, said);
	}

	// Debian's checks find nothing to warn about.
	std::string complaints;
	EXPECT_EQ(0,
		run_tool({"/usr/bin/lintian", "--fail-on", "error,warning",
					 packages[0].string()},
			fHome / "lintian", &complaints))
		<< complaints;
	EXPECT_EQ("", complaints);
}

} // namespace
