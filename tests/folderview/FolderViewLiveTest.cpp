// The folder view following its folder: live changes through the node
// monitor, reports it cannot act on, drops of entries, and the whole loop
// from a file on disk to pixels on the screen.

#include "FolderViewFixture.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <NodeMonitor.h>

#include "render/FrameBuffer.h"
#include "storage/NodeMonitorPrivate.h"

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

using Names = std::vector<std::string>;

// The folder view's own trace lines, without the message dumps and the
// first reading.
Names
trace_lines(const std::string& output)
{
	Names traces;
	for (const std::string& line : apptest::split_lines(output)) {
		if (line == "Entry moved" || line == "  remove." || line == "  add."
			|| line == "Removing file." || line.rfind("Adding file ", 0) == 0
			|| line.rfind("Error ", 0) == 0)
			traces.push_back(line);
	}
	return traces;
}

class FolderViewLiveTest : public FolderViewTest {
protected:
	// Shows the view with stdout captured; the capture ends with Stop.
	void Start(const Names& entries)
	{
		Create(entries);
		fCapture.reset(new apptest::StdoutCapture(fFolder / "stdout"));
		ShowView(fPath);
	}

	Names StopTraces()
	{
		EXPECT_TRUE(BTesting::WaitForIdle());
		return trace_lines(fCapture->Stop());
	}

	void TearDown() override
	{
		fCapture.reset();
		FolderViewTest::TearDown();
	}

	std::unique_ptr<apptest::StdoutCapture> fCapture;
};

void
move_entry(const std::string& from, const std::string& to)
{
	ASSERT_EQ(rename(from.c_str(), to.c_str()), 0);
}

// One change of the folder (given its path) and the rows it leads to.
struct LiveStep {
	std::function<void(const std::string&)> change;
	Names rows;
};

struct LiveCase {
	const char* label;
	Names before;
	std::vector<LiveStep> steps;
	Names traces;
};

class FolderViewLiveCaseTest : public FolderViewLiveTest,
							   public testing::WithParamInterface<LiveCase> {};

TEST_P(FolderViewLiveCaseTest, RowsAndTracesFollowTheFolder)
{
	const LiveCase& c = GetParam();
	Start(c.before);
	for (const LiveStep& step : c.steps) {
		step.change(fPath);
		EXPECT_TRUE(WaitForRows(step.rows))
			<< "rows shown: " << testing::PrintToString(ShownRows());
	}
	EXPECT_EQ(StopTraces(), c.traces);
}

INSTANTIATE_TEST_SUITE_P(Changes, FolderViewLiveCaseTest,
	testing::Values(LiveCase{"Create", {"a", "c"},
						{{[](const std::string& f) {
							  write_file(f + "/b", "x");
						  },
							{"a", "b", "c"}}},
						{"Adding file b"}},
		LiveCase{"Delete", {"a", "b"},
			{{[](const std::string& f) { std::filesystem::remove(f + "/b"); },
				{"a"}}},
			{"Removing file."}},
		LiveCase{"RenameWithin", {"a", "old"},
			{{[](const std::string& f) { move_entry(f + "/old", f + "/0new"); },
				{"0new", "a"}}},
			{"Entry moved", "  remove.", "  add.", "Removing file.",
				"Adding file 0new"}},
		LiveCase{"IntoSubfolderAndBack", {"f", "sub/"},
			{{[](const std::string& f) { move_entry(f + "/f", f + "/sub/f"); },
				 {"sub"}},
				{[](const std::string& f) {
					 move_entry(f + "/sub/f", f + "/f");
				 },
					{"f", "sub"}}},
			{"Entry moved", "  remove.", "Removing file.", "Entry moved",
				"  add.", "Adding file f"}},
		LiveCase{"ForeignMoveInAndOut", {"a"},
			{{[](const std::string& f) {
				  write_file(f + "/../outside", "x");
				  move_entry(f + "/../outside", f + "/came");
			  },
				 {"a", "came"}},
				{[](const std::string& f) {
					 move_entry(f + "/came", f + "/../went");
				 },
					{"a"}}},
			{"Entry moved", "  add.", "Adding file came", "Entry moved",
				"  remove.", "Removing file."}},
		LiveCase{"HardLinkAdded", {"a"},
			{{[](const std::string& f) {
				  std::filesystem::create_hard_link(f + "/a", f + "/b");
			  },
				{"a", "b"}}},
			{"Adding file b"}},
		// Rows of one node go together.
		LiveCase{"HardLinkRemoved", {"a", "c"},
			{{[](const std::string& f) {
				  std::filesystem::create_hard_link(f + "/a", f + "/b");
			  },
				 {"a", "b", "c"}},
				{[](const std::string& f) {
					 std::filesystem::remove(f + "/a");
				 },
					{"c"}}},
			{"Adding file b", "Removing file."}}),
	[](const testing::TestParamInfo<LiveCase>& info) {
		return std::string(info.param.label);
	});

