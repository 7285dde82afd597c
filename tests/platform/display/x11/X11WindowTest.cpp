// The X11 pieces on their own: windows with their hints, presenting pixels,
// and the key map, against an Xvfb of the test's own.

#include "display/x11/X11Connection.h"
#include "display/x11/X11Keymap.h"
#include "display/x11/X11Identity.h"
#include "display/x11/X11Window.h"

#include "X11TestClient.h"
#include "XvfbServer.h"

#include <InterfaceDefs.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

using namespace BPrivate;

namespace {

// Gives each test a server of its own and a second client, fClient, which looks at the windows
// from outside the connection under test: what it reads has been through the server.
class X11WindowTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		std::string error;
		ASSERT_TRUE(fServer.Start(&error)) << error;
		ASSERT_TRUE(fClient.Connect());
	}

	// Kept out of SetUp() so that a test can set environment variables first, as the one for plain
	// images does.
	void OpenConnection()
	{
		ASSERT_EQ(B_OK, X11Connection::Open(NULL, &fConnection));
	}

	// Members go in reverse order, so the connection closes before the client and the server goes
	// last. Keep this order.
	XvfbServer fServer;
	X11TestClient fClient;
	std::unique_ptr<X11Connection> fConnection;
};


// A B_RGB32 buffer: left half red, right half blue, one green pixel at
// (3, 2).
std::vector<uint32>
test_pattern(int32 width, int32 height)
{
	std::vector<uint32> pixels((size_t)width * height);
	for (int32 y = 0; y < height; y++) {
		// At a width of 100, columns 0 to 49 are red and 50 to 99 blue.
		for (int32 x = 0; x < width; x++)
			pixels[y * width + x] = x < width / 2 ? 0xffff0000 : 0xff0000ff;
	}
	// Needs at least 4 columns and 3 rows; from a width of 8 on, the green pixel stands inside the
	// red half.
	pixels[2 * width + 3] = 0xff00ff00;
	return pixels;
}


// Presents a whole buffer, then one rectangle of another, then repaints without a buffer. The
// window must be up already, and be at least 42 x 16 so that the pixels beside the damage are red.
void
present_and_check(X11TestClient& client, X11Window& window, int32 width,
	int32 height)
{
	std::vector<uint32> pixels = test_pattern(width, height);
	// The edges of a BRect are inclusive, hence the - 1.
	BRect all(0, 0, width - 1, height - 1);
	window.Presenter()->Present(pixels.data(), width * 4, width, height, &all,
		1);

	// Nothing orders the requests of two connections, so the first pixel is polled for. The values
	// read back have no alpha: 0xffff0000 arrives as 0xff0000.
	EXPECT_TRUE(client.WaitForPixel(window.ID(), 0, 0, 0xff0000, 5000));
	EXPECT_EQ(0xff0000u,
		client.ReadPixel(window.ID(), width / 2 - 1, height - 1));
	EXPECT_EQ(0x0000ffu, client.ReadPixel(window.ID(), width - 1, 0));
	EXPECT_EQ(0x00ff00u, client.ReadPixel(window.ID(), 3, 2));

	// Only the damaged rectangle changes.
	pixels.assign(pixels.size(), 0xffffffff);
	// Covers columns 10 to 19 and rows 10 to 14. The whole buffer is white by now, so the red at
	// (20, 14) and (10, 15) shows that the copy stopped exactly at the right and bottom edges.
	BRect damaged(10, 10, 19, 14);
	window.Presenter()->Present(pixels.data(), width * 4, width, height,
		&damaged, 1);
	EXPECT_TRUE(client.WaitForPixel(window.ID(), 10, 10, 0xffffff, 5000));
	EXPECT_EQ(0xffffffu, client.ReadPixel(window.ID(), 19, 14));
	EXPECT_EQ(0xff0000u, client.ReadPixel(window.ID(), 20, 14));
	EXPECT_EQ(0xff0000u, client.ReadPixel(window.ID(), 10, 15));

	// Expose comes from the copy: the window's buffer may be gone by then.
	pixels.clear();
	// A width and height of 0 reach to the window's edges, and the 0 for exposures keeps the
	// server from sending an Expose, so nothing but the Repaint() below brings the pixels back.
	xcb_clear_area(client.Connection(), 0, window.ID(), 0, 0, 0, 0);
	client.Sync();
	// The window's background: the green pixel really is gone before the repaint.
	EXPECT_EQ(0xd8d8d8u, client.ReadPixel(window.ID(), 3, 2));
	// (3, 2) lies outside the damaged rectangle, so the green of the first Present() must have
	// outlived the second.
	window.Presenter()->Repaint(0, 0, width, height);
	EXPECT_TRUE(client.WaitForPixel(window.ID(), 3, 2, 0x00ff00, 5000));
}

} // namespace


