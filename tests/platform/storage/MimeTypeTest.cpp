/*
 * Checks how BMimeType judges, compares and splits type strings, and how it keeps icons and
 * preferred applications in a store on disk. Tests on MimeStoreFixture get a temporary folder and
 * an environment that points the store there, with no theme to answer in its place. They write
 * records through BMimeType or plant files directly in the store, then read back through
 * BMimeType. Changes also come from forked processes and from a thread racing several readers, so
 * both the freshness and the wholeness of cached icons are covered.
 */
#include <Bitmap.h>
#include <MimeType.h>

#include "MimeTestSupport.h"
#include "NamedPipe.h"
#include "storage/MimeStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <thread>
#include <sys/wait.h>
#include "CaseName.h"

namespace {


struct ValidityCase {
	const char* type;
	bool valid;
	// Compared only when valid is true, since the test returns before this check for a refused
	// string.
	bool supertypeOnly;
};

class MimeTypeValidityTest : public testing::TestWithParam<ValidityCase> {};

TEST_P(MimeTypeValidityTest, AcceptsOnlyTypeStrings)
{
	const ValidityCase& c = GetParam();
	EXPECT_EQ(BMimeType::IsValid(c.type), c.valid);
	BMimeType type(c.type);
	EXPECT_EQ(type.InitCheck() == B_OK, c.valid);
	// A refused string leaves the object without a type, so Type() is NULL and the string
	// comparisons below do not apply.
	if (!c.valid) {
		EXPECT_EQ(type.Type(), nullptr);
		return;
	}
	EXPECT_STREQ(type.Type(), c.type);
	EXPECT_EQ(type.IsSupertypeOnly(), c.supertypeOnly);
}

INSTANTIATE_TEST_SUITE_P(Strings, MimeTypeValidityTest,
	testing::Values(ValidityCase{"text/plain", true, false},
		ValidityCase{"application/x-vnd.Be-directory", true, false},
		ValidityCase{"text", true, true},
		ValidityCase{"image/svg+xml", true, false},
		ValidityCase{"", false, false}, ValidityCase{"/plain", false, false},
		ValidityCase{"text/", false, false},
		ValidityCase{"text/plain/more", false, false},
		ValidityCase{"text/pl ain", false, false},
		ValidityCase{"text/pl\"ain", false, false},
		ValidityCase{"text/a;b", false, false},
		ValidityCase{"text/\x01", false, false}),
	[](const testing::TestParamInfo<ValidityCase>& info) {
		// gtest wants unique names without slashes or spaces, so the index goes in along with the
		// type.
		return case_name(info.index, info.param.type);
	});

TEST(MimeTypeTest, NullAndOverlongTypesAreInvalid)
{
	EXPECT_FALSE(BMimeType::IsValid(nullptr));
	// The five characters of "text/" come on top of B_MIME_TYPE_LENGTH letters, so the string is
	// too long however the terminator is counted.
	std::string longType = "text/" + std::string(B_MIME_TYPE_LENGTH, 'a');
	EXPECT_FALSE(BMimeType::IsValid(longType.c_str()));
	EXPECT_EQ(BMimeType().InitCheck(), B_NO_INIT);
}

// A type string taken from the object itself is copied before the old goes.
TEST(MimeTypeTest, SetToItsOwnTypeKeepsIt)
{
	BMimeType type("text/x-a-type-long-enough-to-span-words");
	EXPECT_EQ(B_OK, type.SetTo(type.Type()));
	EXPECT_STREQ("text/x-a-type-long-enough-to-span-words", type.Type());
}

TEST(MimeTypeTest, SupertypeAndComparison)
{
	BMimeType type("Text/Plain");
	BMimeType super;
	ASSERT_EQ(type.GetSupertype(&super), B_OK);
	// The supertype keeps the spelling it was given, "Text", while the comparisons below ignore
	// case.
	EXPECT_STREQ(super.Type(), "Text");
	EXPECT_TRUE(super == "text");
	EXPECT_TRUE(type == "text/plain");
	EXPECT_TRUE(super.Contains(&type));
	EXPECT_FALSE(type.Contains(&super));

	// A supertype has none of its own: the result is left uninitialised.
	BMimeType none("text");
	// The object starts out as a valid "text", so B_NO_INIT afterwards shows that the failed call
	// cleared it.
	EXPECT_EQ(super.GetSupertype(&none), B_BAD_VALUE);
	EXPECT_EQ(none.InitCheck(), B_NO_INIT);
	EXPECT_EQ(BMimeType().GetSupertype(&none), B_NO_INIT);
}

// Type strings become folder names: none may lead out of its own folder.
TEST(MimeStoreTest, TypeNamesStayInsideTheStore)
{
	using BPrivate::MimeStore::EscapeType;
	EXPECT_EQ(EscapeType("text/plain"), "text%2fplain");
	// Names are lower-cased, so all spellings of a type share one folder.
	EXPECT_EQ(EscapeType("Text/HTML"), "text%2fhtml");
	// Escaping the leading dot is enough to stop the name from being the parent folder. In the
	// next case the dots stay, because the escaped slash already makes "a%2f.." an ordinary name.
	EXPECT_EQ(EscapeType(".."), "%2e.");
	EXPECT_EQ(EscapeType("a/.."), "a%2f..");
	// The percent sign is escaped too; otherwise "a%2fb" and "a/b" would end up in the same
	// folder.
	EXPECT_EQ(EscapeType("a%2fb"), "a%252fb");

	TempFolder folder;
	mimetest::use_test_environment(folder, NULL);
	BMimeType dots("..");
	ASSERT_EQ(dots.InitCheck(), B_OK);
	ASSERT_EQ(dots.SetPreferredApp("application/x-vnd.test-dots"), B_OK);
	std::string types = folder / "home/tuckbox/mime/types";
	for (const auto& entry : std::filesystem::directory_iterator(types))
		EXPECT_EQ(entry.path().parent_path().string(), types);
	EXPECT_TRUE(std::filesystem::exists(types + "/%2e./preferred_app"));
	EXPECT_FALSE(
		std::filesystem::exists(folder / "home/tuckbox/preferred_app"));
}

class MimeStoreFixture : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		// This call puts /usr/share into XDG_DATA_DIRS, so the setenv below has to come after it.
		mimetest::use_test_environment(fFolder, "TuckNone");
		// No installed theme either: only the store can give an icon.
		setenv("XDG_DATA_DIRS", (fFolder / "share").c_str(), 1);
	}

	TempFolder fFolder;
};