// Reports the platform does not send here, handed to the view as they come.
TEST_F(FolderViewLiveTest, ReportsItCannotActOnChangeNothing)
{
	Start({"a"});
	node_ref folder;
	BNode(fPath.c_str()).GetNodeRef(&folder);
	BMessenger view(fView);

	BMessage foreign(B_NODE_MONITOR);
	foreign.AddInt32("opcode", B_ENTRY_MOVED);
	foreign.AddString("name", "a");
	foreign.AddInt64("from directory", folder.node + 1000);
	foreign.AddInt64("to directory", folder.node + 1001);
	foreign.AddInt32("device", folder.device);
	foreign.AddInt64("node", 1);
	ASSERT_EQ(view.SendMessage(&foreign), B_OK);

	BMessage noOpcode(B_NODE_MONITOR);
	noOpcode.AddString("name", "zz");
	ASSERT_EQ(view.SendMessage(&noOpcode), B_OK);

	BMessage noName(B_NODE_MONITOR);
	noName.AddInt32("opcode", B_ENTRY_CREATED);
	noName.AddInt32("device", folder.device);
	noName.AddInt64("directory", folder.node);
	ASSERT_EQ(view.SendMessage(&noName), B_OK);

	// A removal of a node without a row.
	BMessage unknown(B_NODE_MONITOR);
	unknown.AddInt32("opcode", B_ENTRY_REMOVED);
	unknown.AddInt32("device", folder.device);
	unknown.AddInt64("node", 1);
	ASSERT_EQ(view.SendMessage(&unknown), B_OK);

	EXPECT_TRUE(BTesting::WaitForIdle());
	std::string output = fCapture->Stop();
	EXPECT_EQ(ShownRows(), Names{"a"});
	EXPECT_EQ(trace_lines(output), (Names{"Entry moved", "Removing file."}));
	// Every report is dumped, also those without "opcode" or "name".
	size_t dumps = 0;
	for (size_t at = output.find("NDMN"); at != std::string::npos;
		 at = output.find("NDMN", at + 1))
		dumps++;
	EXPECT_EQ(dumps, 4u) << output;
}

TEST_F(FolderViewLiveTest, FolderThatCannotBeWatchedIsReported)
{
	Start({});
	std::string missing = fFolder / "missing";
	fCapture.reset();
	fCapture.reset(new apptest::StdoutCapture(fFolder / "stdout2"));
	ReplicantView* view = new ReplicantView(BRect(0, 40, 10, 50),
		missing.c_str());
	{
		apptest::WindowLock lock(fWindow);
		fWindow->AddChild(view);
	}
	EXPECT_EQ(StopTraces(),
		(Names{"Error settings node to " + missing, "Error watching node."}));
	apptest::WindowLock lock(fWindow);
	EXPECT_EQ(view->Bounds().Height(), 18);
}

