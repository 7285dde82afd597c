#include <AppDefs.h>
#include <Directory.h>
#include <Entry.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <NodeMonitor.h>
#include <Path.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <algorithm>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TempFolder.h"
#include "app/PortQueue.h"
#include "app/PortRegistry.h"
#include "storage/NodeMonitorPrivate.h"

namespace {

// Posted by Collector::Sync() to its own looper as a fence, and counted apart from the reports so
// that it never shows up among them.
const uint32 kSync = 'sync';

// One node monitor report, as the folder view reads it.
struct Report {
	int32 opcode;
	int64 directory; // created, removed
	int64 from; // moved
	int64 to;
	int64 node;
	std::string name;
	// Left out of operator== and out of the expected reports; the test of fields and types checks
	// it against st_dev.
	int32 device = 0;
	// Every field as "name:type", in the message's order.
	std::vector<std::string> fields = {};

	// Compares what the scenarios can predict. Device and fields are not compared, so an expected
	// report can be written with six values and still equal a received one.
	bool operator==(const Report& other) const
	{
		return opcode == other.opcode && directory == other.directory
			&& from == other.from && to == other.to && node == other.node
			&& name == other.name;
	}
};

// Lets the test framework print a readable report when a comparison fails.
std::ostream&
operator<<(std::ostream& stream, const Report& report)
{
	return stream << "{op " << report.opcode << " dir " << report.directory
				  << " from " << report.from << " to " << report.to << " node "
				  << report.node << " '" << report.name << "'}";
}

// "name:CODE", the type code in its four characters.
std::string
typed_name(const char* name, type_code type)
{
	// Takes the code's bytes from the highest down, with shifts of 24, 16, 8 and 0. A field "x" of
	// type 'sync' thus becomes "x:sync".
	std::string text = std::string(name) + ":";
	for (int shift = 24; shift >= 0; shift -= 8)
		text += (char)(type >> shift);
	return text;
}

// Flattens a message into a Report. Numbers the message lacks end as 0: a move has no "directory",
// so directory is 0, just as Moved() builds it, and a creation leaves from and to at 0 as
// Created() does.
Report
report_of(const BMessage& message)
{
	Report report = {-1, 0, 0, 0, 0, ""};
	message.FindInt32("opcode", &report.opcode);
	message.FindInt64("directory", &report.directory);
	message.FindInt64("from directory", &report.from);
	message.FindInt64("to directory", &report.to);
	message.FindInt64("node", &report.node);
	message.FindInt32("device", &report.device);
	const char* name;
	if (message.FindString("name", &name) == B_OK)
		report.name = name;
	char* fieldName;
	type_code type;
	// Walks the fields by index whatever their type, until GetInfo() finds no further one. This
	// way an unexpected extra field is recorded too.
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &fieldName, &type) == B_OK;
		 i++) {
		report.fields.push_back(typed_name(fieldName, type));
	}
	return report;
}

// A looper that keeps every node monitor message it is handed.
class Collector : public BLooper {
public:
	Collector() :
		BLooper("collector")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		// Runs on the looper's thread while a test may be reading, so the counters and the list
		// change under the lock. The notification follows each message, and the waiters decide for
		// themselves whether their condition now holds.
		std::lock_guard<std::mutex> locker(fLock);
		if (message->what == B_NODE_MONITOR)
			fReports.push_back(report_of(*message));
		else if (message->what == kSync)
			fSyncs++;
		else {
			fOther++;
		}
		fChanged.notify_all();
	}

	// Waits until at least count reports are in; false after the timeout.
	bool WaitForReports(size_t count, int seconds = 20)
	{
		std::unique_lock<std::mutex> locker(fLock);
		// The predicate is tested before sleeping and after each wakeup, so reports that came in
		// before the call count as well. "At least" means that more may be present than were asked
		// for.
		return fChanged.wait_for(locker, std::chrono::seconds(seconds),
			[&] { return fReports.size() >= count; });
	}

	// Waits until a report names name; false after the timeout.
	bool WaitForName(const std::string& name, int seconds = 20)
	{
		std::unique_lock<std::mutex> locker(fLock);
		// Searches the whole list again on each wakeup, as other reports may arrive before the
		// wanted one or between looks.
		return fChanged.wait_for(locker, std::chrono::seconds(seconds), [&] {
			for (const Report& report : fReports) {
				if (report.name == name)
					return true;
			}
			return false;
		});
	}

	// Every message queued before this call has been handled when it returns.
	bool Sync()
	{
		int32 target;
		{
			// The target is fixed before posting, since the looper may handle the message before
			// this thread gets to wait. With fSyncs at 2, the wait is for 3. The inner scope frees
			// the mutex, which the wait below locks again and which is not recursive.
			std::lock_guard<std::mutex> locker(fLock);
			target = fSyncs + 1;
		}
		if (PostMessage(kSync) != B_OK)
			return false;
		std::unique_lock<std::mutex> locker(fLock);
		return fChanged.wait_for(locker, std::chrono::seconds(20),
			[&] { return fSyncs >= target; });
	}

	std::vector<Report> Reports()
	{
		// Hands out a copy, so the caller can go through it without the lock while the looper
		// keeps adding reports.
		std::lock_guard<std::mutex> locker(fLock);
		return fReports;
	}

	void Clear()
	{
		// Drops only what was already handled. Reports still queued would land in the emptied
		// list, so stop the watch and call Sync() first where that matters.
		std::lock_guard<std::mutex> locker(fLock);
		fReports.clear();
	}

