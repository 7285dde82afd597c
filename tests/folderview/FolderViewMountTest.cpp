// Folder views of folders on mounted file systems: a tmpfs unmounted while
// shown, and a bindfs (FUSE) mount whose source changes beneath it, where
// inotify sees nothing and the node monitor lists the folder on a timer.
// The program makes its mounts in a mount namespace of its own, entered in
// main before any thread starts; where it cannot (not root, no /dev/fuse,
// no bindfs) the tests say why and skip.

#include "FolderViewFixture.h"

#include "ChildProcess.h"

#include <Looper.h>
#include <Node.h>
#include <NodeMonitor.h>

#include "storage/NodeMonitorPrivate.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sched.h>
#include <sys/mount.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

using Names = std::vector<std::string>;

const long kFuseMagic = 0x65735546;

// Why mounts cannot be made here; empty when they can.
std::string sNoMounts;

Names
trace_lines(const std::string& output)
{
	Names traces;
	for (const std::string& line : apptest::split_lines(output)) {
		if (line == "Entry moved" || line == "  remove." || line == "  add."
			|| line == "Removing file." || line.rfind("Adding file ", 0) == 0)
			traces.push_back(line);
	}
	return traces;
}

bool
is_fuse(const std::string& path)
{
	struct statfs st;
	return statfs(path.c_str(), &st) == 0 && st.f_type == kFuseMagic;
}

class FolderViewMountTest : public FolderViewTest {
protected:
	void SetUp() override
	{
		if (!sNoMounts.empty())
			GTEST_SKIP() << sNoMounts;
		FolderViewTest::SetUp();
	}

	void TearDown() override
	{
		fCapture.reset();
		FolderViewTest::TearDown();
		if (fBindfs.IsRunning())
			fBindfs.Signal(SIGCONT);
		for (const std::string& mount : fMounts)
			umount2(mount.c_str(), MNT_DETACH);
		if (fBindfs.IsRunning())
			fBindfs.Kill();
	}

	void MountTmpfs(const std::string& path)
	{
		std::filesystem::create_directories(path);
		int result = mount("tuckbox", path.c_str(), "tmpfs", 0, "size=1m");
		if (result != 0 && (errno == EPERM || errno == EACCES))
			GTEST_SKIP() << "no mounting here: " << strerror(errno);
		ASSERT_EQ(result, 0) << strerror(errno);
		fMounts.push_back(path);
	}

	// bindfs of source at path, in the foreground so that it is our child.
	void MountBindfs(const std::string& source, const std::string& path)
	{
		if (access("/dev/fuse", R_OK | W_OK) != 0)
			GTEST_SKIP() << "no /dev/fuse: " << strerror(errno);
		if (access("/usr/bin/bindfs", X_OK) != 0)
			GTEST_SKIP() << "no /usr/bin/bindfs (Debian package bindfs)";
		std::filesystem::create_directories(source);
		std::filesystem::create_directories(path);
		ASSERT_TRUE(fBindfs.Start({"/usr/bin/bindfs", "-f", source, path}));
		fMounts.push_back(path);
		ASSERT_TRUE(BTesting::WaitFor([&] { return is_fuse(path); }))
			<< "bindfs did not mount " << path;
	}

	void StartCapture()
	{
		fCapture.reset(new apptest::StdoutCapture(fFolder / "stdout"));
	}

	Names StopTraces()
	{
		EXPECT_TRUE(BTesting::WaitForIdle());
		return trace_lines(fCapture->Stop());
	}

	// A second window with a view of a folder on the disk.
	BWindow* ShowLocalView(const std::string& path, ReplicantView** view)
	{
		BWindow* window = new BWindow(BRect(400, 100, 600, 300), "Local",
			B_TITLED_WINDOW, 0);
		*view = new ReplicantView(window->Bounds(), path.c_str());
		window->AddChild(*view);
		window->Show();
		return window;
	}