TEST_F(X11WindowTest, PresentsThroughSharedMemory)
{
	OpenConnection();
	// Without this the test could pass on plain images, which give the same pixels.
	ASSERT_TRUE(fConnection->HasShm());
	X11Window window(*fConnection);
	// 40 to 139 and 30 to 79, both ends included, make the 100 x 50 passed on below.
	ASSERT_EQ(B_OK,
		window.Create(BRect(40, 30, 139, 79), "shm", X11WindowLook()));
	window.Show();
	ASSERT_NE(XCB_WINDOW_NONE, fClient.WaitForWindow("shm", 5000));
	present_and_check(fClient, window, 100, 50);
	EXPECT_TRUE(window.Presenter()->UsesShm());
}


TEST_F(X11WindowTest, PresentsWithPlainImagesWithoutSharedMemory)
{
	// A small request limit, so that rows and columns go in pieces.
	setenv("TUCKBOX_X11_NO_SHM", "1", 1);
	setenv("TUCKBOX_X11_MAX_REQUEST", "2000", 1);
	OpenConnection();
	// The environment belongs to the whole process, so the variables are cleared before a later
	// test can see them. The connection keeps what it read while opening.
	unsetenv("TUCKBOX_X11_NO_SHM");
	unsetenv("TUCKBOX_X11_MAX_REQUEST");
	EXPECT_FALSE(fConnection->HasShm());
	EXPECT_EQ(2000u, fConnection->MaxRequestBytes());
	// A row of 800 pixels takes 3200 bytes, more than one request of 2000 may hold, so even a
	// single row has to be split.
	X11Window window(*fConnection);
	ASSERT_EQ(B_OK,
		window.Create(BRect(0, 0, 799, 599), "plain", X11WindowLook()));
	window.Show();
	ASSERT_NE(XCB_WINDOW_NONE, fClient.WaitForWindow("plain", 5000));
	present_and_check(fClient, window, 800, 600);
	EXPECT_FALSE(window.Presenter()->UsesShm());
}


TEST_F(X11WindowTest, DamageOutsideTheWindowIsClipped)
{
	OpenConnection();
	X11Window window(*fConnection);
	ASSERT_EQ(B_OK,
		window.Create(BRect(0, 0, 19, 19), "clip", X11WindowLook()));
	window.Show();
	ASSERT_NE(XCB_WINDOW_NONE, fClient.WaitForWindow("clip", 5000));
	std::vector<uint32> pixels(20 * 20, 0xff00ff00);
	// Clipped to the 20 x 20 window these leave 0 to 5, 15 to 19 and, as its right edge is left of
	// its left one, nothing. The corners checked below belong to the first two.
	BRect rects[] = {BRect(-50, -50, 5, 5), BRect(15, 15, 400, 400),
		BRect(8, 8, 2, 2)};
	window.Presenter()->Present(pixels.data(), 20 * 4, 20, 20, rects, 3);
	EXPECT_TRUE(fClient.WaitForPixel(window.ID(), 0, 0, 0x00ff00, 5000));
	EXPECT_EQ(0x00ff00u, fClient.ReadPixel(window.ID(), 19, 19));
}