private:
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<Report> fReports;
	int32 fSyncs = 0;
	int32 fOther = 0;
};

int64
node_of(const std::string& path)
{
	struct stat st;
	// lstat() gives a symbolic link's own node instead of its target's. The -2 for a missing path
	// differs from both kNone and the 0 of an absent field, so a failed lookup is not mistaken for
	// either.
	return lstat(path.c_str(), &st) == 0 ? (int64)st.st_ino : -2;
}

// Shared setup for the tests: the folders, a first collector with its messenger, and helpers to
// watch, change and describe them. The members are public because the scenario functions outside
// the class use them through a pointer.
class NodeMonitorTest : public testing::Test {
public:
	void SetUp() override
	{
		ASSERT_TRUE(fFolder.IsValid());
		// "w" comes before "w/sub", which lies inside it.
		for (const char* name : {"w", "w2", "u", "w/sub"})
			ASSERT_TRUE(fFolder.MakeFolder(name));
		fW = node_of(fFolder / "w");
		fW2 = node_of(fFolder / "w2");
		fCollector = _StartCollector();
		fTarget = BMessenger(fCollector);
		ASSERT_TRUE(fTarget.IsValid());
	}

	void TearDown() override
	{
		// Watches end before their loopers do, so that the monitor is not left with targets that
		// are gone. Quit() must be called with the looper locked, and it deletes the object, so
		// the collectors are never deleted here.
		stop_watching(fTarget);
		for (Collector* collector : fCollectors) {
			stop_watching(BMessenger(collector));
			collector->Lock();
			collector->Quit();
		}
	}

	Collector* _StartCollector()
	{
		Collector* collector = new Collector;
		collector->Run();
		// Remembered so that TearDown() stops and quits it; a test that starts further collectors
		// has nothing to clean up.
		fCollectors.push_back(collector);
		return collector;
	}

	status_t Watch(const char* name, const BMessenger& target)
	{
		// The watch is set on the folder's node, not its path, so the name is resolved first. A
		// folder that cannot be opened gives B_ERROR without reaching watch_node().
		BDirectory dir((fFolder / name).c_str());
		node_ref ref;
		if (dir.GetNodeRef(&ref) != B_OK)
			return B_ERROR;
		return watch_node(&ref, B_WATCH_DIRECTORY, target);
	}

	void Move(const std::string& from, const std::string& to)
	{
		// rename() replaces an existing destination in one step, which the scenario that renames
		// over an entry relies on. A failed assertion returns from Move() alone, not from its
		// caller.
		ASSERT_EQ(0, rename((fFolder / from).c_str(), (fFolder / to).c_str()))
			<< from << " -> " << to;
	}

	// Stops the watching and empties the folders again: their files and
	// hidden entries go, the folders stay.
	void Reset()
	{
		// Comes before the emptying, as the removals below would otherwise be reported and spill
		// into the next scenario.
		ASSERT_EQ(B_OK, stop_watching(fTarget));
		for (const char* folder : {"w", "w2", "u", "w/sub"}) {
			BDirectory dir((fFolder / folder).c_str());
			BEntry entry;
			while (dir.GetNextEntry(&entry) == B_OK) {
				// Plain folders such as "w/sub" are skipped because later scenarios need them.
				// "w/.hidden" is a folder too, but its leading dot makes it go.
				if (!entry.IsDirectory() || BPath(&entry).Leaf()[0] == '.')
					entry.Remove();
			}
		}
	}

	Report Created(int64 dir, const std::string& name, int64 node)
	{
		return Report{B_ENTRY_CREATED, dir, 0, 0, node, name};
	}
	Report Removed(int64 dir, const std::string& name, int64 node)
	{
		return Report{B_ENTRY_REMOVED, dir, 0, 0, node, name};
	}
	Report Moved(int64 from, int64 to, const std::string& name, int64 node)
	{
		// The directory stays 0, since a move names its two folders in from and to. The name is
		// the one after the move.
		return Report{B_ENTRY_MOVED, 0, from, to, node, name};
	}

	TempFolder fFolder;
	int64 fW = 0;
	int64 fW2 = 0;
	Collector* fCollector = NULL;
	BMessenger fTarget;
	std::vector<Collector*> fCollectors;
};

// Each scenario: what is there before watching starts, what happens, and
// what the watcher of "w" and "w2" must be told, in order.
struct Scenario {
	const char* title;
	// Paths relative to the test folder. Each also becomes a key in the node map, so a file made
	// beforehand is found as nodes["w/a"].
	std::vector<std::string> files;
	// Performs the changes, and records nodes of entries that did not exist before it ran.
	std::function<void(NodeMonitorTest*, std::map<std::string, int64>&)> act;
	// Called after act, because the node numbers it needs may only be known then.
	std::function<std::vector<Report>(NodeMonitorTest*,
		std::map<std::string, int64>&)>
		expect;
};

// Not a watched folder: the other end of a move out or in.
const int64 kNone = -1;