// A solid B_CMAP8 square in which every pixel is index. The caller owns the bitmap. BRect includes
// its right and bottom edges, so size 16 gives the rectangle 0 to 15.
BBitmap*
make_icon(int32 size, uint8 index)
{
	BBitmap* icon = new BBitmap(BRect(0, 0, size - 1, size - 1), B_CMAP8);
	std::vector<uint8> pixels((size_t)size * size, index);
	icon->SetBits(pixels.data(), pixels.size(), 0, B_CMAP8);
	return icon;
}

// Steps by BytesPerRow, as rows may be padded, and takes one byte per pixel, so it suits B_CMAP8
// bitmaps only.
uint8
pixel_at(const BBitmap& icon, int x, int y)
{
	return ((const uint8*)icon.Bits())[y * icon.BytesPerRow() + x];
}

// Sets type's mini icon (make_icon of index) in a process of its own, as
// another program would; whether that process succeeded.
bool
set_icon_elsewhere(const char* type, uint8 index)
{
	// The child inherits the environment, so it writes to the same store as the test.
	pid_t child = fork();
	if (child < 0)
		return false;
	if (child == 0) {
		std::unique_ptr<BBitmap> icon(make_icon(16, index));
		// _exit ends the child here: it must not return into the test body or run exit handlers
		// copied from the parent. The exit code carries the result back.
		_exit(BMimeType(type).SetIcon(icon.get(), B_MINI_ICON) == B_OK ? 0 : 1);
	}
	int status = 0;
	// A child killed by a signal fails WIFEXITED and counts as a failure.
	return waitpid(child, &status, 0) == child && WIFEXITED(status)
		&& WEXITSTATUS(status) == 0;
}