	std::vector<std::string> fMounts;
	ChildProcess fBindfs;
	std::unique_ptr<apptest::StdoutCapture> fCapture;
};

// A shown folder keeps no descriptor under it: a plain unmount succeeds.
// Its rows go, as for a folder removed, and a new file system mounted at
// its path is not followed.
TEST_F(FolderViewMountTest, ShownTmpfsUnmountsAndIsReportedGone)
{
	std::string disk = fFolder / "disk";
	ASSERT_NO_FATAL_FAILURE(MountTmpfs(disk));
	if (IsSkipped())
		return;
	write_file(disk + "/a", "x");
	write_file(disk + "/b", "x");
	StartCapture();
	ShowView(disk);
	ASSERT_EQ(ShownRows(), (Names{"a", "b"}));

	ASSERT_EQ(umount2(disk.c_str(), 0), 0) << strerror(errno);
	fMounts.clear();
	EXPECT_TRUE(WaitForRows({})) << testing::PrintToString(ShownRows());
	ASSERT_TRUE(BPrivate::node_monitor_wait_until_settled(20000000));

	ASSERT_NO_FATAL_FAILURE(MountTmpfs(disk));
	write_file(disk + "/c", "x");
	ASSERT_TRUE(BPrivate::node_monitor_wait_until_settled(20000000));
	EXPECT_EQ(StopTraces(),
		(Names{"Removing file.", "Removing file.", "Removing file."}));
	EXPECT_EQ(ShownRows(), Names{});
}

// Keeps the node monitor's reports it is handed.
class ReportKeeper : public BLooper {
public:
	ReportKeeper() :
		BLooper("report keeper")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what != B_NODE_MONITOR)
			return;
		std::lock_guard<std::mutex> locker(fLock);
		fReports.push_back(*message);
	}

	std::vector<BMessage> Reports()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fReports;
	}

private:
	std::mutex fLock;
	std::vector<BMessage> fReports;
};

// The reports of an unmounted folder, as of a folder removed: each entry,
// then the folder itself in its parent.
TEST_F(FolderViewMountTest, UnmountedFolderIsReportedRemovedInItsParent)
{
	std::string disk = fFolder / "disk";
	ASSERT_NO_FATAL_FAILURE(MountTmpfs(disk));
	if (IsSkipped())
		return;
	write_file(disk + "/a", "x");
	struct stat folder, parent, file;
	ASSERT_EQ(stat(disk.c_str(), &folder), 0);
	ASSERT_EQ(stat(fFolder.Path().c_str(), &parent), 0);
	ASSERT_EQ(stat((disk + "/a").c_str(), &file), 0);
	ReportKeeper* keeper = new ReportKeeper;
	keeper->Run();
	node_ref ref;
	ASSERT_EQ(BNode(disk.c_str()).GetNodeRef(&ref), B_OK);
	ASSERT_EQ(watch_node(&ref, B_WATCH_DIRECTORY, BMessenger(keeper)), B_OK);

	ASSERT_EQ(umount2(disk.c_str(), 0), 0) << strerror(errno);
	fMounts.clear();
	EXPECT_TRUE(
		BTesting::WaitFor([&] { return keeper->Reports().size() >= 2; }));
	std::vector<BMessage> reports = keeper->Reports();
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0].GetInt32("opcode", -1), B_ENTRY_REMOVED);
	EXPECT_EQ(reports[0].GetInt64("node", -1), (int64)file.st_ino);
	EXPECT_EQ(reports[0].GetInt64("directory", -1), (int64)folder.st_ino);
	EXPECT_EQ(reports[1].GetInt32("opcode", -1), B_ENTRY_REMOVED);
	EXPECT_EQ(reports[1].GetInt32("device", -1), (int32)folder.st_dev);
	EXPECT_EQ(reports[1].GetInt64("directory", -1), (int64)parent.st_ino);
	EXPECT_EQ(reports[1].GetInt64("node", -1), (int64)folder.st_ino);
	EXPECT_STREQ(reports[1].GetString("name", ""), "disk");
	EXPECT_EQ(BPrivate::node_monitor_count_folders(), 0);
	keeper->Lock();
	keeper->Quit();
}