std::vector<Scenario>
change_scenarios()
{
	return {
		{"create", {},
			[](NodeMonitorTest* t, auto& nodes) {
				ASSERT_TRUE(t->fFolder.MakeFile("w/a"));
				// Looked up right after creation and stored under a key of its own, as the file
				// was not among those made beforehand.
				nodes["a"] = node_of(t->fFolder / "w/a");
			},
			[](NodeMonitorTest* t, auto& nodes) {
				return std::vector<Report>{t->Created(t->fW, "a", nodes["a"])};
			}},
		{"remove", {"w/a"},
			[](NodeMonitorTest* t, auto& nodes) {
				ASSERT_EQ(0, unlink((t->fFolder / "w/a").c_str()));
			},
			[](NodeMonitorTest* t, auto& nodes) {
				return std::vector<Report>{
					t->Removed(t->fW, "a", nodes["w/a"])};
			}},
		{"rename within", {"w/a"},
			[](NodeMonitorTest* t, auto& nodes) { t->Move("w/a", "w/b"); },
			[](NodeMonitorTest* t, auto& nodes) {
				return std::vector<Report>{
					t->Moved(t->fW, t->fW, "b", nodes["w/a"])};
			}},
		{"to a sub-folder and back", {"w/a"},
			[](NodeMonitorTest* t, auto& nodes) {
				t->Move("w/a", "w/sub/a");
				t->Move("w/sub/a", "w/a");
			},
			[](NodeMonitorTest* t, auto& nodes) {
				// Watching "w" does not cover "w/sub", so the sub-folder counts as unwatched: the
				// trip there and back is a move out to kNone, then a move in from kNone.
				return std::vector<Report>{t->Moved(t->fW, kNone, "a",
											   nodes["w/a"]),
					t->Moved(kNone, t->fW, "a", nodes["w/a"])};
			}},
		{"between two watched folders", {"w/a"},
			[](NodeMonitorTest* t, auto& nodes) { t->Move("w/a", "w2/a"); },
			[](NodeMonitorTest* t, auto& nodes) {
				// Both ends are watched by the same target, yet one report is expected, naming
				// both folders, and not one for each.
				return std::vector<Report>{
					t->Moved(t->fW, t->fW2, "a", nodes["w/a"])};
			}},
		{"out to and in from an unwatched folder", {"w/a", "u/b"},
			[](NodeMonitorTest* t, auto& nodes) {
				t->Move("w/a", "u/a");
				t->Move("u/b", "w/b");
			},
			[](NodeMonitorTest* t, auto& nodes) {
				return std::vector<Report>{t->Moved(t->fW, kNone, "a",
											   nodes["w/a"]),
					t->Moved(kNone, t->fW, "b", nodes["u/b"])};
			}},
		{"rename over an existing entry", {"w/a", "w/b"},
			[](NodeMonitorTest* t, auto& nodes) { t->Move("w/a", "w/b"); },
			[](NodeMonitorTest* t, auto& nodes) {
				// The replaced entry goes first, with the node "w/b" had before the rename; then
				// the moved one takes its name. In the other order, a reader that drops and adds
				// entries would briefly hold two entries called "b".
				return std::vector<Report>{t->Removed(t->fW, "b", nodes["w/b"]),
					t->Moved(t->fW, t->fW, "b", nodes["w/a"])};
			}},
		{"folders and hidden entries", {},
			[](NodeMonitorTest* t, auto& nodes) {
				ASSERT_TRUE(t->fFolder.MakeFolder("w/.hidden"));
				ASSERT_TRUE(t->fFolder.MakeFile("w/.dotfile"));
				nodes["h"] = node_of(t->fFolder / "w/.hidden");
				nodes["d"] = node_of(t->fFolder / "w/.dotfile");
			},
			[](NodeMonitorTest* t, auto& nodes) {
				return std::vector<Report>{t->Created(t->fW, ".hidden",
											   nodes["h"]),
					t->Created(t->fW, ".dotfile", nodes["d"])};
			}},
	};
}

// Makes the scenario's files, watches "w" and "w2", acts, and checks the
// reports against the expected ones; then empties the folders again.
void
check_scenario(NodeMonitorTest* t, const Scenario& scenario)
{
	std::map<std::string, int64> nodes;
	for (const std::string& file : scenario.files) {
		ASSERT_TRUE(t->fFolder.MakeFile(file));
		nodes[file] = node_of(t->fFolder / file);
	}
	// Removes what the previous scenario left in the list. Its watches ended in Reset(), and the
	// new ones start only after this.
	t->fCollector->Clear();
	ASSERT_EQ(B_OK, t->Watch("w", t->fTarget));
	ASSERT_EQ(B_OK, t->Watch("w2", t->fTarget));

	scenario.act(t, nodes);
	std::vector<Report> expected = scenario.expect(t, nodes);
	// Not fatal: after a timeout the lists are still compared below, so the failure shows which
	// reports did arrive.
	EXPECT_TRUE(t->fCollector->WaitForReports(expected.size()));
	// Nothing beyond: a marker change comes after everything else.
	ASSERT_TRUE(t->fFolder.MakeFile("w2/marker"));
	EXPECT_TRUE(t->fCollector->WaitForReports(expected.size() + 1));
	std::vector<Report> reports = t->fCollector->Reports();
	ASSERT_FALSE(reports.empty());
	// With one report expected, the wait ends at two and the second must be the marker. A surplus
	// report would either push the marker out of last place or remain in the list after the pop,
	// and both fail.
	EXPECT_EQ(t->Created(t->fW2, "marker", node_of(t->fFolder / "w2/marker")),
		reports.back());
	reports.pop_back();
	EXPECT_EQ(expected, reports);
	t->Reset();
}

