// What another program on the display meets when it drops forged platform
// messages on the tuckbox program's windows (a small XDND source of the
// test's own): a message without a valid proof is refused while its file
// lists are still taken; a move request that no drag of the row asked for
// moves nothing; a node monitor report that comes as a drop changes no
// list.

#include "TuckboxProgramTest.h"

#include <AppDefs.h>
#include <Entry.h>
#include <Message.h>
#include <NodeMonitor.h>

#include "app/MessagePrivate.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using BPrivate::MessagePrivate;

// The view's bottom edge with three and with four rows.
const int kThreeRows = 75;
const int kFourRows = 94;

const char* kRefused = "finished accept=0 action=None";
const char* kTaken = "finished accept=1 action=XdndActionCopy";


class TrustX11Test : public TuckboxProgramTest {
protected:
	// Where the first row ("a") and the folder view's title strip are.
	static constexpr int kFirstRowX = kHolderLeft + 10;
	static constexpr int kFirstRowY = kHolderTop + 24;
	static constexpr int kTitleX = kHolderLeft + 40;
	static constexpr int kTitleY = kHolderTop + 8;

	void SetUp() override
	{
		ASSERT_NO_FATAL_FAILURE(MakeHome("tuckbox-trust"));
		for (const char* name : {"a", "bbbbbbbbbbbb", "cc"})
			Touch(fFolder / name);
		fProgramErrorsToo = true;
		setenv("TUCKBOX_X11_DEBUG", "1", 1);
		ASSERT_NO_FATAL_FAILURE(StartProgram());
		unsetenv("TUCKBOX_X11_DEBUG");
	}

	// The message flattened, delivery state and all, into a file for the
	// stand-in source.
	std::string WriteMessage(const BMessage& message)
	{
		std::string flat;
		EXPECT_EQ(B_OK, MessagePrivate(&message).Flatten(&flat));
		std::string path = fHome / ("message" + std::to_string(fMessages++));
		std::ofstream(path, std::ios::binary) << flat;
		return path;
	}

	// Starts a drag of the message in file (sealed as seal says) and drops
	// it at (x, y) over window; the source's answer to the drop. The source
	// stays for more drags.
	std::string DropMessage(XdndSourceProcess* source, xcb_window_t window,
		int x, int y, const std::string& file, const char* seal,
		const std::string& uri = "")
	{
		std::vector<std::string> options = {"--message", file, "--seal", seal};
		if (!uri.empty())
			options.insert(options.end(), {"--uri", "file://" + uri});
		if (!source->Launch(window, options))
			return "not started";
		return DropAgain(source, x, y);
	}

	static std::string DropAgain(XdndSourceProcess* source, int x, int y)
	{
		source->Command("enter");
		source->Command("move " + std::to_string(x) + " " + std::to_string(y));
		return source->Command("drop");
	}

	// Reads the program's output up to a line holding text.
	bool WaitForOutput(const std::string& text)
	{
		std::string line;
		while (fProgram.ReadLine(&line, 20000)) {
			if (line.find(text) != std::string::npos)
				return true;
		}
		return false;
	}

	// Opens the holder of the folder and waits for its three rows; the
	// view's right edge in *right.
	void OpenHolderWithRows(int* right)
	{
		fHolder = OpenHolder();
		ASSERT_NE(XCB_WINDOW_NONE, fHolder);
		ASSERT_TRUE(WaitForView(fHolder, 0, 0, kThreeRows));
		*right = ViewRight();
	}

	// Where the title strip's separator (black from x = 0 at y = 14) ends.
	int ViewRight()
	{
		std::vector<uint32_t> line = fClient.ReadPixels(fHolder, 0, 14, 201, 1);
		int right = -1;
		while (right + 1 < (int)line.size() && line[right + 1] == kBlack)
			right++;
		return right;
	}

	// A file of elsewhere, dropped as a file list on the folder view by the
	// same source, moves into the folder; its row then proves that the
	// window has handled every drop before it.
	void DropMarkerAndWaitForItsRow(XdndSourceProcess* source)
	{
		EXPECT_EQ("offering uri", source->Command("offer-uri"));
		EXPECT_EQ(kTaken, DropAgain(source, kTitleX, kTitleY));
		EXPECT_TRUE(WaitForView(fHolder, 0, 0, kFourRows));
		EXPECT_TRUE(std::filesystem::exists(fFolder / "marker"));
	}

	entry_ref RefFor(const std::filesystem::path& path)
	{
		entry_ref ref;
		EXPECT_EQ(B_OK, get_ref_for_path(path.c_str(), &ref));
		return ref;
	}

	xcb_window_t fHolder = XCB_WINDOW_NONE;
	int fMessages = 0;
};

} // namespace


// Without a valid proof nothing of a platform message counts (here a
// folder for the creator window, which would open a holder), and each
// refusal says why; the file list of the same source then opens one.
TEST_F(TrustX11Test, PrivateMessageWithoutValidProofIsRefused)
{
	BMessage folder(B_SIMPLE_DATA);
	entry_ref ref = RefFor(fFolder);
	folder.AddRef("refs", &ref);
	std::string file = WriteMessage(folder);

	struct Case {
		const char* seal;
		const char* reason;
	};
	for (const Case& c : {Case{"none", "no proof"},
			 Case{"wrong", "wrong proof"}, Case{"stale", "proof too old"}}) {
		SCOPED_TRACE(c.seal);
		XdndSourceProcess source;
		EXPECT_EQ(kRefused,
			DropMessage(&source, fCreator, kCreatorLeft + 50, kCreatorTop + 10,
				file, c.seal, fFolder));
		EXPECT_TRUE(WaitForOutput(c.reason));
		source.WriteLine("quit");
		source.Wait(10000);
	}

	XdndSourceProcess source;
	ASSERT_EQ(kRefused,
		DropMessage(&source, fCreator, kCreatorLeft + 50, kCreatorTop + 10,
			file, "none", fFolder));
	EXPECT_EQ("offering uri", source.Command("offer-uri"));
	EXPECT_EQ(kTaken, DropAgain(&source, kCreatorLeft + 50, kCreatorTop + 10));
	EXPECT_NE(XCB_WINDOW_NONE,
		fClient.WaitForWindow("Replicant holder", 20000));
}