TEST_F(FolderViewLiveTest, DropsMoveEntriesInAndRefuseTakenNames)
{
	Start({"taken"});
	std::string elsewhere = fFolder / "elsewhere";
	write_file(elsewhere + "/one", "1");
	write_file(elsewhere + "/two", "2");
	write_file(elsewhere + "/taken", "mine");
	std::vector<entry_ref> refs = {apptest::ref_for(elsewhere + "/one"),
		apptest::ref_for(elsewhere + "/taken"),
		apptest::ref_for(elsewhere + "/two"), apptest::ref_for(In("taken"))};

	ASSERT_TRUE(BTesting::DropRefs(OnScreen(BPoint(10, 20)), refs));
	EXPECT_TRUE(WaitForRows({"one", "taken", "two"}));
	EXPECT_FALSE(std::filesystem::exists(elsewhere + "/one"));
	EXPECT_FALSE(std::filesystem::exists(elsewhere + "/two"));
	EXPECT_EQ(read_file(elsewhere + "/taken"), "mine");
	EXPECT_EQ(read_file(In("taken")), "x");

	// A drop without "refs", as a row dragged from a folder view, moves
	// nothing.
	write_file(elsewhere + "/three", "3");
	BMessage rowDrag(B_SIMPLE_DATA);
	rowDrag.AddString("be:clip_name", "three");
	rowDrag.AddInt32("be:actions", B_MOVE_TARGET);
	ASSERT_TRUE(BTesting::DropMessage(OnScreen(BPoint(10, 20)), rowDrag));
	EXPECT_TRUE(std::filesystem::exists(elsewhere + "/three"));
	EXPECT_EQ(ShownRows(), (Names{"one", "taken", "two"}));
}

TEST_F(FolderViewLiveTest, DropsGoToTheFolderShownOnceItsPathNamesAnother)
{
	Start({"shown"});
	std::string moved = fPath + "-moved";
	move_entry(fPath, moved);
	ASSERT_TRUE(std::filesystem::create_directory(fPath));
	std::string elsewhere = fFolder / "elsewhere";
	write_file(elsewhere + "/one", "1");

	// The list still shows the renamed folder; the drop lands there.
	ASSERT_TRUE(BTesting::DropRefs(OnScreen(BPoint(10, 20)),
		{apptest::ref_for(elsewhere + "/one")}));
	EXPECT_TRUE(WaitForRows({"one", "shown"}));
	EXPECT_EQ(read_file(moved + "/one"), "1");
	EXPECT_TRUE(std::filesystem::is_empty(fPath));
	EXPECT_EQ(StopTraces(),
		(Names{"Entry moved", "  add.", "Adding file one"}));

	// With that folder gone, nothing moves: not into the new folder at the
	// old path either. The drop is handled once the window is idle.
	std::filesystem::remove_all(moved);
	write_file(elsewhere + "/two", "2");
	ASSERT_TRUE(BTesting::DropRefs(OnScreen(BPoint(10, 20)),
		{apptest::ref_for(elsewhere + "/two")}));
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(read_file(elsewhere + "/two"), "2");
	EXPECT_TRUE(std::filesystem::is_empty(fPath));
}

TEST_F(FolderViewLiveTest, FileCreatedOnDiskIsDrawnAtItsPlace)
{
	Start({"aaa", "zzz"});
	fCapture.reset();
	FrameBuffer before;
	ASSERT_EQ(BTesting::ReadPixels(fWindow, &before), B_OK);
	EXPECT_EQ(before.ColorAt(1, 18 + 2 * 19), make_color(0, 0, 0));

	write_file(In("mmm"), "x");
	ASSERT_TRUE(WaitForRows({"aaa", "mmm", "zzz"}));
	ASSERT_TRUE(BTesting::WaitForIdle());
	FrameBuffer after;
	ASSERT_EQ(BTesting::ReadPixels(fWindow, &after), B_OK);

	// Three rows now: the outline's bottom moved down by one row.
	EXPECT_EQ(after.ColorAt(1, 18 + 3 * 19), make_color(0, 0, 0));
	EXPECT_EQ(after.ColorAt(1, 18 + 2 * 19), make_color(255, 255, 255));
	// The middle row shows what the last one showed before, and the last
	// row now shows it too: "mmm" took the middle place and pushed "zzz".
	auto rowPixels = [](const FrameBuffer& pixels, int32 row) {
		std::vector<uint32> strip;
		for (int32 y = 16 + 19 * row; y < 16 + 19 * row + 17; y++) {
			for (int32 x = 19; x < 60; x++)
				strip.push_back(pixels.PixelAt(x, y));
		}
		return strip;
	};
	EXPECT_EQ(rowPixels(after, 0), rowPixels(before, 0));
	EXPECT_EQ(rowPixels(after, 2), rowPixels(before, 1));
	EXPECT_NE(rowPixels(after, 1), rowPixels(before, 1));
	EXPECT_NE(rowPixels(after, 1),
		std::vector<uint32>(41 * 17,
			FrameBuffer::PackOpaque(make_color(255, 255, 255))));
	std::string picture = fFolder / "live.png";
	EXPECT_EQ(BTesting::WritePixels(fWindow, picture.c_str()), B_OK);
}

} // namespace


