// The folder view under a storm of changes: random creations, removals,
// renames and moves in and out of its folder, with its window busy now and
// then and the node monitor's queue made to overflow in the middle. Once
// the changes stop, the rows must be the folder's entries exactly.
//
// Each seed makes TUCKBOX_STRESS_CHANGES random changes (2000 unless set)
// besides those that fill the queue; TUCKBOX_STRESS_CHANGES=100000 is the
// long run. The figures go to standard error.

#include "FolderViewFixture.h"

#include <Node.h>

#include "storage/NodeMonitorPrivate.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <random>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

const int kDefaultChanges = 2000;
const int kNames = 300;
// Moves stop short of the pool, so that a free name is always left.
const size_t kMostNames = 250;
// Every so many changes the window is held for a share of them, so that
// the view handles reports of changes that have been overtaken.
const int kHoldEvery = 500;
const int kHoldFor = 150;

int
changes_per_seed()
{
	const char* setting = getenv("TUCKBOX_STRESS_CHANGES");
	int changes = setting != NULL ? atoi(setting) : 0;
	return changes > 0 ? changes : kDefaultChanges;
}

// Rows against entries: a row is good when its name is an entry and it
// shows that entry's node; good rows past the first of a name are doubled,
// entries without a good row missing, every other row stale.
struct Tally {
	int stale = 0;
	int missing = 0;
	int doubled = 0;

	bool operator==(const Tally& other) const
	{
		return stale == other.stale && missing == other.missing
			&& doubled == other.doubled;
	}
};

std::ostream&
operator<<(std::ostream& stream, const Tally& tally)
{
	return stream << tally.stale << " stale, " << tally.missing << " missing, "
				  << tally.doubled << " doubled";
}

// The changes, made by one generator that knows what each folder holds.
class Storm {
public:
	Storm(const std::string& shown, const std::string& outside, uint32 seed) :
		fShown(shown),
		fOutside(outside),
		fRandom(seed)
	{
		for (int i = 0; i < 100; i++)
			_Make(fShown, fInside);
		for (int i = 0; i < 50; i++)
			_Make(fOutside, fOut);
	}

	// One random change: create, remove, rename within (at times onto a
	// name that is taken), move out or move in.
	void Change()
	{
		int kind = _Pick(100);
		if (kind < 22 && fInside.size() < 200)
			_Make(fShown, fInside);
		else if (kind < 40 && !fInside.empty()) {
			std::string name = _Any(fInside);
			unlink((fShown + "/" + name).c_str());
			fInside.erase(name);
		} else if (kind < 70 && !fInside.empty()) {
			std::string from = _Any(fInside);
			std::string to = _Pick(10) == 0 ? _Any(fInside)
											: _FreeName(fInside);
			rename((fShown + "/" + from).c_str(), (fShown + "/" + to).c_str());
			fInside.erase(from);
			fInside.insert(to);
		} else if (kind < 85 && !fInside.empty() && fOut.size() < kMostNames)
			_Move(fShown, fInside, fOutside, fOut);
		else if (!fOut.empty() && fInside.size() < kMostNames)
			_Move(fOutside, fOut, fShown, fInside);
	}

private:
	int _Pick(int count)
	{
		return std::uniform_int_distribution<int>(0, count - 1)(fRandom);
	}

	std::string _Any(const std::set<std::string>& names)
	{
		auto item = names.begin();
		std::advance(item, _Pick((int)names.size()));
		return *item;
	}

	// Names come from a small pool, so that they are used again and again
	// by other nodes.
	std::string _FreeName(const std::set<std::string>& names)
	{
		while (true) {
			std::string name = "f" + std::to_string(_Pick(kNames));
			if (names.count(name) == 0)
				return name;
		}
	}