TEST_F(NodeMonitorTest, ReportsEveryKindOfChangeAsTheFolderViewReadsIt)
{
	for (const Scenario& scenario : change_scenarios()) {
		// Names the scenario in failure messages, since all of them run through the same lines.
		// The fatal check below is needed because an assertion inside the helper leaves only the
		// helper, and the loop would go on.
		SCOPED_TRACE(scenario.title);
		ASSERT_NO_FATAL_FAILURE(check_scenario(this, scenario));
	}
}

TEST_F(NodeMonitorTest, ManyChangesAtOnceAreEachReportedOnce)
{
	ASSERT_EQ(B_OK, Watch("w", fTarget));
	const int count = 500;
	std::map<std::string, int64> nodes;
	for (int i = 0; i < count; i++) {
		std::string name = "f" + std::to_string(i);
		ASSERT_TRUE(fFolder.MakeFile("w/" + name));
		nodes[name] = node_of(fFolder / ("w/" + name));
	}
	// An entry gone before its creation is read is reported neither way,
	// so the removals wait for the creations.
	ASSERT_TRUE(fCollector->WaitForReports(count));
	for (int i = 0; i < count; i++)
		ASSERT_EQ(0, unlink((fFolder / ("w/f" + std::to_string(i))).c_str()));

	ASSERT_TRUE(fCollector->WaitForReports(2 * count));
	// Counts per name, so that a lost report cannot be hidden by a doubled one: 1000 reports in
	// total would not show that, but 500 distinct names with a count of 1 each do.
	std::map<std::string, int> created, removed;
	for (const Report& report : fCollector->Reports()) {
		ASSERT_EQ(fW, report.directory) << report;
		EXPECT_EQ(nodes[report.name], report.node) << report;
		if (report.opcode == B_ENTRY_CREATED)
			created[report.name]++;
		else if (report.opcode == B_ENTRY_REMOVED)
			removed[report.name]++;
	}
	EXPECT_EQ((size_t)count, created.size());
	EXPECT_EQ((size_t)count, removed.size());
	for (const auto& [name, times] : created)
		EXPECT_EQ(1, times) << name;
	for (const auto& [name, times] : removed)
		EXPECT_EQ(1, times) << name;
}

TEST_F(NodeMonitorTest, QueueOverflowRescansAndReportsTheDifference)
{
	// The test must make more files than the queue holds, so it is skipped where the limit is
	// unknown or would take too many files.
	int limit = BPrivate::node_monitor_queue_limit();
	if (limit <= 0 || limit > 100000)
		GTEST_SKIP() << "inotify queue limit " << limit
					 << " is impractical to fill";
	// Exists before the watch starts and is removed during the overflow, so the rescan has to find
	// a disappearance as well as new entries.
	ASSERT_TRUE(fFolder.MakeFile("w/old"));
	int64 oldNode = node_of(fFolder / "w/old");
	ASSERT_EQ(B_OK, Watch("w", fTarget));

	// While the reader is held, the kernel's queue fills and overflows.
	BPrivate::node_monitor_hold_reader();
	ASSERT_EQ(0, unlink((fFolder / "w/old").c_str()));
	// Each file made causes at least one event, so 100 more than the limit overflows the queue.
	// With a limit of 1000, that is 1100 files and, with the removal of "old", 1101 reports to
	// wait for.
	const int count = limit + 100;
	for (int i = 0; i < count; i++)
		ASSERT_TRUE(fFolder.MakeFile("w/f" + std::to_string(i)));
	BPrivate::node_monitor_release_reader();

	ASSERT_TRUE(fCollector->WaitForReports(count + 1, 60));
	// Made before "w2" is watched, so it must not be reported; the loop below fails on its name.
	// "marker2" comes after the watch and shows that new watches and reports still work after an
	// overflow.
	ASSERT_TRUE(fFolder.MakeFile("w2/marker"));
	ASSERT_EQ(B_OK, Watch("w2", fTarget));
	ASSERT_TRUE(fFolder.MakeFile("w2/marker2"));
	ASSERT_TRUE(fCollector->WaitForReports(count + 2, 60));

	std::map<std::string, int> created;
	int removedOld = 0;
	for (const Report& report : fCollector->Reports()) {
		if (report.opcode == B_ENTRY_CREATED && report.directory == fW)
			created[report.name]++;
		else if (report.opcode == B_ENTRY_REMOVED && report.name == "old") {
			EXPECT_EQ(oldNode, report.node);
			removedOld++;
		} else if (report.name != "marker2")
			ADD_FAILURE() << "unexpected " << report;
	}
	EXPECT_EQ(1, removedOld);
	EXPECT_EQ((size_t)count, created.size());
	for (const auto& [name, times] : created)
		EXPECT_EQ(1, times) << name;
}

// The entries a watcher of folder dir believes in after the reports, read
// as the folder view reads them: a creation or move in adds the name, a
// removal or move out takes every name of the node.
std::multiset<std::pair<std::string, int64>>
replay(const std::vector<Report>& reports, int64 dir)
{
	// A multiset, so that an entry reported twice stays in twice and differs from the listing. A
	// set would swallow the duplicate.
	std::multiset<std::pair<std::string, int64>> entries;
	auto drop = [&](int64 node) {
		for (auto entry = entries.begin(); entry != entries.end();) {
			if (entry->second == node)
				entry = entries.erase(entry);
			else
				++entry;
		}
	};
	for (const Report& report : reports) {
		bool created = report.opcode == B_ENTRY_CREATED
			&& report.directory == dir;
		bool removed = report.opcode == B_ENTRY_REMOVED
			&& report.directory == dir;
		// A rename within dir is both a removal and a creation. The removal has to be applied
		// first: for a to b on node 7, drop(7) takes "a" and then "b" is added; the other way
		// round, "b" would be dropped as well.
		if (report.opcode == B_ENTRY_MOVED) {
			removed = report.from == dir;
			created = report.to == dir;
		}
		if (removed)
			drop(report.node);
		if (created)
			entries.emplace(report.name, report.node);
	}
	return entries;
}