TEST_F(MimeStoreFixture, IconRoundTripAndRemoval)
{
	BMimeType type("application/x-tuckbox-roundtrip");
	std::unique_ptr<BBitmap> mini(make_icon(16, 37));
	std::unique_ptr<BBitmap> large(make_icon(32, 99));
	ASSERT_EQ(type.SetIcon(mini.get(), B_MINI_ICON), B_OK);
	ASSERT_EQ(type.SetIcon(large.get(), B_LARGE_ICON), B_OK);

	BBitmap readMini(BRect(0, 0, 15, 15), B_CMAP8);
	// Another object with another spelling must find the same record.
	ASSERT_EQ(BMimeType("Application/X-Tuckbox-Roundtrip")
				  .GetIcon(&readMini, B_MINI_ICON),
		B_OK);
	// 16 x 16 pixels of one byte each are 256 bytes.
	EXPECT_EQ(memcmp(readMini.Bits(), mini->Bits(), 256), 0);
	BBitmap readLarge(BRect(0, 0, 31, 31), B_CMAP8);
	ASSERT_EQ(type.GetIcon(&readLarge, B_LARGE_ICON), B_OK);
	// The last pixel exists only in the 32 x 32 icon, and 99 differs from the mini icon's 37, so
	// the two sizes cannot have been mixed up.
	EXPECT_EQ(pixel_at(readLarge, 31, 31), 99);

	// A bitmap of the wrong size is refused and left alone.
	BBitmap wrong(BRect(0, 0, 15, 15), B_CMAP8);
	EXPECT_EQ(type.GetIcon(&wrong, B_LARGE_ICON), B_BAD_VALUE);
	EXPECT_EQ(pixel_at(wrong, 0, 0), 0);
	EXPECT_EQ(type.SetIcon(&wrong, B_LARGE_ICON), B_BAD_VALUE);

	// NULL removes the record. The 0x42 fill below then shows that a failed lookup writes nothing
	// into the bitmap.
	ASSERT_EQ(type.SetIcon(NULL, B_MINI_ICON), B_OK);
	BBitmap untouched(BRect(0, 0, 15, 15), B_CMAP8);
	memset(untouched.Bits(), 0x42, untouched.BitsLength());
	EXPECT_EQ(type.GetIcon(&untouched, B_MINI_ICON), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(pixel_at(untouched, 5, 5), 0x42);
}

TEST_F(MimeStoreFixture, IconIntoRgbaBitmapIsConverted)
{
	BMimeType type("image/x-tuckbox-rgba");
	std::unique_ptr<BBitmap> mini(make_icon(16, B_TRANSPARENT_MAGIC_CMAP8));
	ASSERT_EQ(type.SetIcon(mini.get(), B_MINI_ICON), B_OK);
	BBitmap rgba(BRect(0, 0, 15, 15), B_RGBA32);
	// Starting from fully opaque pixels, an alpha of 0 can come only from the conversion.
	memset(rgba.Bits(), 0xff, rgba.BitsLength());
	ASSERT_EQ(type.GetIcon(&rgba, B_MINI_ICON), B_OK);
	// In B_RGBA32 the fourth byte of a pixel is its alpha.
	EXPECT_EQ(((const uint8*)rgba.Bits())[3], 0);
}

// Another process changes the store; the cached icon of this process must
// not hide the change.
TEST_F(MimeStoreFixture, CacheNoticesChangesFromOtherProcesses)
{
	BMimeType type("text/x-tuckbox-changing");
	std::unique_ptr<BBitmap> first(make_icon(16, 10));
	ASSERT_EQ(type.SetIcon(first.get(), B_MINI_ICON), B_OK);
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	// This lookup gives the process a chance to cache index 10; without it there would be nothing
	// stale to catch.
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	ASSERT_EQ(pixel_at(icon, 0, 0), 10);

	// Two rounds, because the lookup after the first change may cache 20, and that must give way
	// to 30 as well.
	for (uint8 index : {20, 30}) {
		ASSERT_TRUE(set_icon_elsewhere("text/x-tuckbox-changing", index));
		ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
		EXPECT_EQ(pixel_at(icon, 0, 0), index);
	}
}

// Lookups before there is any store must not keep it from being seen once
// another process makes it.
TEST_F(MimeStoreFixture, StoreMadeByAnotherProcessIsSeenAtTheNextLookup)
{
	BMimeType type("text/x-tuckbox-late");
	BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
	// The miss is part of the setup: it must not be remembered as the answer for later lookups.
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_ENTRY_NOT_FOUND);

	ASSERT_TRUE(set_icon_elsewhere("text/x-tuckbox-late", 44));
	ASSERT_EQ(type.GetIcon(&icon, B_MINI_ICON), B_OK);
	EXPECT_EQ(pixel_at(icon, 0, 0), 44);
}