	void _Make(const std::string& folder, std::set<std::string>& names)
	{
		std::string name = _FreeName(names);
		int fd = open((folder + "/" + name).c_str(),
			O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
		if (fd >= 0)
			close(fd);
		names.insert(name);
	}

	void _Move(const std::string& from, std::set<std::string>& fromNames,
		const std::string& to, std::set<std::string>& toNames)
	{
		std::string name = _Any(fromNames);
		std::string target = toNames.count(name) == 0 ? name
													  : _FreeName(toNames);
		rename((from + "/" + name).c_str(), (to + "/" + target).c_str());
		fromNames.erase(name);
		toNames.insert(target);
	}

	std::string fShown;
	std::string fOutside;
	std::mt19937 fRandom;
	std::set<std::string> fInside;
	std::set<std::string> fOut;
};

class FolderViewTallyTest : public FolderViewTest {
protected:
	Tally Count()
	{
		std::map<std::string, node_ref> entries;
		for (const auto& entry : std::filesystem::directory_iterator(fPath)) {
			struct stat st;
			std::string name = entry.path().filename().string();
			if (lstat(entry.path().c_str(), &st) == 0)
				entries[name] = node_ref(st.st_dev, st.st_ino);
		}
		std::map<std::string, int> good;
		Tally tally;
		apptest::WindowLock lock(fWindow);
		for (int32 i = 0; BView* child = fView->ChildAt(i); i++) {
			FileView* row = dynamic_cast<FileView*>(child);
			if (row == NULL)
				continue;
			auto entry = entries.find(row->GetName());
			if (entry != entries.end() && row->IsThisNode(entry->second))
				good[entry->first]++;
			else
				tally.stale++;
		}
		for (const auto& [name, node] : entries) {
			int rows = good[name];
			if (rows == 0)
				tally.missing++;
			else
				tally.doubled += rows - 1;
		}
		return tally;
	}
};

class FolderViewStressTest : public FolderViewTallyTest,
							 public testing::WithParamInterface<uint32> {};

TEST_P(FolderViewStressTest, RowsEqualTheFolderOnceTheChangesStop)
{
	int limit = BPrivate::node_monitor_queue_limit();
	if (limit <= 0 || limit > 100000)
		GTEST_SKIP() << "inotify queue limit " << limit
					 << " is impractical to fill";
	std::string outside = fFolder / "outside";
	std::filesystem::create_directories(outside);
	Storm storm(fPath, outside, GetParam());
	// The view's trace lines, one dump per report, are not what is tested.
	apptest::StdoutCapture quiet("/dev/null");
	ShowView(fPath);
	ASSERT_EQ(Count(), Tally());

	int changes = changes_per_seed();
	int made = 0;
	Clock::time_point start = Clock::now();
	auto storm_for = [&](int count) {
		for (int i = 0; i < count; i++, made++) {
			if (made % kHoldEvery == 0 && fWindow->Lock()) {
				for (int j = 0; j < kHoldFor; j++, made++)
					storm.Change();
				fWindow->Unlock();
			}
			storm.Change();
		}
	};
	storm_for(changes / 2);
	// While the reader is held, the kernel's queue fills and overflows.
	BPrivate::node_monitor_hold_reader();
	for (int i = 0; i < limit + 100; i++, made++)
		storm.Change();
	BPrivate::node_monitor_release_reader();
	storm_for(changes - changes / 2);
	Clock::time_point last = Clock::now();

	bool settled = BTesting::WaitFor([&] { return Count() == Tally(); },
		120000000);
	double settle = std::chrono::duration<double>(Clock::now() - last).count();
	// Nothing later undoes it.
	ASSERT_TRUE(BPrivate::node_monitor_wait_until_settled(60000000));
	ASSERT_TRUE(BTesting::WaitForIdle(60000000));
	Tally tally = Count();
	quiet.Stop();

	double seconds = std::chrono::duration<double>(last - start).count();
	fprintf(stderr,
		"seed %u: %d changes in %.2f s (%.0f changes/s), then %s; "
		"settled %.2f s after the last change\n",
		GetParam(), made, seconds, made / seconds,
		testing::PrintToString(tally).c_str(), settle);
	EXPECT_TRUE(settled);
	EXPECT_EQ(tally, Tally());
}

INSTANTIATE_TEST_SUITE_P(Seeds, FolderViewStressTest,
	testing::Values(1u, 2u, 3u));

} // namespace