std::multiset<std::pair<std::string, int64>>
listing(const std::string& path)
{
	// Builds the same pairs of name and node as replay(), but from the disk, so that the two can
	// be compared directly.
	std::multiset<std::pair<std::string, int64>> entries;
	BDirectory dir(path.c_str());
	entry_ref ref;
	while (dir.GetNextRef(&ref) == B_OK)
		entries.emplace(ref.name, node_of(path + "/" + ref.name));
	return entries;
}

// A sequence of changes without expected reports. Which reports come may depend on when the events
// are read, so only their sum is checked.
struct LateCase {
	const char* title;
	std::vector<std::string> files;
	std::function<void(NodeMonitorTest*)> act;
};

void
make_file(NodeMonitorTest* t, const char* name)
{
	ASSERT_TRUE(t->fFolder.MakeFile(name));
}

void
remove_file(NodeMonitorTest* t, const char* name)
{
	ASSERT_EQ(0, unlink((t->fFolder / name).c_str()));
}

std::vector<LateCase>
late_read_cases()
{
	return {
		{"create then remove", {},
			[](NodeMonitorTest* t) {
				make_file(t, "w/x");
				remove_file(t, "w/x");
			}},
		{"a name reused by another node", {},
			[](NodeMonitorTest* t) {
				// If read late, the creation event for "x" finds the second file under that name,
				// while the first is now "y". Taking the name's current node for the event's own
				// would report one entry wrongly.
				make_file(t, "w/x");
				t->Move("w/x", "w/y");
				make_file(t, "w/x");
			}},
		{"rename a to b to c", {"w/a"},
			[](NodeMonitorTest* t) {
				t->Move("w/a", "w/b");
				t->Move("w/b", "w/c");
			}},
		{"removed and made again", {"w/a"},
			[](NodeMonitorTest* t) {
				// The file system may give the new file the node number just freed, so neither
				// name nor number need tell the two files apart.
				remove_file(t, "w/a");
				make_file(t, "w/a");
			}},
		{"names swapped", {"w/a", "w/b"},
			[](NodeMonitorTest* t) {
				// A swap through "w/t": at the end both names exist as before, but each stands for
				// the other's node.
				t->Move("w/a", "w/t");
				t->Move("w/b", "w/a");
				t->Move("w/t", "w/b");
			}},
		{"moved in, renamed, the name taken again", {"u/m"},
			[](NodeMonitorTest* t) {
				t->Move("u/m", "w/m");
				t->Move("w/m", "w/n");
				make_file(t, "w/m");
			}},
		{"moved out and a new one in its place", {"w/a"},
			[](NodeMonitorTest* t) {
				// Two files pass through the name "a" here: the old one leaves and returns, while
				// the new one ends as "b".
				t->Move("w/a", "w2/a");
				make_file(t, "w/a");
				t->Move("w/a", "w/b");
				t->Move("w2/a", "w/a");
			}},
	};
}

// Makes the case's files, watches "w" and "w2", acts (with the reader held
// when held), and checks that the reports replayed give the folders as they
// are; then empties the folders again.
void
check_late_read(NodeMonitorTest* t, const LateCase& item, bool held)
{
	for (const std::string& file : item.files)
		ASSERT_TRUE(t->fFolder.MakeFile(file));
	t->fCollector->Clear();
	ASSERT_EQ(B_OK, t->Watch("w", t->fTarget));
	ASSERT_EQ(B_OK, t->Watch("w2", t->fTarget));
	// Taken before any change, as the starting point of the replay; files already there when a
	// watch starts are not reported.
	auto before = listing(t->fFolder / "w");

	if (held)
		BPrivate::node_monitor_hold_reader();
	item.act(t);
	if (held)
		BPrivate::node_monitor_release_reader();
	// Settling comes before Sync(), which covers only messages already in the collector's queue.
	// The other way round, reports sent later could be missed.
	ASSERT_TRUE(BPrivate::node_monitor_wait_until_settled(20000000));
	ASSERT_TRUE(t->fCollector->Sync());

	std::vector<Report> reports = t->fCollector->Reports();
	std::vector<Report> seeded;
	// The starting entries are turned into creations ahead of the real reports. "w2" needs none,
	// since no case puts a file there beforehand.
	for (const auto& [name, node] : before)
		seeded.push_back(t->Created(t->fW, name, node));
	seeded.insert(seeded.end(), reports.begin(), reports.end());
	EXPECT_EQ(listing(t->fFolder / "w"), replay(seeded, t->fW));
	EXPECT_EQ(listing(t->fFolder / "w2"), replay(reports, t->fW2));
	t->Reset();
}

// Changes made while the reader is held are read late: by then a name may
// stand for another node than the one its event was about. Whatever the
// order, the reports must add up to the folder as it is, each entry once.
TEST_F(NodeMonitorTest, LateReadChangesAddUpToTheFolder)
{
	// The same cases run in both modes: held, the events are read after the last change;
	// otherwise, reading may fall anywhere between the changes.
	for (bool held : {true, false}) {
		for (const LateCase& item : late_read_cases()) {
			SCOPED_TRACE(
				std::string(item.title) + (held ? ", reader held" : ""));
			ASSERT_NO_FATAL_FAILURE(check_late_read(this, item, held));
		}
	}
}

