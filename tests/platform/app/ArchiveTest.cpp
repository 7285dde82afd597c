#include <Archivable.h>
#include <Message.h>

#include "app/AddOnRegistry.h"
#include "app/RunPath.h"

#include "ChildProcess.h"
#include "Files.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class LocalThing : public BArchivable {};

namespace inner {
class Thing : public BArchivable {};
}

// Each test gets its own data folder, so that records never meet.
class ArchiveTest : public testing::Test {
protected:
	void SetUp() override
	{
		// When an assertion fails in SetUp, googletest skips the test body, so no record is
		// written to the user's real data folder.
		ASSERT_TRUE(fFolder.IsValid());
		setenv("XDG_DATA_HOME", fFolder.Path().c_str(), 1);
	}

	// Runs the recorder; its exit status, or -1 when it did not end in time.
	int Record(const char* signature, const std::string& archiveFile)
	{
		// The recorder wants exactly signature, output path and text, in this order. Its status
		// names the stage that failed: 3 registering, 4 archiving, 5 flattening, 6 writing.
		return run_program({helper_path("archive_recorder"), signature,
			archiveFile, "payload"});
	}

	// A record of another platform library is refused; only while the
	// add-on is not loaded yet does that show.
	void ExpectRecordOfAnotherPlatformLibraryRefused()
	{
		const char* signature = "application/x-vnd.test-other-platform";
		std::string archiveFile = fFolder / "other-archive";
		ASSERT_EQ(0, Record(signature, archiveFile));
		std::string recordPath;
		ASSERT_EQ(B_OK,
			BPrivate::app_images_record_path(signature, &recordPath));

		// The recorder ran on this process's platform library and says so.
		std::string record = read_file(recordPath);
		std::string first = record.substr(0, record.find('\n'));
		ASSERT_EQ(0u, first.find("platform=/"));
		char* ours = realpath(first.substr(9).c_str(), NULL);
		ASSERT_NE(nullptr, ours);
		EXPECT_NE(nullptr, strstr(ours, "libplatform"));
		free(ours);

		// Written by an install on another one: the images are not loaded,
		// once the user is told why.
		std::ofstream(recordPath) << "platform=/opt/elsewhere/libplatform.so\n"
								  << record.substr(record.find('\n') + 1);
		std::string flat = read_file(archiveFile);
		BMessage archive;
		ASSERT_EQ(B_OK, archive.Unflatten(flat.data(), flat.size()));
		testing::internal::CaptureStderr();
		std::vector<std::string> images;
		EXPECT_EQ(B_MISMATCHED_VALUES,
			BPrivate::get_app_images(signature, &images));
		EXPECT_TRUE(images.empty());
		EXPECT_EQ(nullptr, instantiate_object(&archive));
		std::string said = testing::internal::GetCapturedStderr();
		EXPECT_NE(std::string::npos, said.find(signature)) << said;
		EXPECT_NE(std::string::npos, said.find("/opt/elsewhere/libplatform.so"))
			<< said;
		EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
		EXPECT_EQ(nullptr, find_instantiation_func("TestArchivable"));
	}

	TempFolder fFolder{"/tmp"};
};

} // namespace

TEST_F(ArchiveTest, ArchiveRecordsTheDynamicClassName)
{
	LocalThing local;
	inner::Thing qualified;
	// Archive is called through the base pointer, so the expected names can only come from the
	// dynamic type.
	const BArchivable* objects[] = {&local, &qualified};
	const char* names[] = {"(anonymous namespace)::LocalThing",
		"(anonymous namespace)::inner::Thing"};
	for (int i = 0; i < 2; i++) {
		BMessage archive;
		ASSERT_EQ(B_OK, objects[i]->Archive(&archive));
		EXPECT_STREQ(names[i], archive.FindString("class"));
		// The base class stores one name only; it must not add its own beside the derived one.
		int32 count = 0;
		archive.GetInfo("class", NULL, &count);
		EXPECT_EQ(1, count);
	}
	EXPECT_EQ(B_BAD_VALUE, local.Archive(NULL));
}

TEST_F(ArchiveTest, ValidateInstantiationLooksAtEveryClassName)
{
	BMessage archive;
	archive.AddString("class", "Derived");
	archive.AddString("class", "Base");
	// A "class" field of another type never matches, not even when its number reads like the name
	// asked for.
	BMessage wrongType;
	wrongType.AddInt32("class", 1);
	struct {
		BMessage* archive;
		const char* name;
		bool valid;
	} cases[] = {
		{&archive, "Derived", true},
		{&archive, "Base", true},
		{&archive, "Other", false},
		{&archive, "derived", false},
		{&archive, NULL, false},
		{&wrongType, "1", false},
		{NULL, "Derived", false},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.name != NULL ? test.name : "(null)");
		EXPECT_EQ(test.valid, validate_instantiation(test.archive, test.name));
	}
}