TEST_F(X11WindowTest, TellsTheWindowManagerTitleFrameAndLimits)
{
	OpenConnection();
	X11Window window(*fConnection);
	X11WindowLook look;
	// A fixed size shows up as equal minimum and maximum sizes, and the missing zoom in the Motif
	// functions.
	look.resizable = false;
	look.zoomable = false;
	ASSERT_EQ(B_OK,
		window.Create(BRect(50, 50, 220, 70), "Tuck box \xc3\xa9", look));
	window.Show();
	// The title ends in an e acute as UTF-8, so finding the window by it also covers text beyond
	// ASCII.
	xcb_window_t id = fClient.WaitForWindow("Tuck box \xc3\xa9", 5000);
	ASSERT_EQ(window.ID(), id);

	// 220 - 50 + 1 = 171 wide and 70 - 50 + 1 = 21 high.
	EXPECT_EQ((X11Geometry{50, 50, 171, 21}), fClient.Geometry(id));

	xcb_atom_t type;
	std::vector<uint32_t> hints = fClient.Property32(id, "WM_NORMAL_HINTS");
	ASSERT_GE(hints.size(), 9u);
	const uint32_t kPositionAndSize = 1 | 2; // USPosition, USSize
	// PMinSize and PMaxSize; without these flags a window manager ignores the sizes in words 5 to
	// 8.
	const uint32_t kMinMax = 16 | 32;
	EXPECT_EQ(kPositionAndSize | kMinMax,
		hints[0] & (kPositionAndSize | kMinMax));
	EXPECT_EQ(171u, hints[5]); // min width
	EXPECT_EQ(21u, hints[6]);
	EXPECT_EQ(171u, hints[7]); // max width
	EXPECT_EQ(21u, hints[8]);

	std::vector<uint32_t> protocols = fClient.Property32(id, "WM_PROTOCOLS");
	ASSERT_EQ(1u, protocols.size());
	EXPECT_EQ(fClient.Atom("WM_DELETE_WINDOW"), protocols[0]);

	std::vector<uint32_t> aware = fClient.Property32(id, "XdndAware", &type);
	ASSERT_EQ(1u, aware.size());
	// The property holds the version of the XDND protocol, stored with the type ATOM.
	EXPECT_EQ(5u, aware[0]);
	EXPECT_EQ((xcb_atom_t)XCB_ATOM_ATOM, type);

	// No maximise among the functions a window manager offers.
	std::vector<uint32_t> motif = fClient.Property32(id, "_MOTIF_WM_HINTS");
	ASSERT_EQ(5u, motif.size());
	// Bit 1 of the flags says that the functions in word 1 count.
	EXPECT_EQ(1u, motif[0] & 1);
	// 2 is resize and 16 maximise, both withheld by the look; 32 is close, which stays.
	EXPECT_EQ(0u, motif[1] & (16 | 2));
	EXPECT_NE(0u, motif[1] & 32);

	// Renaming reaches both names.
	window.SetTitle("Replicant holder");
	// Requests may sit in xcb's buffer until a flush, and fClient can see only what has reached
	// the server.
	fConnection->Flush();
	EXPECT_EQ(window.ID(), fClient.WaitForWindow("Replicant holder", 5000));
}


TEST_F(X11WindowTest, ModalWindowIsATransientDialog)
{
	OpenConnection();
	X11Window owner(*fConnection);
	ASSERT_EQ(B_OK,
		owner.Create(BRect(0, 0, 99, 99), "owner", X11WindowLook()));
	X11Window alert(*fConnection);
	X11WindowLook look;
	look.modal = true;
	// The owner has to be created first, as its ID goes into the alert's look.
	look.transientFor = owner.ID();
	ASSERT_EQ(B_OK, alert.Create(BRect(10, 10, 200, 80), "alert", look));
	// Neither window is shown, so the properties must come from Create() alone. The round trip
	// makes sure that the server has them before fClient asks.
	fConnection->Sync();

	std::vector<uint32_t> transient = fClient.Property32(alert.ID(),
		"WM_TRANSIENT_FOR");
	ASSERT_EQ(1u, transient.size());
	EXPECT_EQ(owner.ID(), transient[0]);
	std::vector<uint32_t> type = fClient.Property32(alert.ID(),
		"_NET_WM_WINDOW_TYPE");
	ASSERT_EQ(1u, type.size());
	EXPECT_EQ(fClient.Atom("_NET_WM_WINDOW_TYPE_DIALOG"), type[0]);
	std::vector<uint32_t> state = fClient.Property32(alert.ID(),
		"_NET_WM_STATE");
	ASSERT_EQ(1u, state.size());
	EXPECT_EQ(fClient.Atom("_NET_WM_STATE_MODAL"), state[0]);
	// An ordinary window carries no such property.
	EXPECT_TRUE(fClient.Property32(owner.ID(), "WM_TRANSIENT_FOR").empty());
}


TEST_F(X11WindowTest, KeymapTranslatesTheServersKeys)
{
	OpenConnection();
	X11Keymap keymap;
	ASSERT_EQ(B_OK, keymap.Load(fConnection->Connection()));

	// The keycode of "a" on the server's map.
	const xcb_setup_t* setup = xcb_get_setup(fConnection->Connection());
	// Keycodes of the X protocol start at 8, so 0 can stand for "not found".
	xcb_keycode_t keycodeA = 0;
	// An int, because max_keycode may be 255: an 8-bit counter would wrap to 0 and never end the
	// loop.
	for (int code = setup->min_keycode; code <= setup->max_keycode; code++) {
		if (keymap.Keysym(code, 0) == 'a') {
			keycodeA = code;
			break;
		}
	}
	ASSERT_NE(0, keycodeA);
	EXPECT_EQ((xcb_keysym_t)'A', keymap.Keysym(keycodeA, XCB_MOD_MASK_SHIFT));
	EXPECT_EQ((xcb_keysym_t)'A', keymap.Keysym(keycodeA, XCB_MOD_MASK_LOCK));
	EXPECT_EQ((xcb_keysym_t)0, keymap.Keysym(0, 0));
}