// Rows of entries that stay, under their names or renamed, sampled again
// and again while the view catches up with an overflow.
class FolderViewCatchUpTest : public FolderViewTallyTest {
protected:
	// What a sample of the rows lacks: the untouched names without a row
	// and the renamed nodes without one under any name.
	std::string Lacking(const std::vector<std::string>& untouched,
		const std::vector<node_ref>& renamed)
	{
		apptest::WindowLock lock(fWindow);
		std::set<std::string> names;
		std::vector<FileView*> rows;
		for (int32 i = 0; BView* child = fView->ChildAt(i); i++) {
			if (FileView* row = dynamic_cast<FileView*>(child)) {
				names.insert(row->GetName());
				rows.push_back(row);
			}
		}
		std::string lacking;
		for (const std::string& name : untouched) {
			if (names.count(name) == 0)
				lacking += " " + name;
		}
		for (node_ref node : renamed) {
			if (std::none_of(rows.begin(), rows.end(),
					[&](FileView* row) { return row->IsThisNode(node); }))
				lacking += " node " + std::to_string(node.node);
		}
		return lacking;
	}
};

TEST_F(FolderViewCatchUpTest, RowsOfEntriesThatStayNeverGo)
{
	int limit = BPrivate::node_monitor_queue_limit();
	if (limit <= 0 || limit > 100000)
		GTEST_SKIP() << "inotify queue limit " << limit
					 << " is impractical to fill";
	const int kEach = 60;
	std::vector<std::string> untouched;
	std::vector<node_ref> renamed;
	for (int i = 0; i < kEach; i++) {
		untouched.push_back("keep" + std::to_string(i));
		write_file(In(untouched.back()), "x");
		std::string stay = In("stay" + std::to_string(i));
		write_file(stay, "x");
		struct stat st;
		ASSERT_EQ(0, lstat(stay.c_str(), &st));
		renamed.push_back(node_ref(st.st_dev, st.st_ino));
	}
	apptest::StdoutCapture quiet("/dev/null");
	ShowView(fPath);
	ASSERT_EQ("", Lacking(untouched, renamed));

	auto rename_stayers = [&](int from, int to) {
		for (int i = from; i < to; i++) {
			std::string name = std::to_string(i);
			ASSERT_EQ(0,
				rename(In("stay" + name).c_str(), In("moved" + name).c_str()));
		}
	};
	// Churn that fills the queue: files made and removed, so that their
	// nodes and names are used again.
	auto churn = [&](int count) {
		for (int i = 0; i < count; i++) {
			std::string name = In("c" + std::to_string(i % 200));
			if (i % 400 < 200)
				write_file(name, "x");
			else
				unlink(name.c_str());
		}
	};
	BPrivate::node_monitor_hold_reader();
	// Half the renames are read late, the other half are lost in the
	// overflow and found by the listing.
	rename_stayers(0, kEach / 2);
	churn(limit + 100);
	rename_stayers(kEach / 2, kEach);
	churn(300);
	BPrivate::node_monitor_release_reader();

	int samples = 0;
	std::string first;
	bool caughtUp = BTesting::WaitFor(
		[&] {
			std::string lacking = Lacking(untouched, renamed);
			if (!lacking.empty() && first.empty())
				first = "sample " + std::to_string(samples) + " lacks"
					+ lacking;
			samples++;
			return Count() == Tally();
		},
		120000000);
	bool settled = BPrivate::node_monitor_wait_until_settled(60000000)
		&& BTesting::WaitForIdle(60000000);
	quiet.Stop();
	EXPECT_TRUE(caughtUp);
	EXPECT_TRUE(settled);
	EXPECT_EQ(Count(), Tally());
	EXPECT_EQ("", Lacking(untouched, renamed));
	EXPECT_EQ("", first) << "of " << samples << " samples";
}