// Changes made beneath the mount reach no inotify watch; the timer's
// listings bring them, with the traces of the same changes made locally.
TEST_F(FolderViewMountTest, ChangesBeneathABindfsMountAppearAsLocalOnes)
{
	setenv("TUCKBOX_POLL_INTERVAL", "200", 1);
	std::string source = fFolder / "source";
	std::string mounted = fFolder / "mounted";
	write_file(source + "/a", "x");
	ASSERT_NO_FATAL_FAILURE(MountBindfs(source, mounted));
	if (IsSkipped())
		return;
	StartCapture();
	ShowView(mounted);
	ASSERT_EQ(ShownRows(), Names{"a"});

	write_file(source + "/b", "x");
	EXPECT_TRUE(WaitForRows({"a", "b"}));
	ASSERT_EQ(rename((source + "/a").c_str(), (source + "/c").c_str()), 0);
	EXPECT_TRUE(WaitForRows({"b", "c"}));
	std::filesystem::remove(source + "/b");
	EXPECT_TRUE(WaitForRows({"c"}));
	EXPECT_EQ(StopTraces(),
		(Names{"Adding file b", "Entry moved", "  remove.", "  add.",
			"Removing file.", "Adding file c", "Removing file."}));
	unsetenv("TUCKBOX_POLL_INTERVAL");
}

// With its file system's server stopped, the folder's listing hangs: the
// window goes on answering, other folders go on being followed, and the
// change comes once the server runs again.
TEST_F(FolderViewMountTest, HungListingHoldsNeitherWindowNorOthers)
{
	setenv("TUCKBOX_POLL_INTERVAL", "200", 1);
	std::string source = fFolder / "source";
	std::string mounted = fFolder / "mounted";
	std::string local = fFolder / "local";
	std::filesystem::create_directories(local);
	write_file(source + "/a", "x");
	ASSERT_NO_FATAL_FAILURE(MountBindfs(source, mounted));
	if (IsSkipped())
		return;
	ShowView(mounted);
	ReplicantView* localView;
	BWindow* localWindow = ShowLocalView(local, &localView);
	ASSERT_TRUE(BTesting::WaitForIdle());

	fBindfs.Signal(SIGSTOP);
	write_file(source + "/b", "x");
	// A listing begun after the stop cannot end before the server runs.
	ASSERT_TRUE(BTesting::WaitFor(
		[] { return BPrivate::node_monitor_count_listings() == 1; }));

	EXPECT_TRUE(BTesting::WaitForIdle());
	write_file(local + "/here", "x");
	EXPECT_TRUE(BTesting::WaitFor([&] {
		apptest::WindowLock lock(localWindow);
		return RowNames(localView) == Names{"here"};
	}));
	EXPECT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(BPrivate::node_monitor_count_listings(), 1);

	fBindfs.Signal(SIGCONT);
	EXPECT_TRUE(WaitForRows({"a", "b"}));
	if (localWindow->Lock())
		localWindow->Quit();
	unsetenv("TUCKBOX_POLL_INTERVAL");
}

} // namespace

int
main(int argc, char** argv)
{
	// A mount namespace for the whole process can only be entered while
	// it has one thread; its mounts are private, seen by nobody else.
	if (geteuid() != 0)
		sNoMounts = "mounting needs root";
	else if (unshare(CLONE_NEWNS) != 0)
		sNoMounts = std::string("no mount namespace: ") + strerror(errno);
	else if (mount(NULL, "/", NULL, MS_REC | MS_PRIVATE, NULL) != 0)
		sNoMounts = std::string("mounts not private: ") + strerror(errno);
	testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