// What changes between the first reading and the start of watching is never
// reported; attaching brings the rows in line with the folder.
TEST_F(FolderViewLiveTest, ChangesBeforeAttachingAreCaughtUpOnce)
{
	Create({"a", "b"});
	ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
	fWindow = new BWindow(BRect(100, 100, 300, 300), "Replicant holder",
		B_TITLED_WINDOW, 0);
	fView = new ReplicantView(fWindow->Bounds(), fPath.c_str());
	EXPECT_EQ(RowNames(fView), (Names{"a", "b"}));

	ASSERT_EQ(unlink(In("a").c_str()), 0);
	Create({"c"});
	move_entry(In("b"), In("d"));

	fWindow->AddChild(fView);
	fWindow->Show();
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(ShownRows(), (Names{"c", "d"}));
	{
		apptest::WindowLock lock(fWindow);
		EXPECT_EQ(fView->Bounds().Height(), 18 + 19 * 2);
	}

	// Watching is on from here: later changes arrive as reports.
	Create({"e"});
	EXPECT_TRUE(WaitForRows(Names{"c", "d", "e"}));
}

// A report of an entry that already has its row (its creation raced the
// catching up) adds no second row; another name of the same node does.
TEST_F(FolderViewLiveTest, ReportOfAShownEntryAddsNoSecondRow)
{
	Start({"a"});
	node_ref folder;
	BNode(fPath.c_str()).GetNodeRef(&folder);
	node_ref file;
	BNode(In("a").c_str()).GetNodeRef(&file);

	BMessage again(B_NODE_MONITOR);
	again.AddInt32("opcode", B_ENTRY_CREATED);
	again.AddInt32("device", folder.device);
	again.AddInt64("directory", folder.node);
	again.AddInt64("node", file.node);
	again.AddString("name", "a");
	ASSERT_EQ(BMessenger(fView).SendMessage(&again), B_OK);
	ASSERT_TRUE(BTesting::WaitForIdle());
	EXPECT_EQ(ShownRows(), Names{"a"});

	ASSERT_EQ(link(In("a").c_str(), In("b").c_str()), 0);
	EXPECT_TRUE(WaitForRows(Names{"a", "b"}));
	EXPECT_EQ(StopTraces(), (Names{"Adding file a", "Adding file b"}));
}

namespace {

Names
entries_of(const std::string& path)
{
	Names names;
	for (const auto& entry : std::filesystem::directory_iterator(path))
		names.push_back(entry.path().filename().string());
	std::sort(names.begin(), names.end());
	return names;
}

// Steps of changes, each reported to the view before the next is made.
struct LateCase {
	const char* label;
	Names before;
	std::vector<std::function<void(const std::string&)>> steps;
};

} // namespace

