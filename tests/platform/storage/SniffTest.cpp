#include <MimeType.h>

#include "MimeTestSupport.h"
#include "storage/MimeSniffer.h"

#include <gtest/gtest.h>

#include <gio/gio.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

// GLib reads where the shared MIME database is once per process, at its
// first guess, and never again. Guessed here, as the process starts, it
// reads the machine's database, whatever XDG_DATA_DIRS the cases before
// the sniffing ones point at folders of their own (they set it for icon
// themes and the type store, which the platform reads afresh): run whole
// or case by case, the sniffing cases of this executable see the same one.
[[maybe_unused]] const bool kSharedDatabaseRead = [] {
	g_free(g_content_type_guess("warm-up.txt", NULL, 0, NULL));
	return true;
}();


// Real files of several kinds, each typed by its attributes, its kind, its
// name or its content.
class SniffTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		write_file(fFolder / "notes.txt", "plain words\n");
		ASSERT_TRUE(
			mimetest::write_png(fFolder / "picture", 4, make_color(1, 2, 3)));
		mkdir((fFolder / "folder").c_str(), 0755);
		std::filesystem::create_symlink("notes.txt", fFolder / "link");
		write_file(fFolder / "run", "#!/bin/sh\nexit 0\n");
		chmod((fFolder / "run").c_str(), 0755);
		write_file(fFolder / "program.txt",
			std::string("\x7f"
						"ELF\2\1\1\0",
				8));
		chmod((fFolder / "program.txt").c_str(), 0755);
		write_file(fFolder / "library",
			std::string("\x7f"
						"ELF\2\1\1\0",
				8));
		write_file(fFolder / "script.sh", "#!/bin/sh\nexit 0\n");
		write_file(fFolder / "typed", "anything");
		write_file(fFolder / "desktop-typed", "anything");
		write_file(fFolder / "badly-typed.txt", "words");
		fAttributes = SetAttribute("typed", "user.BEOS:TYPE",
						  std::string("application/x-vnd.test-typed") + '\0')
			&& SetAttribute("desktop-typed", "user.mime_type", "text/x-tuckbox")
			&& SetAttribute("badly-typed.txt", "user.BEOS:TYPE", "no type\x01");
	}

	bool SetAttribute(const char* leaf, const char* name,
		const std::string& value)
	{
		return setxattr((fFolder / leaf).c_str(), name, value.data(),
				   value.size(), 0)
			== 0;
	}

	std::string TypeOf(const char* leaf)
	{
		std::string type;
		EXPECT_EQ(BPrivate::sniff_path_type((fFolder / leaf).c_str(), &type),
			B_OK);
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
	EXPECT_EQ(TypeOf("link"), B_SYMLINK_MIME_TYPE);
	// Only an ELF file with an execute bit is a program, whatever its name;
	// a script is typed by its content and name, with or without the bit.
	EXPECT_EQ(TypeOf("program.txt"), B_APP_MIME_TYPE);
	EXPECT_NE(TypeOf("library"), B_APP_MIME_TYPE);
	EXPECT_EQ(TypeOf("run"), "application/x-shellscript");
	EXPECT_EQ(TypeOf("script.sh"), "application/x-shellscript");
}

// A name the database is sure of decides ("picture" above was decided by
// its content).
TEST_F(SniffTest, DecisiveNameWinsOverContent)
{
	ASSERT_TRUE(
		mimetest::write_png(fFolder / "photo.txt", 4, make_color(1, 2, 3)));
	EXPECT_EQ(TypeOf("photo.txt"), "text/plain");
}

// For every name the shared MIME database decides, the name-first guess
// gives what the full guess of name and content gives, for content of
// several kinds.
TEST(NameFirstGuessTest, EqualsTheFullGuessForEveryDecisiveName)
{
	std::ifstream globs("/usr/share/mime/globs2");
	if (!globs)
		GTEST_SKIP() << "no shared MIME database installed";
	const std::string contents[] = {std::string(), "plain words\n",
		std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "#!/bin/sh\nexit 0\n",
		std::string("\x7f"
					"ELF\2\1\1\0",
			8),
		"%PDF-1.4\n"};
	std::string line;
	int decided = 0;
	while (std::getline(globs, line)) {
		// weight:type:pattern[:flags]; the plain "*.ext" patterns.
		size_t first = line.find(':');
		size_t second = first == std::string::npos ? first
												   : line.find(':', first + 1);
		if (line.empty() || line[0] == '#' || second == std::string::npos)
			continue;
		std::string pattern = line.substr(second + 1,
			line.find(':', second + 1) - second - 1);
		if (pattern.compare(0, 2, "*.") != 0
			|| pattern.find_first_of("*?[", 2) != std::string::npos)
			continue;
		std::string name = "x" + pattern.substr(1);
		std::string byName;
		if (!BPrivate::guess_type_from_name(name.c_str(), &byName))
			continue;
		decided++;
		for (const std::string& content : contents) {
			char* full = g_content_type_guess(name.c_str(),
				(const guchar*)content.data(), content.size(), NULL);
			char* mime = g_content_type_get_mime_type(full);
			EXPECT_EQ(byName, mime)
				<< name << " with " << content.size() << " bytes";
			g_free(mime);
			g_free(full);
		}
	}
	EXPECT_GT(decided, 100);
}

// A name made to match pattern: each wildcard stands for a plain letter, a
// class for its first character.
std::string
name_matching(const std::string& pattern)
{
	std::string name;
	for (size_t i = 0; i < pattern.size(); i++) {
		char c = pattern[i];
		if (c == '*' || c == '?') {
			name += 'x';
			continue;
		}
		if (c == '[' && i + 1 < pattern.size()) {
			size_t end = pattern.find(']', i + 2);
			if (end != std::string::npos) {
				name += pattern[i + 1];
				i = end;
				continue;
			}
		}
		name += c;
	}
	return name;
}

// The name guess that spares GIO where the database's patterns decide
// gives GIO's own answer, certainty included, for a name made from every
// pattern of the database, in its case and in other cases.
TEST(NameFirstGuessTest, EqualsGiosNameGuessForEveryPattern)
{
	std::ifstream globs("/usr/share/mime/globs2");
	if (!globs)
		GTEST_SKIP() << "no shared MIME database installed";
	int compared = 0;
	for (std::string line; std::getline(globs, line);) {
		// weight:type:pattern[:flags]
		std::istringstream fields(line);
		std::string weight, type, pattern;
		if (line[0] == '#' || !std::getline(fields, weight, ':')
			|| !std::getline(fields, type, ':')
			|| !std::getline(fields, pattern, ':'))
			continue;
		std::string name = name_matching(pattern);
		std::string upper = name;
		for (char& c : upper)
			c = (char)toupper((unsigned char)c);
		for (const std::string& variant : {name, upper, "x" + name}) {
			std::string type;
			bool certain = BPrivate::guess_type_from_name(variant.c_str(),
				&type);
			gboolean uncertain = TRUE;
			char* guess = g_content_type_guess(variant.c_str(), NULL, 0,
				&uncertain);
			char* mime = g_content_type_get_mime_type(guess);
			EXPECT_EQ(certain, !uncertain) << variant;
			if (!uncertain) {
				EXPECT_EQ(type, mime) << variant;
			}
			g_free(mime);
			g_free(guess);
			compared++;
		}
	}
	EXPECT_GT(compared, 1000);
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
	EXPECT_EQ(type, "unchanged");
	EXPECT_EQ(BPrivate::sniff_path_type(NULL, &type), B_BAD_VALUE);
}

} // namespace