TEST(KeyboardMap, KeysymBytes)
{
	// Latin-1 keysyms equal their code point, so 0xe9 becomes two bytes of UTF-8. Other characters
	// are 0x1000000 plus the code point: 0x10020ac is U+20AC, three bytes.
	struct {
		xcb_keysym_t keysym;
		const char* bytes; // NULL: no bytes
	} const cases[] = {
		{0xff1b, "\x1b"}, // Escape
		{0xff0d, "\n"}, // Return gives B_ENTER
		{0xff8d, "\n"}, // KP_Enter
		{0xff51, "\x1c"}, // Left
		{'a', "a"}, {'Z', "Z"}, {0xe9, "\xc3\xa9"}, // eacute, Latin-1
		{0x10020ac, "\xe2\x82\xac"}, // EuroSign as a Unicode keysym
		{0xffe1, NULL}, // Shift_L
		{0xffe3, NULL}, // Control_L
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.keysym);
		// Room for the longest UTF-8 character, 4 bytes, and its NUL. The filling exposes a
		// missing terminator: "a" would read back as "axxx".
		char bytes[5] = "xxxx";
		bool produced = KeyboardMap::KeysymBytes(test.keysym, bytes);
		if (test.bytes == NULL) {
			EXPECT_FALSE(produced);
		} else {
			EXPECT_TRUE(produced);
			EXPECT_STREQ(test.bytes, bytes);
		}
	}
}


TEST(X11Keymap, ButtonsAndModifiers)
{
	EXPECT_EQ((uint32)B_PRIMARY_MOUSE_BUTTON, X11Keymap::Button(1));
	EXPECT_EQ((uint32)B_TERTIARY_MOUSE_BUTTON, X11Keymap::Button(2));
	EXPECT_EQ((uint32)B_SECONDARY_MOUSE_BUTTON, X11Keymap::Button(3));
	EXPECT_EQ(0u, X11Keymap::Button(4)); // the wheel
	EXPECT_EQ((uint32)(B_PRIMARY_MOUSE_BUTTON | B_SECONDARY_MOUSE_BUTTON),
		X11Keymap::Buttons(XCB_BUTTON_MASK_1 | XCB_BUTTON_MASK_3));
	// Control and Mod1 held together give this pair whichever of them is the command key; the
	// table below tells them apart.
	EXPECT_EQ((uint32)(B_SHIFT_KEY | B_CONTROL_KEY | B_COMMAND_KEY),
		KeyboardMap::Modifiers(
			XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1));
	EXPECT_EQ(0u, KeyboardMap::Modifiers(0));

	// The command key where the setting puts it, the others moving up.
	struct {
		const char* setting;
		uint32 control;
		uint32 alt;
		uint32 super;
	} const cases[] = {
		{NULL, B_COMMAND_KEY, B_CONTROL_KEY, B_OPTION_KEY},
		{"ctrl", B_COMMAND_KEY, B_CONTROL_KEY, B_OPTION_KEY},
		{"bogus", B_COMMAND_KEY, B_CONTROL_KEY, B_OPTION_KEY},
		{"alt", B_CONTROL_KEY, B_COMMAND_KEY, B_OPTION_KEY},
		{"Super", B_CONTROL_KEY, B_OPTION_KEY, B_COMMAND_KEY},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.setting != NULL ? test.setting : "(unset)");
		uint16 command = KeyboardMap::CommandKeyMask(test.setting);
		EXPECT_EQ(test.control,
			KeyboardMap::Modifiers(XCB_MOD_MASK_CONTROL, command));
		EXPECT_EQ(test.alt, KeyboardMap::Modifiers(XCB_MOD_MASK_1, command));
		EXPECT_EQ(test.super, KeyboardMap::Modifiers(XCB_MOD_MASK_4, command));
	}
}


// The class a task bar groups windows by: tuckbox and shelfhost apart.
TEST(X11Identity, ApplicationNameIsTheSignaturesLastWord)
{
	// The last word starts after a dot or a hyphen and gets a capital. Without a signature, or
	// with nothing after the slash, the second argument stands in, capitalised too.
	struct {
		const char* signature;
		const char* expected;
	} const cases[] = {
		{"application/x-vnd.quenby.Tuckbox", "Tuckbox"},
		{"application/x-vnd.tuckbox-shelfhost", "Shelfhost"},
		{NULL, "Probe"},
		{"application/", "Probe"},
	};
	for (const auto& test : cases) {
		EXPECT_EQ(test.expected,
			BPrivate::application_name(test.signature, "probe"))
			<< (test.signature != NULL ? test.signature : "(none)");
	}
}
