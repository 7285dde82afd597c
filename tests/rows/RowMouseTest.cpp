// A row under the mouse on the headless screen: presses handed on by its
// children, click-to-open, the drag out and the drop target's move request.

#include "AppTestSupport.h"
#include "FileView.h"

#include <AppDefs.h>
#include <Message.h>
#include <Messenger.h>
#include <Node.h>
#include <Path.h>
#include <TypeConstants.h>
#include <Window.h>

#include <InterfaceDefs.h>

#include "render/FrameBuffer.h"
#include "testing/Harness.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>

namespace {

using apptest::WindowLock;

const char* kPosition = "_trk/pinfo_le";
const char* kExtendedPosition = "_trk/xtpinfo_le";

// A row that records where its presses arrive.
class ProbeRow : public FileView {
public:
	explicit ProbeRow(const entry_ref& ref) :
		FileView(ref)
	{
	}

	void MouseDown(BPoint where) override
	{
		{
			std::lock_guard<std::mutex> guard(fLock);
			fPresses.push_back(where);
		}
		FileView::MouseDown(where);
	}

	std::vector<BPoint> Presses()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fPresses;
	}

private:
	std::mutex fLock;
	std::vector<BPoint> fPresses;
};

// Stands in for a file manager's folder window: a dropped file drag is
// answered with a move request naming the destination it was set up with,
// and the row's reply is kept.
class DropTarget : public BView {
public:
	DropTarget(BRect frame) :
		BView(frame, "target", B_FOLLOW_ALL, B_WILL_DRAW)
	{
	}

	// What the move request carries; an unset field is left out.
	void Answer(std::optional<std::string> directory,
		std::optional<std::string> name)
	{
		fDirectory = directory;
		fName = name;
	}

	void MessageReceived(BMessage* message) override
	{
		std::lock_guard<std::mutex> guard(fLock);
		if (message->what == B_SIMPLE_DATA && message->WasDropped()) {
			fDrops.push_back(*message);
			if (!fDirectory && !fName && !fAnswerEmpty)
				return;
			BMessage request(B_MOVE_TARGET);
			if (fDirectory) {
				entry_ref directory = apptest::ref_for(*fDirectory);
				request.AddRef("directory", &directory);
			}
			if (fName)
				request.AddString("name", fName->c_str());
			message->SendReply(&request, this);
			return;
		}
		if (message->what == B_MIME_DATA) {
			fReplies.push_back(*message);
			return;
		}
		BView::MessageReceived(message);
	}

	void AnswerEmpty() { fAnswerEmpty = true; }

	// Answers the drag while it only passes over, as no target may.
	void AnswerWhileHovering(const std::string& directory)
	{
		fHoverDirectory = directory;
	}

	void MouseMoved(BPoint where, uint32 transit,
		const BMessage* dragMessage) override
	{
		if (dragMessage == NULL || fHoverDirectory.empty() || fHoverAnswered)
			return;
		fHoverAnswered = true;
		BMessage request(B_MOVE_TARGET);
		entry_ref directory = apptest::ref_for(fHoverDirectory);
		request.AddRef("directory", &directory);
		request.AddString("name", "entry");
		BMessage drag(*dragMessage);
		drag.SendReply(&request, this);
	}

	size_t CountDrops()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fDrops.size();
	}
	std::vector<BMessage> Drops()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fDrops;
	}
	std::vector<BMessage> Replies()
	{
		std::lock_guard<std::mutex> guard(fLock);
		return fReplies;
	}

private:
	std::mutex fLock;
	std::optional<std::string> fDirectory;
	std::optional<std::string> fName;
	bool fAnswerEmpty = false;
	std::string fHoverDirectory;
	bool fHoverAnswered = false;
	std::vector<BMessage> fDrops;
	std::vector<BMessage> fReplies;
};

class RowMouseTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		apptest::use_private_environment(fFolder);
		ASSERT_EQ(BTesting::StartHeadlessScreen(), B_OK);
		std::filesystem::create_directories(fFolder / "source");
		std::filesystem::create_directories(fFolder / "dest");

		fMarker = fFolder / "opened";
		fEntry = fFolder / "source/entry";
		// A real program (scripts are documents): each start adds a line.
		std::filesystem::copy_file(std::string(getenv("TUCKBOX_BIN_DIR"))
				+ "/tuckbox_test_recorder",
			fEntry);
		setenv("TUCKBOX_TEST_MARKER", fMarker.c_str(), 1);

		fSourceWindow = new BWindow(BRect(100, 100, 399, 299), "rows source",
			B_TITLED_WINDOW, 0);
		fRow = new ProbeRow(apptest::ref_for(fEntry));
		fRow->MoveTo(10, 10);
		fSourceWindow->AddChild(fRow);
		fSourceWindow->Show();

		fTargetWindow = new BWindow(BRect(500, 100, 699, 299), "rows target",
			B_TITLED_WINDOW, 0);
		fTarget = new DropTarget(fTargetWindow->Bounds());
		fTargetWindow->AddChild(fTarget);
		fTargetWindow->Show();
		ASSERT_TRUE(BTesting::WaitForIdle());
	}

	void TearDown() override
	{
		for (BWindow* window : {fSourceWindow, fTargetWindow}) {
			if (window != NULL && window->Lock())
				window->Quit();
		}
	}

	BPoint OnScreen(BView* view, BPoint where)
	{
		WindowLock lock(view->Window());
		return view->ConvertToScreen(where);
	}

	size_t TimesOpened()
	{
		return apptest::split_lines(read_file(fMarker)).size();
	}

	// Drags the row by its label into the target window.
	void DragRowOut()
	{
		BPoint from = OnScreen(fRow, BPoint(30, 8));
		BPoint to = OnScreen(fTarget, BPoint(50, 50));
		ASSERT_TRUE(BTesting::Drag(from, to));
		ASSERT_TRUE(
			BTesting::WaitFor([&] { return fTarget->CountDrops() > 0; }));
	}

	std::string ReadAttribute(const std::string& path, const char* name)
	{
		char buffer[2048];
		BNode node(path.c_str());
		ssize_t size = node.ReadAttr(name, B_RAW_TYPE, 0, buffer,
			sizeof(buffer));
		return size < 0 ? std::string("<none>") : std::string(buffer, size);
	}

	void WriteAttribute(const std::string& path, const char* name,
		const std::string& value)
	{
		BNode node(path.c_str());
		ASSERT_EQ(node.WriteAttr(name, B_RAW_TYPE, 0, value.data(),
					  value.size()),
			(ssize_t)value.size());
	}

	TempFolder fFolder;
	std::string fMarker;
	std::string fEntry;
	BWindow* fSourceWindow = NULL;
	BWindow* fTargetWindow = NULL;
	ProbeRow* fRow = NULL;
	DropTarget* fTarget = NULL;
};

TEST_F(RowMouseTest, ChildrenHandTheirPressesToTheRow)
{
	BView* label;
	BView* icon;
	{
		WindowLock lock(fSourceWindow);
		label = fRow->ChildAt(0);
		icon = fRow->ChildAt(1);
	}
	struct {
		BView* child;
		BPoint expected;
	} cases[] = {{label, BPoint(17, 1)}, {icon, BPoint(1, 1)}};

	for (const auto& c : cases) {
		size_t before = fRow->Presses().size();
		ASSERT_TRUE(BTesting::MovePointer(OnScreen(c.child, BPoint(0, 0))));
		ASSERT_TRUE(BTesting::PressButton());
		ASSERT_TRUE(BTesting::ReleaseButton());
		std::vector<BPoint> presses = fRow->Presses();
		ASSERT_EQ(presses.size(), before + 1);
		EXPECT_EQ(presses.back(), c.expected);
	}
}

TEST_F(RowMouseTest, ClickWithinTheThresholdOpensOnce)
{
	BPoint press = OnScreen(fRow, BPoint(30, 8));
	ASSERT_TRUE(BTesting::MovePointer(press));
	ASSERT_TRUE(BTesting::PressButton());
	// Three pixels away in x and in y is still inside the threshold.
	ASSERT_TRUE(BTesting::MovePointer(press + BPoint(3, 3)));
	ASSERT_TRUE(BTesting::MovePointer(press + BPoint(-3, -3)));
	ASSERT_TRUE(BTesting::ReleaseButton());

	ASSERT_TRUE(BTesting::WaitFor([&] { return TimesOpened() >= 1; }));
	// Moving over the row with no button held starts nothing either.
	ASSERT_TRUE(BTesting::MovePointer(press + BPoint(20, 0)));
	ASSERT_TRUE(BTesting::MovePointer(OnScreen(fTarget, BPoint(20, 20))));
	EXPECT_EQ(fTarget->CountDrops(), 0u);
	EXPECT_EQ(TimesOpened(), 1u);
}