// While its window is busy the view handles reports of changes that have
// been overtaken: a row built for an entry that is gone, or whose name now
// stands for another node, would never be removed.
TEST_F(FolderViewLiveTest, LateReportsLeaveRowsEqualToTheFolder)
{
	auto make = [](const char* name) {
		return
			[name](const std::string& f) { write_file(f + "/" + name, "x"); };
	};
	auto remove = [](const char* name) {
		return [name](const std::string& f) {
			std::filesystem::remove(f + "/" + name);
		};
	};
	auto move = [](const char* from, const char* to) {
		return [from, to](const std::string& f) {
			move_entry(f + "/" + from, f + "/" + to);
		};
	};
	const std::vector<LateCase> cases = {
		{"create then remove", {}, {make("x"), remove("x")}},
		{"rename a to b to c", {"a"}, {move("a", "b"), move("b", "c")}},
		{"a name reused by another node", {},
			{make("x"), move("x", "y"), make("x")}},
		{"removed, made again, removed", {"a"},
			{remove("a"), make("a"), remove("a")}},
		{"moved out and back", {"a"}, {move("a", "../a"), move("../a", "a")}},
	};

	std::filesystem::create_directories(fPath + "/../views");
	Start({});
	for (const LateCase& item : cases) {
		SCOPED_TRACE(item.label);
		std::string path = fFolder / (std::string("views/") + item.label);
		std::filesystem::create_directories(path);
		for (const std::string& name : item.before)
			write_file(path + "/" + name, "x");
		ReplicantView* view = new ReplicantView(BRect(0, 0, 100, 100),
			path.c_str());
		{
			apptest::WindowLock lock(fWindow);
			fWindow->AddChild(view);
		}
		ASSERT_TRUE(BTesting::WaitForIdle());
		{
			apptest::WindowLock lock(fWindow);
			for (const auto& step : item.steps) {
				step(path);
				ASSERT_TRUE(
					BPrivate::node_monitor_wait_until_settled(20000000));
			}
		}
		ASSERT_TRUE(BTesting::WaitForIdle());
		apptest::WindowLock lock(fWindow);
		EXPECT_EQ(RowNames(view), entries_of(path));
		view->RemoveSelf();
		delete view;
	}
}

// A folder deeper than 1024 bytes: rows learn their nodes, so removals
// find them.
TEST_F(FolderViewLiveTest, FolderPastAThousandBytesFollowsRemovals)
{
	for (int i = 0; i < 6; i++)
		fPath += "/" + std::string(200, 'a' + i);
	std::filesystem::create_directories(fPath);
	ASSERT_GT(fPath.size(), 1024u);
	Start({"a", "b"});
	EXPECT_EQ(ShownRows(), (Names{"a", "b"}));

	std::filesystem::remove(In("a"));
	EXPECT_TRUE(WaitForRows(Names{"b"}));
	Create({"c"});
	move_entry(In("b"), In("d"));
	EXPECT_TRUE(WaitForRows(Names{"c", "d"}));
	std::filesystem::remove(In("c"));
	EXPECT_TRUE(WaitForRows(Names{"d"}));
}

namespace {

// Drops every report: the watcher of a folder that only fills the node
// monitor's queue.
class ReportSink : public BLooper {
public:
	ReportSink() :
		BLooper("report sink")
	{
	}