TEST_F(MimeStoreFixture, PreferredAppRoundTrip)
{
	BMimeType type("text/x-tuckbox-preferred");
	char signature[B_MIME_TYPE_LENGTH];
	EXPECT_EQ(type.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);

	ASSERT_EQ(type.SetPreferredApp("application/x-vnd.test-editor"), B_OK);
	// The verb is passed here and left to its default elsewhere; both read the same record.
	ASSERT_EQ(type.GetPreferredApp(signature, B_OPEN), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-editor");

	// A refused signature must leave the stored one in place.
	EXPECT_EQ(type.SetPreferredApp("not a signature"), B_BAD_VALUE);
	ASSERT_EQ(type.GetPreferredApp(signature), B_OK);
	EXPECT_STREQ(signature, "application/x-vnd.test-editor");

	ASSERT_EQ(type.SetPreferredApp(NULL), B_OK);
	EXPECT_EQ(type.GetPreferredApp(signature), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(BMimeType().GetPreferredApp(signature), B_NO_INIT);
}

} // namespace

namespace {

// Window threads ask for icons at once while another thread changes them:
// every answer is one whole icon, the old or the new, never a mix.
TEST_F(MimeStoreFixture, LookupsFromManyThreadsSeeWholeIcons)
{
	const char* types[] = {"text/x-tuckbox-a", "text/x-tuckbox-b",
		"image/x-tuckbox-c", "text"};
	// Each type gets an icon before the readers start, so a failed lookup cannot be blamed on a
	// missing record.
	for (const char* name : types) {
		std::unique_ptr<BBitmap> icon(make_icon(16, 1));
		ASSERT_EQ(BMimeType(name).SetIcon(icon.get(), B_MINI_ICON), B_OK);
	}

	std::atomic<bool> mixed(false);
	std::atomic<bool> failed(false);
	std::vector<std::thread> readers;
	for (int t = 0; t < 6; t++) {
		// t is captured by value because the loop changes it while the threads run.
		readers.emplace_back([&, t]() {
			BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
			for (int i = 0; i < 300; i++) {
				// Readers start at different types: thread 0 begins with types[0], thread 1 with
				// types[1], and each moves on by one every round.
				BMimeType type(types[(t + i) % 4]);
				if (type.GetIcon(&icon, B_MINI_ICON) != B_OK) {
					failed = true;
					continue;
				}
				const uint8* bits = (const uint8*)icon.Bits();
				// Each icon written is one solid index, so a pixel that differs from the first
				// means two icons were mixed.
				for (int p = 1; p < 256; p++) {
					if (bits[p] != bits[0])
						mixed = true;
				}
			}
		});
	}
	// The writes rotate through the types: index 2 goes to types[2], 3 to types[3], 4 to types[0].
	for (uint8 index = 2; index < 40; index++) {
		std::unique_ptr<BBitmap> icon(make_icon(16, index));
		ASSERT_EQ(BMimeType(types[index % 4]).SetIcon(icon.get(), B_MINI_ICON),
			B_OK);
	}
	// The readers use the flags and types by reference, so they must end before the results are
	// read and the locals go away.
	for (std::thread& reader : readers)
		reader.join();
	EXPECT_FALSE(mixed);
	EXPECT_FALSE(failed);
}

} // namespace

namespace {

// Records of the wrong size, or links planted in the store, are no icon.
TEST_F(MimeStoreFixture, DamagedRecordsCountAsAbsent)
{
	std::string types = fFolder / "home/tuckbox/mime/types";
	// 100 bytes where a mini icon takes 256.
	write_file(types + "/text%2fx-tuckbox-short/mini_icon",
		std::string(100, '\x07'));
	// The link's target has the right size, so only its being a link can make the record refused.
	write_file(fFolder / "elsewhere", std::string(256, '\x07'));
	std::filesystem::create_directories(types + "/text%2fx-tuckbox-linked");
	std::filesystem::create_symlink(fFolder / "elsewhere",
		types + "/text%2fx-tuckbox-linked/mini_icon");

	for (const char* name : {"text/x-tuckbox-short", "text/x-tuckbox-linked"}) {
		BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
		memset(icon.Bits(), 0x42, icon.BitsLength());
		EXPECT_EQ(BMimeType(name).GetIcon(&icon, B_MINI_ICON),
			B_ENTRY_NOT_FOUND)
			<< name;
		EXPECT_EQ(pixel_at(icon, 0, 0), 0x42) << name;
	}
}

// A named pipe planted as a record is no icon either, and is not waited on.
TEST_F(MimeStoreFixture, PipeRecordIsNotWaitedOn)
{
	std::string folder = fFolder
		/ "home/tuckbox/mime/types/text%2fx-tuckbox-pipe";
	std::filesystem::create_directories(folder);
	std::string pipe = folder + "/mini_icon";
	ASSERT_EQ(0, mkfifo(pipe.c_str(), 0600));

	// Starts as B_OK, so the final check passes only if the lookup's own status arrives.
	status_t status = B_OK;
	// Opening a pipe for reading normally blocks until some process opens it for writing, which
	// would hang any program that asks for this icon.
	ASSERT_TRUE(ends_without_a_writer(
		pipe,
		[] {
			BBitmap icon(BRect(0, 0, 15, 15), B_CMAP8);
			return BMimeType("text/x-tuckbox-pipe").GetIcon(&icon, B_MINI_ICON);
		},
		&status))
		<< "reading the record waited for a writer";
	EXPECT_EQ(B_ENTRY_NOT_FOUND, status);
}

} // namespace