TEST_F(RowMouseTest, DragOutStartsOneDragAndOpensNothing)
{
	DragRowOut();
	ASSERT_TRUE(BTesting::WaitForIdle());

	std::vector<BMessage> drops = fTarget->Drops();
	ASSERT_EQ(drops.size(), 1u);
	const BMessage& drag = drops[0];
	EXPECT_EQ(drag.what, (uint32)B_SIMPLE_DATA);
	EXPECT_STREQ(drag.GetString("be:types", ""), "application/octet-stream");
	EXPECT_STREQ(drag.GetString("be:filetypes", ""),
		"application/octet-stream");
	EXPECT_STREQ(drag.GetString("be:type_descriptions", ""), "A file");
	EXPECT_EQ(drag.GetInt32("be:actions", 0), (int32)B_MOVE_TARGET);
	EXPECT_STREQ(drag.GetString("be:clip_name", ""), "entry");
	EXPECT_FALSE(drag.HasRef("refs"));
	// The target did not answer: nothing moved, and no launch happened.
	EXPECT_TRUE(std::filesystem::exists(fEntry));
	EXPECT_FALSE(std::filesystem::exists(fMarker));
}

TEST_F(RowMouseTest, IconViewDrawsTheIconOverWhite)
{
	// A 32 x 32 own icon: its top left quarter in colour 5 but for a
	// transparent first pixel, the rest in colour 9. The icon view shows
	// only the top left 16 x 16.
	std::string path = fFolder / "source/iconic";
	write_file(path, "x");
	std::vector<uint8> icon(1024, 9);
	for (int y = 0; y < 16; y++) {
		for (int x = 0; x < 16; x++)
			icon[y * 32 + x] = 5;
	}
	icon[0] = B_TRANSPARENT_MAGIC_CMAP8;
	BNode node(path.c_str());
	ASSERT_EQ(node.WriteAttr("BEOS:M:STD_ICON", 'BBMP', 0, icon.data(),
				  icon.size()),
		1024);

	{
		apptest::WindowLock lock(fSourceWindow);
		FileView* row = new FileView(apptest::ref_for(path));
		row->MoveTo(10, 40);
		fSourceWindow->AddChild(row);
	}
	ASSERT_TRUE(BTesting::WaitForIdle());
	FrameBuffer pixels;
	ASSERT_EQ(BTesting::ReadPixels(fSourceWindow, &pixels), B_OK);

	rgb_color five = system_colors()->color_list[5];
	five.alpha = 255;
	// The icon view stands at (1, 1) in the row.
	EXPECT_EQ(pixels.ColorAt(11, 41), make_color(255, 255, 255));
	EXPECT_EQ(pixels.ColorAt(12, 41), five);
	EXPECT_EQ(pixels.ColorAt(19, 49), five);
	EXPECT_EQ(pixels.ColorAt(26, 56), five);
	// Column 17 of the row is the label's, not the icon's.
	rgb_color nine = system_colors()->color_list[9];
	nine.alpha = 255;
	ASSERT_NE(nine, five);
	EXPECT_NE(pixels.ColorAt(27, 49), nine);
	EXPECT_NE(pixels.ColorAt(27, 49), five);
}

// A move request that is no reply of the drop target to the row's drag,
// sent before any drag or right after one, is answered and moves nothing.
TEST_F(RowMouseTest, MoveRequestThatAnswersNoDragMovesNothing)
{
	for (bool afterDrag : {false, true}) {
		SCOPED_TRACE(afterDrag ? "after its drag" : "before any drag");
		if (afterDrag)
			DragRowOut();
		BMessage request(B_MOVE_TARGET);
		entry_ref directory = apptest::ref_for(fFolder / "dest");
		request.AddRef("directory", &directory);
		request.AddString("name", "entry");
		BMessage reply;
		ASSERT_EQ(BMessenger(fRow).SendMessage(&request, &reply), B_OK);
		EXPECT_EQ(reply.what, (uint32)B_MIME_DATA);
		EXPECT_TRUE(std::filesystem::exists(fEntry));
		EXPECT_FALSE(std::filesystem::exists(fFolder / "dest/entry"));
	}
}

