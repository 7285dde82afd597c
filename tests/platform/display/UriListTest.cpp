#include "display/UriList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using BPrivate::file_uri_to_path;
using BPrivate::parse_uri_list;

namespace {

struct UriCase {
	const char* uri;
	const char* path; // NULL: refused
};

const UriCase kUriCases[] = {
	{"file:///tmp/a", "/tmp/a"},
	{"file://localhost/tmp/a", "/tmp/a"},
	{"FILE://LocalHost/tmp/a", "/tmp/a"},
	{"file://ourhost/tmp/a", "/tmp/a"},
	{"file://OurHost/tmp/a", "/tmp/a"},
	{"file:/tmp/a", "/tmp/a"},
	{"file:///tmp/with%20space/%C3%A9t%C3%A9",
		"/tmp/with space/\xc3\xa9t\xc3\xa9"},
	{"file:///tmp/%2e%2E/x", "/tmp/../x"},
	{"file:///", "/"},
	// Other hosts and schemes.
	{"file://otherhost/tmp/a", NULL},
	{"file://ourhost.evil/tmp/a", NULL},
	{"http://localhost/tmp/a", NULL},
	{"smb://server/share", NULL},
	{"/tmp/a", NULL},
	{"", NULL},
	// Escapes that are broken or would smuggle a NUL or a line in.
	{"file:///tmp/a%00b", NULL},
	{"file:///tmp/a%0Ab", "/tmp/a\nb"},
	{"file:///tmp/a%", NULL},
	{"file:///tmp/a%4", NULL},
	{"file:///tmp/a%zz", NULL},
	// Not an absolute path, no path at all, query and fragment.
	{"file:relative/a", NULL},
	{"file://localhost", NULL},
	{"file:///tmp/a?x=1", NULL},
	{"file:///tmp/a#frag", NULL},
	{"file:///tmp/a%23b", "/tmp/a#b"},
};

} // namespace


TEST(UriList, FileUriToPath)
{
	for (const UriCase& test : kUriCases) {
		SCOPED_TRACE(test.uri);
		BString path("untouched");
		status_t status = file_uri_to_path(test.uri, strlen(test.uri),
			"ourhost", &path);
		if (test.path == NULL) {
			EXPECT_NE(B_OK, status);
			EXPECT_STREQ("untouched", path.String());
		} else {
			EXPECT_EQ(B_OK, status);
			EXPECT_STREQ(test.path, path.String());
		}
	}
}


TEST(UriList, NoHostNameAcceptsOnlyLocalForms)
{
	BString path;
	EXPECT_NE(B_OK, file_uri_to_path("file://x/a", 10, "", &path));
	EXPECT_NE(B_OK, file_uri_to_path("file://x/a", 10, NULL, &path));
	EXPECT_EQ(B_OK, file_uri_to_path("file:///a", 9, NULL, &path));
	EXPECT_STREQ("/a", path.String());
}


TEST(UriList, ParsesLinesInOrderSkippingWhatIsNoLocalFile)
{
	// CRLF and bare LF lines, comments, blank lines, a refused URI, a
	// trailing NUL (some sources send one), no final newline.
	std::string list = "# comment\r\n"
					   "file:///one\r\n"
					   "\r\n"
					   "http://example.com/two\r\n"
					   "  file:///three  \n"
					   "file://elsewhere/four\r\n"
					   "file:///five";
	list += '\0';
	std::vector<BString> paths;
	EXPECT_EQ(3, parse_uri_list(list.data(), list.size(), "ourhost", &paths));
	ASSERT_EQ(3u, paths.size());
	EXPECT_STREQ("/one", paths[0].String());
	EXPECT_STREQ("/three", paths[1].String());
	EXPECT_STREQ("/five", paths[2].String());
}


TEST(UriList, EmbeddedNulEndsNothingButIsNeverPartOfAPath)
{
	// A NUL inside a line makes that line refused; the next line still
	// counts.
	std::string list("file:///a\0b\r\nfile:///c\r\n", 24);
	std::vector<BString> paths;
	EXPECT_EQ(1, parse_uri_list(list.data(), list.size(), "h", &paths));
	ASSERT_EQ(1u, paths.size());
	EXPECT_STREQ("/c", paths[0].String());
}


TEST(UriList, EmptyAndMissingInput)
{
	std::vector<BString> paths;
	EXPECT_EQ(0, parse_uri_list("", 0, "h", &paths));
	EXPECT_EQ(0, parse_uri_list(NULL, 10, "h", &paths));
	EXPECT_EQ(0, parse_uri_list("\r\n\r\n", 4, "h", &paths));
	EXPECT_TRUE(paths.empty());
}


// A path goes out as a URI that a list keeps on one line and that reads
// back as the same path, whatever bytes its names hold.
TEST(UriList, PathsGoOutAsUrisThatReadBackTheSame)
{
	const char* const kPaths[] = {
		"/tmp/a",
		"/tmp/with space/and%percent",
		"/tmp/#hash?query;semi,comma",
		"/tmp/line\nbreak\r",
		"/tmp/\xc3\xa9t\xc3\xa9/\xe6\x96\x87",
		"/tmp/bad \xff byte",
		"/",
	};
	for (const char* path : kPaths) {
		SCOPED_TRACE(path);
		std::string uri = BPrivate::path_to_file_uri(path);
		EXPECT_EQ(std::string::npos, uri.find_first_of(" #?\r\n"));
		std::vector<BString> paths;
		std::string list = uri + "\r\n";
		ASSERT_EQ(1,
			parse_uri_list(list.data(), list.size(), "ourhost", &paths));
		EXPECT_STREQ(path, paths[0].String());
	}
	EXPECT_EQ("file:///tmp/a%20b", BPrivate::path_to_file_uri("/tmp/a b"));
}