	void MessageReceived(BMessage* message) override {}
};

// How the renames reach the node monitor: read late, after the reader was
// held, or lost in an overflow of its queue and found by listing.
enum class RenameLoad {
	kReadLate,
	kLostInOverflow
};

struct RenameCase {
	const char* label;
	Names before;
	std::function<void(const std::string&)> rename;
	Names rows;
	// The trace lines after the reports were read late, and after they
	// were lost.
	Names late;
	Names lost;
};

void
PrintTo(const RenameCase& item, std::ostream* stream)
{
	*stream << item.label;
}

Names
moved_trace(const std::string& name)
{
	return {"Entry moved", "  remove.", "  add.", "Removing file.",
		"Adding file " + name};
}

Names
joined(std::initializer_list<Names> parts)
{
	Names lines;
	for (const Names& part : parts)
		lines.insert(lines.end(), part.begin(), part.end());
	return lines;
}

class FolderViewRenameLoadTest
	: public FolderViewLiveTest,
	  public testing::WithParamInterface<std::tuple<RenameCase, RenameLoad>> {
protected:
	void TearDown() override
	{
		if (fSink != NULL) {
			stop_watching(BMessenger(fSink));
			fSink->Lock();
			fSink->Quit();
		}
		FolderViewLiveTest::TearDown();
	}

	// Fills the queue past its bound with changes of a folder of its own.
	void Overflow()
	{
		int limit = BPrivate::node_monitor_queue_limit();
		std::string filler = fFolder / "filler";
		for (int i = 0; i < limit + 100; i++) {
			std::string name = filler + "/f" + std::to_string(i % 100);
			if (i % 200 < 100)
				write_file(name, "x");
			else
				unlink(name.c_str());
		}
	}

	void WatchFiller()
	{
		std::string filler = fFolder / "filler";
		std::filesystem::create_directories(filler);
		fSink = new ReportSink;
		fSink->Run();
		node_ref ref;
		BNode(filler.c_str()).GetNodeRef(&ref);
		ASSERT_EQ(watch_node(&ref, B_WATCH_DIRECTORY, BMessenger(fSink)), B_OK);
	}

	ReportSink* fSink = NULL;
};

TEST_P(FolderViewRenameLoadTest, RenamesAreTracedAsMoves)
{
	const auto& [c, load] = GetParam();
	int limit = BPrivate::node_monitor_queue_limit();
	if (load == RenameLoad::kLostInOverflow && (limit <= 0 || limit > 100000))
		GTEST_SKIP() << "inotify queue limit " << limit
					 << " is impractical to fill";
	ASSERT_NO_FATAL_FAILURE(WatchFiller());
	Start(c.before);

	BPrivate::node_monitor_hold_reader();
	if (load == RenameLoad::kLostInOverflow)
		Overflow();
	c.rename(fPath);
	BPrivate::node_monitor_release_reader();

	EXPECT_TRUE(WaitForRows(c.rows))
		<< "rows shown: " << testing::PrintToString(ShownRows());
	EXPECT_TRUE(BPrivate::node_monitor_wait_until_settled(60000000));
	EXPECT_EQ(StopTraces(), load == RenameLoad::kReadLate ? c.late : c.lost);
	EXPECT_EQ(ShownRows(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Renames, FolderViewRenameLoadTest,
	testing::Combine(testing::Values(RenameCase{"Within", {"alpha", "c"},
										 [](const std::string& f) {
											 move_entry(f + "/alpha",
												 f + "/beta");
										 },
										 {"beta", "c"}, moved_trace("beta"),
										 moved_trace("beta")},
						 RenameCase{"Twice", {"a"},
							 [](const std::string& f) {
								 move_entry(f + "/a", f + "/b");
								 move_entry(f + "/b", f + "/c");
							 },
							 {"c"},
							 joined({moved_trace("b"), moved_trace("c")}),
							 moved_trace("c")},
						 RenameCase{"Swapped", {"a", "b"},
							 [](const std::string& f) {
								 move_entry(f + "/a", f + "/t");
								 move_entry(f + "/b", f + "/a");
								 move_entry(f + "/t", f + "/b");
							 },
							 {"a", "b"},
							 joined({moved_trace("t"), moved_trace("a"),
								 moved_trace("b")}),
							 joined({moved_trace("a"), moved_trace("b")})},
						 RenameCase{"OntoATakenName", {"a", "b"},
							 [](const std::string& f) {
								 move_entry(f + "/a", f + "/b");
							 },
							 {"b"},
							 joined({{"Removing file."}, moved_trace("b")}),
							 joined({moved_trace("b"), {"Removing file."}})}),
		testing::Values(RenameLoad::kReadLate, RenameLoad::kLostInOverflow)),
	[](const auto& info) {
		return std::string(std::get<0>(info.param).label)
			+ (std::get<1>(info.param) == RenameLoad::kReadLate ? "ReadLate"
																: "Lost");
	});

} // namespace