// Only the target of the drop may answer the drag: a view it merely passed
// over gets no answer of its own through.
TEST_F(RowMouseTest, AnswerOfAViewTheDragPassedOverMovesNothing)
{
	fTarget->AnswerWhileHovering(fFolder / "dest");
	DragRowOut();
	ASSERT_TRUE(BTesting::WaitFor([&] { return !fTarget->Replies().empty(); }));
	EXPECT_EQ(fTarget->Replies()[0].what, (uint32)B_MIME_DATA);
	EXPECT_TRUE(std::filesystem::exists(fEntry));
	EXPECT_FALSE(std::filesystem::exists(fFolder / "dest/entry"));
}

// Each move request the target may send, and what must be on disk after it.
struct MoveCase {
	const char* label;
	bool placeholder; // dest/entry exists with position attributes
	bool entryGone; // the entry is deleted before the drag
	bool withDirectory;
	const char* name; // NULL: no "name"
	bool moves;
};

class MoveRequestTest : public RowMouseTest,
						public testing::WithParamInterface<MoveCase> {};

TEST_P(MoveRequestTest, MovesOnlyWhereItShouldAndAlwaysReplies)
{
	const MoveCase& c = GetParam();
	std::string destination = fFolder / "dest/entry";
	WriteAttribute(fEntry, kPosition, "own position");
	if (c.placeholder) {
		write_file(destination, "placeholder");
		WriteAttribute(destination, kPosition, std::string(1100, 'p'));
		WriteAttribute(destination, kExtendedPosition, "extended");
	}
	std::filesystem::create_directories(fFolder / "dest/a");
	if (c.entryGone)
		std::filesystem::remove(fEntry);
	std::optional<std::string> directory;
	if (c.withDirectory)
		directory = fFolder / "dest";
	std::optional<std::string> name;
	if (c.name != NULL)
		name = c.name;
	fTarget->Answer(directory, name);
	if (!c.withDirectory && c.name == NULL)
		fTarget->AnswerEmpty();

	apptest::StdoutCapture capture(fFolder / "stdout");
	DragRowOut();
	ASSERT_TRUE(BTesting::WaitFor([&] { return !fTarget->Replies().empty(); }));
	ASSERT_TRUE(BTesting::WaitForIdle());
	std::string printed = capture.Stop();

	std::vector<BMessage> replies = fTarget->Replies();
	ASSERT_EQ(replies.size(), 1u);
	EXPECT_EQ(replies[0].what, (uint32)B_MIME_DATA);
	EXPECT_EQ(replies[0].CountNames(B_ANY_TYPE), 0);
	// The request is dumped before it is handled.
	EXPECT_NE(printed.find("DDMV"), std::string::npos) << printed;

	if (c.moves) {
		EXPECT_FALSE(std::filesystem::exists(fEntry));
		ASSERT_TRUE(std::filesystem::exists(destination));
		EXPECT_NE(read_file(destination), "placeholder");
		if (c.placeholder) {
			// The placeholder's position, cut to 1024 bytes.
			EXPECT_EQ(ReadAttribute(destination, kPosition),
				std::string(1024, 'p'));
			EXPECT_EQ(ReadAttribute(destination, kExtendedPosition),
				"extended");
		} else {
			EXPECT_EQ(ReadAttribute(destination, kPosition), "own position");
			EXPECT_EQ(ReadAttribute(destination, kExtendedPosition), "<none>");
		}
		return;
	}
	EXPECT_EQ(std::filesystem::exists(fEntry), !c.entryGone);
	EXPECT_FALSE(std::filesystem::exists(fFolder / "dest/a/b"));
	EXPECT_FALSE(std::filesystem::exists(fFolder / "entry"));
	if (c.placeholder)
		EXPECT_EQ(read_file(destination), "placeholder");
	else
		EXPECT_FALSE(std::filesystem::exists(destination));
}

INSTANTIATE_TEST_SUITE_P(Requests, MoveRequestTest,
	testing::Values(MoveCase{"OntoPlaceholder", true, false, true, "entry",
						true},
		MoveCase{"OntoEmptyDestination", false, false, true, "entry", true},
		MoveCase{"AfterTheEntryIsGone", false, true, true, "entry", false},
		MoveCase{"WithoutDirectory", false, false, false, "entry", false},
		MoveCase{"WithoutName", false, false, true, NULL, false},
		MoveCase{"NeitherField", false, false, false, NULL, false},
		MoveCase{"ParentName", false, false, true, "..", false},
		MoveCase{"NameWithSlash", false, false, true, "a/b", false},
		MoveCase{"EmptyName", false, false, true, "", false}),
	[](const testing::TestParamInfo<MoveCase>& info) {
		return std::string(info.param.label);
	});

} // namespace
