/*
 * Creates a temporary folder of small entries before each test and checks what
 * BPrivate::sniff_path_type reports for them. SetUp writes the entries first and their extended
 * attributes last, since an attribute needs an existing file. Whether the attributes could be set
 * is kept in fAttributes, so the test that depends on them skips itself where the file system
 * refuses them.
 */
#include <MimeType.h>

#include "MimeTestSupport.h"
#include "storage/MimeSniffer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using mimetest::TempFolder;

// Real files of several kinds, each typed by its attributes, its kind, its
// name or its content.
class SniffTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		mimetest::WriteFile(fFolder / "notes.txt", "plain words\n");
		// No extension here, so image/png has to come from the content.
		ASSERT_TRUE(mimetest::WritePng(fFolder / "picture", 4, make_color(1, 2, 3)));
		mkdir((fFolder / "folder").c_str(), 0755);
		symlink("notes.txt", (fFolder / "link").c_str());
		mimetest::WriteFile(fFolder / "run", "#!/bin/sh\nexit 0\n");
		chmod((fFolder / "run").c_str(), 0755);
		mimetest::WriteFile(fFolder / "script.sh", "#!/bin/sh\nexit 0\n");
		mimetest::WriteFile(fFolder / "typed", "anything");
		mimetest::WriteFile(fFolder / "desktop-typed", "anything");
		mimetest::WriteFile(fFolder / "badly-typed.txt", "words");
		// The first value carries its terminating NUL in the stored size and the second has none;
		// both must read back as plain type strings. The && chain stops at the first refusal.
		fAttributes = SetAttribute("typed", "user.BEOS:TYPE",
				std::string("application/x-vnd.test-typed") + '\0')
			&& SetAttribute("desktop-typed", "user.mime_type", "text/x-tuckbox")
			&& SetAttribute("badly-typed.txt", "user.BEOS:TYPE", "no type\x01");
	}

	bool SetAttribute(const char* leaf, const char* name, const std::string& value)
	{
		return setxattr((fFolder / leaf).c_str(), name, value.data(), value.size(), 0) == 0;
	}

	std::string TypeOf(const char* leaf)
	{
		std::string type;
		EXPECT_EQ(BPrivate::sniff_path_type((fFolder / leaf).c_str(), &type), B_OK);
		return type;
	}

	TempFolder fFolder;
	bool fAttributes = false;
};

TEST_F(SniffTest, KindsNamesAndContent)
{
	EXPECT_EQ(TypeOf("notes.txt"), "text/plain");
	EXPECT_EQ(TypeOf("picture"), "image/png");
	EXPECT_EQ(TypeOf("folder"), B_DIRECTORY_MIME_TYPE);
	// The link itself is typed, not the text file it points to.
	EXPECT_EQ(TypeOf("link"), B_SYMLINK_MIME_TYPE);
	EXPECT_EQ(TypeOf("run"), B_APP_MIME_TYPE);
	// A script without an execute bit is a document.
	EXPECT_NE(TypeOf("script.sh"), B_APP_MIME_TYPE);
	EXPECT_TRUE(BMimeType::IsValid(TypeOf("script.sh").c_str()));
}

TEST_F(SniffTest, AttributesComeFirst)
{
	if (!fAttributes)
		GTEST_SKIP() << "this file system refuses user attributes";
	EXPECT_EQ(TypeOf("typed"), "application/x-vnd.test-typed");
	EXPECT_EQ(TypeOf("desktop-typed"), "text/x-tuckbox");
	// An attribute that holds no type string is passed over.
	EXPECT_EQ(TypeOf("badly-typed.txt"), "text/plain");
}

TEST_F(SniffTest, MissingEntryIsAnError)
{
	std::string type = "unchanged";
	EXPECT_EQ(BPrivate::sniff_path_type((fFolder / "absent").c_str(), &type),
		B_ENTRY_NOT_FOUND);
	// A failed call must leave the caller's string as it was.
	EXPECT_EQ(type, "unchanged");
	EXPECT_EQ(BPrivate::sniff_path_type(NULL, &type), B_BAD_VALUE);
}

} // namespace