// A proof counts once: the same sealed message dropped again is refused.
TEST_F(TrustX11Test, ValidProofIsTakenOnceOnly)
{
	BMessage folder(B_SIMPLE_DATA);
	entry_ref ref = RefFor(fFolder);
	folder.AddRef("refs", &ref);
	XdndSourceProcess source;
	EXPECT_EQ(kTaken,
		DropMessage(&source, fCreator, kCreatorLeft + 50, kCreatorTop + 10,
			WriteMessage(folder), "replay"));
	EXPECT_NE(XCB_WINDOW_NONE,
		fClient.WaitForWindow("Replicant holder", 20000));
	EXPECT_EQ(kRefused,
		DropAgain(&source, kCreatorLeft + 50, kCreatorTop + 10));
	EXPECT_TRUE(WaitForOutput("proof seen before"));
}


// A move request dropped on a row, unsealed or sealed as one of our own
// processes would and claiming to be a reply, replaces nothing and moves
// nothing: no drag of the row asked for it.
TEST_F(TrustX11Test, ForgedMoveRequestOnARowMovesNothing)
{
	int right;
	ASSERT_NO_FATAL_FAILURE(OpenHolderWithRows(&right));
	std::filesystem::path precious = fHome / "precious";
	std::ofstream(precious) << "PRECIOUS";
	std::ofstream(fHome / "marker") << "marker";

	BMessage request(B_MOVE_TARGET);
	entry_ref home = RefFor(fHome);
	request.AddRef("directory", &home);
	request.AddString("name", "precious");
	MessagePrivate(&request).SetReply(true);
	MessagePrivate(&request).SetDragId(1);
	std::string file = WriteMessage(request);

	struct Case {
		const char* seal;
		const char* answer;
	};
	for (const Case& c : {Case{"none", kRefused}, Case{"fresh", kTaken}}) {
		SCOPED_TRACE(c.seal);
		XdndSourceProcess source;
		EXPECT_EQ(c.answer,
			DropMessage(&source, fHolder, kFirstRowX, kFirstRowY, file, c.seal,
				fHome / "marker"));
		if (std::string(c.seal) == "none") {
			source.WriteLine("quit");
			source.Wait(10000);
			continue;
		}
		DropMarkerAndWaitForItsRow(&source);
		source.WriteLine("quit");
		source.Wait(10000);
	}
	std::ifstream in(precious);
	std::string content((std::istreambuf_iterator<char>(in)),
		std::istreambuf_iterator<char>());
	EXPECT_EQ("PRECIOUS", content);
	EXPECT_TRUE(std::filesystem::exists(fFolder / "a"));
}


// Node monitor reports dropped on the folder view, sealed as our own
// processes would: neither a removal of a real row nor a creation of a row
// for a file that does not exist changes the list.
TEST_F(TrustX11Test, ForgedNodeMonitorReportsChangeNoList)
{
	int right;
	ASSERT_NO_FATAL_FAILURE(OpenHolderWithRows(&right));
	struct stat folder;
	struct stat first;
	ASSERT_EQ(0, stat(fFolder.c_str(), &folder));
	ASSERT_EQ(0, stat((fFolder / "a").c_str(), &first));

	BMessage removal(B_NODE_MONITOR);
	removal.AddInt32("opcode", B_ENTRY_REMOVED);
	removal.AddString("name", "a");
	removal.AddInt32("device", (int32)first.st_dev);
	removal.AddInt64("node", (int64)first.st_ino);
	removal.AddInt64("directory", (int64)folder.st_ino);
	// A long name: a row for it would widen the view.
	BMessage creation(B_NODE_MONITOR);
	creation.AddInt32("opcode", B_ENTRY_CREATED);
	creation.AddString("name", "ghost-of-a-file-that-is-not-there");
	creation.AddInt32("device", (int32)folder.st_dev);
	creation.AddInt64("directory", (int64)folder.st_ino);
	creation.AddInt64("node", -1);

	XdndSourceProcess source;
	std::ofstream(fHome / "marker") << "marker";
	EXPECT_EQ(kTaken,
		DropMessage(&source, fHolder, kFirstRowX, kFirstRowY,
			WriteMessage(removal), "fresh", fHome / "marker"));
	source.WriteLine("quit");
	source.Wait(10000);

	XdndSourceProcess second;
	EXPECT_EQ(kTaken,
		DropMessage(&second, fHolder, kTitleX, kTitleY, WriteMessage(creation),
			"fresh", fHome / "marker"));
	// Four rows once the marker is in: neither three (a removed) nor five.
	DropMarkerAndWaitForItsRow(&second);
	EXPECT_EQ(right, ViewRight());
	second.WriteLine("quit");
	second.Wait(10000);
}