// Images stay loaded for the process's life: the one case that loads the
// add-on first shows what a record that may not be used leads to.
TEST_F(ArchiveTest, InstantiatesFromTheAddOnRecordedForTheSignature)
{
	ExpectRecordOfAnotherPlatformLibraryRefused();
	if (HasFatalFailure())
		return;

	const char* signature = "application/x-vnd.test-archive";
	std::string archiveFile = fFolder / "archive";
	ASSERT_EQ(0, Record(signature, archiveFile));

	// The record names the add-on image and not the platform library.
	std::vector<std::string> images;
	ASSERT_EQ(B_OK, BPrivate::get_app_images(signature, &images));
	bool addOnFound = false;
	for (const std::string& image : images) {
		EXPECT_EQ(std::string::npos, image.find("libplatform"));
		if (image.find("libarchive_test_addon.so") != std::string::npos)
			addOnFound = true;
	}
	EXPECT_TRUE(addOnFound);

	std::string flat = read_file(archiveFile);
	BMessage archive;
	ASSERT_EQ(B_OK, archive.Unflatten(flat.data(), flat.size()));
	EXPECT_STREQ("TestArchivable", archive.FindString("class"));

	// Not loaded here, so only the signature can lead to it.
	EXPECT_EQ(nullptr, find_instantiation_func("TestArchivable"));
	image_id id = -1;
	BArchivable* object = instantiate_object(&archive, &id);
	ASSERT_NE(nullptr, object);
	EXPECT_GT(id, 0);

	BMessage again;
	ASSERT_EQ(B_OK, object->Archive(&again));
	EXPECT_STREQ("TestArchivable", again.FindString("class"));
	EXPECT_STREQ("payload", again.FindString("text"));
	delete object;

	// Now the image is loaded: found without a signature, also a class in
	// a namespace.
	EXPECT_NE(nullptr, find_instantiation_func("TestArchivable"));
	BMessage innerArchive;
	innerArchive.AddString("class", "ArchiveTest::Inner");
	BArchivable* inner = instantiate_object(&innerArchive);
	EXPECT_NE(nullptr, inner);
	delete inner;

	// Instantiate refuses an archive of another class.
	instantiation_func function = find_instantiation_func(&archive);
	ASSERT_NE(nullptr, function);
	BMessage other;
	other.AddString("class", "Other");
	EXPECT_EQ(nullptr, function(&other));
}

TEST_F(ArchiveTest, UnknownClassesAndSignaturesGiveNull)
{
	struct {
		const char* className;
		const char* signature;
	} cases[] = {
		{"NoSuchClass", NULL},
		{"NoSuchClass", "application/x-vnd.nobody"},
		{"Bad Name", NULL},
		{"Template<int>", NULL},
		{"::Leading", NULL},
		{NULL, NULL},
	};
	for (const auto& test : cases) {
		SCOPED_TRACE(test.className != NULL ? test.className : "(null)");
		BMessage archive;
		if (test.className != NULL)
			archive.AddString("class", test.className);
		if (test.signature != NULL)
			archive.AddString("add_on", test.signature);
		// errno starts at zero and the id at a positive value, so both checks prove that the
		// failing call wrote them.
		errno = 0;
		image_id id = 1;
		EXPECT_EQ(nullptr, instantiate_object(&archive, &id));
		EXPECT_NE(0, errno);
		EXPECT_LT(id, 0);
	}
	EXPECT_EQ(nullptr, instantiate_object(NULL));
}

TEST_F(ArchiveTest, SignaturesCannotNameAnotherPath)
{
	std::string folder = fFolder / "tuckbox/add-ons/";
	const char* signatures[] = {"../../escape", ".", "..", "a/b", "%2F",
		"application/x-vnd.quenby.Tuckbox"};
	std::vector<std::string> seen;
	for (const char* signature : signatures) {
		SCOPED_TRACE(signature);
		std::string path;
		ASSERT_EQ(B_OK, BPrivate::app_images_record_path(signature, &path));
		// Position 0 means that the path begins with the folder; what follows its trailing slash
		// must be a plain file name.
		ASSERT_EQ(0u, path.find(folder));
		std::string name = path.substr(folder.size());
		EXPECT_EQ(std::string::npos, name.find('/'));
		EXPECT_NE('.', name[0]);
		// Two signatures sharing one name would overwrite each other's record.
		for (const std::string& other : seen)
			EXPECT_NE(other, name);
		seen.push_back(name);
		EXPECT_EQ(B_OK, BPrivate::register_app_images(signature));
		EXPECT_EQ(0, access(path.c_str(), R_OK));
	}
	// Nothing was written beside the data folder.
	EXPECT_NE(0, access((fFolder / "escape").c_str(), F_OK));
	// Seen from tuckbox/add-ons/, "../../escape" would land in the data folder itself, and one
	// level less would land here.
	EXPECT_NE(0, access((fFolder / "tuckbox/escape").c_str(), F_OK));
	std::string path;
	EXPECT_EQ(B_BAD_VALUE, BPrivate::app_images_record_path("", &path));
	// An overlong signature is an error and is not cut short, since shortened names could collide.
	EXPECT_EQ(B_NAME_TOO_LONG,
		BPrivate::app_images_record_path(std::string(200, '/').c_str(), &path));
	std::vector<std::string> images;
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		BPrivate::get_app_images("never/registered", &images));
}

// An installed program names its private library folder in its run path;
// the record keeps the libraries found there even below a system folder.
TEST(RunPathTest, ExpandsOriginAndSplitsAtColons)
{
	// The empty piece between the two colons is dropped, "/o/../lib/tuckbox" keeps its "..", and
	// both spellings of the origin are replaced, even twice in one entry.
	EXPECT_EQ(BPrivate::expand_run_path(
				  "$ORIGIN/../lib/tuckbox::/opt/x:${ORIGIN}:$ORIGIN$ORIGIN",
				  "/o"),
		(std::vector<std::string>{"/o/../lib/tuckbox", "/opt/x", "/o",
			"/o/o"}));
	EXPECT_EQ(BPrivate::expand_run_path("", "/o"), std::vector<std::string>{});
}

TEST(RunPathTest, ReadsTheRunningProgramsOwnRunPath)
{
	// The build links the tests with the build's library folder (beside
	// its program folder) as their run path.
	char libraries[PATH_MAX];
	// realpath resolves the ".." and any symbolic links, and fails if the folder does not exist.
	ASSERT_NE(nullptr,
		realpath((helper_path("..") + "/lib").c_str(), libraries));
	EXPECT_EQ(BPrivate::program_run_path(),
		std::vector<std::string>{libraries});
}