TEST_F(NodeMonitorTest, SeveralWatchersAndStopWatchingEndsEveryWatch)
{
	Collector* second = _StartCollector();
	BMessenger secondTarget(second);
	ASSERT_EQ(B_OK, Watch("w", fTarget));
	ASSERT_EQ(B_OK, Watch("w2", fTarget));
	ASSERT_EQ(B_OK, Watch("w", secondTarget));
	ASSERT_EQ(B_OK, Watch("w", secondTarget)); // twice is still one watch

	ASSERT_TRUE(fFolder.MakeFile("w/a"));
	ASSERT_TRUE(fCollector->WaitForReports(1));
	ASSERT_TRUE(second->WaitForReports(1));

	ASSERT_EQ(B_OK, stop_watching(fTarget));
	ASSERT_TRUE(fFolder.MakeFile("w2/b"));
	ASSERT_TRUE(fFolder.MakeFile("w/c"));
	ASSERT_TRUE(second->WaitForReports(2));
	// The second collector already has the report for "w/c", made after "w2/b", so a stray report
	// for the first one would be on its way by now. Sync() then makes sure it would be counted.
	ASSERT_TRUE(fCollector->Sync());
	EXPECT_EQ(1u, fCollector->Reports().size());
	std::vector<Report> reports = second->Reports();
	ASSERT_EQ(2u, reports.size());
	EXPECT_EQ("c", reports[1].name);

	// Ending one folder's watch leaves the others.
	ASSERT_EQ(B_OK, Watch("w2", secondTarget));
	BDirectory dir((fFolder / "w").c_str());
	node_ref ref;
	ASSERT_EQ(B_OK, dir.GetNodeRef(&ref));
	ASSERT_EQ(B_OK, watch_node(&ref, B_STOP_WATCHING, secondTarget));
	// Made before "w2/e" on purpose: if the ended watch still reported, "d" would be third in the
	// list instead of "e".
	ASSERT_TRUE(fFolder.MakeFile("w/d"));
	ASSERT_TRUE(fFolder.MakeFile("w2/e"));
	ASSERT_TRUE(second->WaitForReports(3));
	ASSERT_TRUE(second->Sync());
	reports = second->Reports();
	ASSERT_EQ(3u, reports.size());
	EXPECT_EQ("e", reports[2].name);
}

TEST_F(NodeMonitorTest, AHandlerNamesItsTargetToo)
{
	BDirectory dir((fFolder / "w").c_str());
	node_ref ref;
	ASSERT_EQ(B_OK, dir.GetNodeRef(&ref));
	// Passes the looper itself instead of a messenger, which selects the overload for handlers.
	// Ending the watch below goes by the same object.
	ASSERT_EQ(B_OK, watch_node(&ref, B_WATCH_DIRECTORY, fCollector));
	ASSERT_TRUE(fFolder.MakeFile("w/a"));
	ASSERT_TRUE(fCollector->WaitForReports(1));
	EXPECT_EQ("a", fCollector->Reports()[0].name);

	ASSERT_EQ(B_OK, stop_watching(fCollector));
	ASSERT_TRUE(fFolder.MakeFile("w/b"));
	ASSERT_TRUE(BPrivate::node_monitor_wait_until_settled(10000000));
	ASSERT_TRUE(fCollector->Sync());
	EXPECT_EQ(1u, fCollector->Reports().size())
		<< "no report after the watch ended";
	// The cast picks the handler overload, which a bare NULL would not do clearly.
	EXPECT_NE(B_OK, watch_node(&ref, B_WATCH_DIRECTORY, (const BHandler*)NULL));
}

TEST_F(NodeMonitorTest, WatchingWhatCannotBeWatchedFails)
{
	ASSERT_TRUE(fFolder.MakeFile("file"));
	BEntry file((fFolder / "file").c_str());
	node_ref fileRef;
	ASSERT_EQ(B_OK, file.GetNodeRef(&fileRef));

	BDirectory dir((fFolder / "w").c_str());
	node_ref folderRef;
	ASSERT_EQ(B_OK, dir.GetNodeRef(&folderRef));
	// The device is real but the node number is meant to belong to nothing, so the lookup of the
	// node is what fails.
	node_ref unknown(folderRef.device, 0x7ffffffffLL);

	EXPECT_NE(B_OK, watch_node(&fileRef, B_WATCH_DIRECTORY, fTarget));
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		watch_node(&unknown, B_WATCH_DIRECTORY, fTarget));
	EXPECT_EQ(B_NOT_SUPPORTED, watch_node(&folderRef, B_WATCH_STAT, fTarget));
	EXPECT_EQ(B_BAD_VALUE, watch_node(NULL, B_WATCH_DIRECTORY, fTarget));
	EXPECT_NE(B_OK, watch_node(&folderRef, B_WATCH_DIRECTORY, BMessenger()));

	// A watched folder that goes away ends its watch without trouble.
	int32 before = BPrivate::node_monitor_count_folders();
	BDirectory sub((fFolder / "w/sub").c_str());
	node_ref subRef;
	ASSERT_EQ(B_OK, sub.GetNodeRef(&subRef));
	ASSERT_EQ(B_OK, watch_node(&subRef, B_WATCH_DIRECTORY, fTarget));
	ASSERT_EQ(B_OK, Watch("w", fTarget));
	ASSERT_EQ(0, rmdir((fFolder / "w/sub").c_str()));
	ASSERT_TRUE(fFolder.MakeFile("w/marker"));
	// Two reports: the removal of "sub", seen from "w", and then the marker. The watch on "sub"
	// itself adds none when its folder vanishes.
	ASSERT_TRUE(fCollector->WaitForReports(2));
	EXPECT_EQ(B_ENTRY_REMOVED, fCollector->Reports()[0].opcode);
	EXPECT_EQ(before + 1, BPrivate::node_monitor_count_folders());
	BDirectory gone(&subRef);
	EXPECT_NE(B_OK, gone.InitCheck());
}

TEST_F(NodeMonitorTest, WatchersComeAndGoFromManyThreadsWhileChangesFlow)
{
	// Window threads watch and stop watching while the reader delivers to
	// everyone else; each watcher must see its own changes, nobody hangs.
	const int threads = 4;
	const int rounds = 40;
	std::vector<Collector*> collectors;
	for (int i = 0; i < threads; i++) {
		collectors.push_back(_StartCollector());
		ASSERT_TRUE(fFolder.MakeFolder("t" + std::to_string(i)));
	}
	ASSERT_EQ(B_OK, Watch("w", fTarget));

	std::vector<std::thread> workers;
	// One slot per worker, sized before the threads start and read after they are joined, so it
	// needs no lock.
	std::vector<int> seen(threads, 0);
	for (int i = 0; i < threads; i++) {
		// The index is captured by value, because the loop changes i while the thread runs.
		workers.emplace_back([&, i] {
			std::string folder = "t" + std::to_string(i);
			BMessenger target(collectors[i]);
			for (int round = 0; round < rounds; round++) {
				// A worker that fails returns early, which leaves its count below rounds and fails
				// the final check.
				if (Watch(folder.c_str(), target) != B_OK
					|| Watch("w", target) != B_OK)
					return;
				std::string name = folder + "/r" + std::to_string(round);
				if (!fFolder.MakeFile(name))
					return;
				// Its own creation arrives, whatever else comes meanwhile.
				bool found = collectors[i]->WaitForName(
					"r" + std::to_string(round));
				// Stop, sync, clear, in this order: no new reports, then the queued ones handled,
				// then all dropped. The next round starts with an empty list.
				stop_watching(target);
				collectors[i]->Sync();
				collectors[i]->Clear();
				if (found)
					seen[i]++;
			}
		});
	}
	for (int i = 0; i < 200; i++) {
		std::string name = "w/churn" + std::to_string(i % 10);
		// Ten steps make churn0 to churn9 and the next ten remove them. The last block, 190 to
		// 199, removes, so "w" ends without churn files.
		if (i % 20 < 10)
			ASSERT_TRUE(fFolder.MakeFile(name));
		else
			ASSERT_EQ(0, unlink((fFolder / name).c_str()));
	}
	for (std::thread& worker : workers)
		worker.join();
	for (int i = 0; i < threads; i++)
		EXPECT_EQ(rounds, seen[i]) << "watcher " << i;
	EXPECT_EQ(1, BPrivate::node_monitor_count_folders())
		<< "only w, for fTarget";
}

// The folder view reads these fields by name and type: each kind of report
// carries exactly its own.
TEST_F(NodeMonitorTest, ReportsCarryExactlyTheirFieldsAndTypes)
{
	// Each change waits for the report of the one before, so the three reports are in a known
	// order and no entry has moved on before it was read.
	ASSERT_EQ(B_OK, Watch("w", fTarget));
	ASSERT_TRUE(fFolder.MakeFile("w/a"));
	ASSERT_TRUE(fCollector->WaitForReports(1));
	Move("w/a", "w/b");
	ASSERT_TRUE(fCollector->WaitForReports(2));
	ASSERT_EQ(0, unlink((fFolder / "w/b").c_str()));
	ASSERT_TRUE(fCollector->WaitForReports(3));

	auto typed = typed_name;
	const std::vector<std::string> entry = {typed("opcode", B_INT32_TYPE),
		typed("device", B_INT32_TYPE), typed("directory", B_INT64_TYPE),
		typed("node", B_INT64_TYPE), typed("name", B_STRING_TYPE)};
	const std::vector<std::string> moved = {typed("opcode", B_INT32_TYPE),
		typed("device", B_INT32_TYPE), typed("from directory", B_INT64_TYPE),
		typed("to directory", B_INT64_TYPE), typed("node", B_INT64_TYPE),
		typed("name", B_STRING_TYPE)};
	// Field order is not part of the check, but a missing, extra or doubled field or a different
	// type is.
	auto sorted = [](std::vector<std::string> fields) {
		std::sort(fields.begin(), fields.end());
		return fields;
	};

	struct stat st;
	ASSERT_EQ(0, stat((fFolder / "w").c_str(), &st));
	std::vector<Report> reports = fCollector->Reports();
	ASSERT_EQ(3u, reports.size());
	EXPECT_EQ(sorted(entry), sorted(reports[0].fields)) << reports[0];
	EXPECT_EQ(sorted(moved), sorted(reports[1].fields)) << reports[1];
	EXPECT_EQ(sorted(entry), sorted(reports[2].fields)) << reports[2];
	for (const Report& report : reports)
		EXPECT_EQ((int32)st.st_dev, report.device) << report;
}

} // namespace

namespace {

// A target that notes what it handles, in order, and that can be kept busy:
// a 'blok' message waits until the test lets it go.
class BusyTarget : public BLooper {
public:
	BusyTarget() :
		BLooper("busy target")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		bool firstReport = message->what == B_NODE_MONITOR && fSlowFirstReport
			&& !fSlowSeen;
		if (firstReport)
			fSlowSeen = true;
		if (message->what == 'blok' || firstReport) {
			fEntered.set_value();
			fRelease.get_future().wait();
		}
		if (message->what == 'blok')
			return;
		std::lock_guard<std::mutex> locker(fLock);
		if (message->what == B_NODE_MONITOR)
			fHandled.push_back(message->GetString("name", ""));
		else if (message->what == 'prob')
			fHandled.push_back("<probe>");
		fChanged.notify_all();
	}

	bool WaitForHandled(size_t count)
	{
		std::unique_lock<std::mutex> locker(fLock);
		return fChanged.wait_for(locker, std::chrono::seconds(20),
			[&] { return fHandled.size() >= count; });
	}

	std::vector<std::string> Handled()
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fHandled;
	}

	// With the reader held, so that it hands over nothing meanwhile: posts
	// the probe, then lets the message in hand go.
	void ProbeThenRelease()
	{
		BPrivate::node_monitor_hold_reader();
		ASSERT_EQ(B_OK, BMessenger(this).SendMessage('prob'));
		fRelease.set_value();
		BPrivate::node_monitor_release_reader();
	}

	// The first report, like 'blok', is handled once the test lets it go.
	bool fSlowFirstReport = false;
	bool fSlowSeen = false;
	std::promise<void> fEntered;
	std::promise<void> fRelease;
	std::mutex fLock;
	std::condition_variable fChanged;
	std::vector<std::string> fHandled;
};

int32
queued_at(const BLooper* looper)
{
	std::shared_ptr<BPrivate::PortQueue> port
		= BPrivate::PortRegistry::Default().FindPort(looper->Port());
	// The -1 for a looper without a port is below any real count, so a loop waiting for messages
	// to queue goes on until its deadline.
	return port != NULL ? port->Count() : -1;
}

} // namespace

// Reports for a busy target wait in the node monitor, not in the target's
// queue: a message posted to it meanwhile comes after a few reports, not
// after all of them, and every report still arrives, in order.
TEST_F(NodeMonitorTest, BusyTargetGetsReportsAFewAtATime)
{
	BusyTarget* target = new BusyTarget;
	target->Run();
	BMessenger messenger(target);
	ASSERT_EQ(B_OK, Watch("w", messenger));
	ASSERT_EQ(B_OK, messenger.SendMessage('blok'));
	target->fEntered.get_future().wait();

	const int count = 100;
	BPrivate::node_monitor_hold_reader();
	for (int i = 0; i < count; i++)
		ASSERT_TRUE(fFolder.MakeFile("w/f" + std::to_string(i)));
	BPrivate::node_monitor_release_reader();
	// The reader has had its turn at what was made once reports queue up;
	// held again, it hands over nothing more until the probe is in.
	bigtime_t deadline = system_time() + 20000000;
	while (queued_at(target) < 4 && system_time() < deadline)
		std::this_thread::yield();
	ASSERT_NO_FATAL_FAILURE(target->ProbeThenRelease());

	ASSERT_TRUE(target->WaitForHandled(count + 1));
	std::vector<std::string> handled = target->Handled();
	auto probe = std::find(handled.begin(), handled.end(), "<probe>");
	ASSERT_NE(probe, handled.end());
	EXPECT_LE(probe - handled.begin(), 8);
	handled.erase(probe);
	ASSERT_EQ((size_t)count, handled.size());
	for (int i = 0; i < count; i++)
		EXPECT_EQ("f" + std::to_string(i), handled[i]);

	stop_watching(messenger);
	target->Lock();
	target->Quit();
}

// A report that takes its target long holds back the next: a message posted
// while the target handles it comes right after it, before the reports
// queued behind, which all arrive in order.
TEST_F(NodeMonitorTest, SlowTargetGetsOneReportAtATime)
{
	BusyTarget* target = new BusyTarget;
	target->fSlowFirstReport = true;
	target->Run();
	BMessenger messenger(target);
	ASSERT_EQ(B_OK, Watch("w", messenger));

	const int count = 20;
	BPrivate::node_monitor_hold_reader();
	for (int i = 0; i < count; i++)
		ASSERT_TRUE(fFolder.MakeFile("w/f" + std::to_string(i)));
	BPrivate::node_monitor_release_reader();
	target->fEntered.get_future().wait();
	// Two more turns of the reader while the first report is in hand.
	for (int turn = 0; turn < 2; turn++) {
		BPrivate::node_monitor_hold_reader();
		BPrivate::node_monitor_release_reader();
	}
	ASSERT_NO_FATAL_FAILURE(target->ProbeThenRelease());

	ASSERT_TRUE(target->WaitForHandled(count + 1));
	std::vector<std::string> handled = target->Handled();
	std::vector<std::string> expected;
	for (int i = 0; i < count; i++)
		expected.push_back("f" + std::to_string(i));
	expected.insert(expected.begin() + 1, "<probe>");
	EXPECT_EQ(expected, handled);

	stop_watching(messenger);
	target->Lock();
	target->Quit();
}
