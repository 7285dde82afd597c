// What a direct-save destination may name, and which drags offer direct
// save at all.

#include "display/x11/XdndSource.h"

#include <AppDefs.h>
#include <Message.h>
#include <StorageDefs.h>

#include <gtest/gtest.h>

#include <string.h>

#include <string>

using BPrivate::XdndSource;

namespace {

// Tests two decisions of XdndSource without an X server: how a direct-save URI splits into a
// folder and a leaf name, and whether a drag message counts as a file drag. The URI cases live in
// a table that one loop feeds to ParseDestination with "ourhost" as the local host name. The
// file-drag test builds a fresh BMessage for each of its cases and asks IsFileDrag.
struct DestinationCase {
	const char* uri;
	const char* folder; // NULL: refused
	const char* leaf;
	size_t length = 0; // 0: strlen(uri)
};

// The "%2e%2e" case must fail just like "..", so the dot check has to see the decoded path.
const DestinationCase kDestinationCases[] = {
	{"file:///tmp/dest/a", "/tmp/dest", "a"},
	{"file://localhost/tmp/dest/with%20space", "/tmp/dest", "with space"},
	{"file://ourhost/a", "/", "a"},
	// Line ends and a NUL some targets leave at the end.
	{"file:///tmp/dest/a\r\n", "/tmp/dest", "a"},
	{"file:///tmp/dest/a\0", "/tmp/dest", "a", 19},
	// Not a plain local path that ends in a name.
	{"file://otherhost/tmp/dest/a", NULL, NULL},
	{"a", NULL, NULL},
	{"/tmp/dest/a", NULL, NULL},
	{"file:///tmp/dest/", NULL, NULL},
	{"file:///", NULL, NULL},
	{"file:///tmp/dest/..", NULL, NULL},
	{"file:///tmp/../etc/a", NULL, NULL},
	{"file:///tmp/%2e%2e/etc/a", NULL, NULL},
	{"file:///tmp/./a", NULL, NULL},
	{"file:///tmp//a", NULL, NULL},
	{"", NULL, NULL},
};

} // namespace


TEST(XdndSourceDestination, TakesOnlyALocalFolderAndOneName)
{
	for (const DestinationCase& test : kDestinationCases) {
		SCOPED_TRACE(test.uri);
		// strlen would stop at the NUL that one case has at its end. That case gives its length
		// itself: 18 characters and the NUL make 19.
		size_t length = test.length != 0 ? test.length : strlen(test.uri);
		BString folder;
		BString leaf;
		status_t status = XdndSource::ParseDestination(test.uri, length,
			"ourhost", &folder, &leaf);
		if (test.folder == NULL) {
			EXPECT_NE(B_OK, status);
			continue;
		}
		ASSERT_EQ(B_OK, status);
		EXPECT_STREQ(test.folder, folder.String());
		EXPECT_STREQ(test.leaf, leaf.String());
	}
}


TEST(XdndSourceDestination, RefusesANameTooLongForAnEntry)
{
	// A leaf of B_FILE_NAME_LENGTH characters leaves no room for the NUL in a buffer of that size.
	// The rest of the URI has an accepted form, so only the length can be the reason for refusal.
	std::string uri = "file:///tmp/" + std::string(B_FILE_NAME_LENGTH, 'x');
	BString folder;
	BString leaf;
	EXPECT_NE(B_OK,
		XdndSource::ParseDestination(uri.data(), uri.size(), "", &folder,
			&leaf));
}


TEST(XdndSourceFileDrag, NeedsAClipNameAndTheMoveAction)
{
	struct Case {
		const char* clipName; // NULL: none
		int32 actions[2]; // 0: none
		bool fileDrag;
	} cases[] = {
		{"a", {(int32)B_MOVE_TARGET, 0}, true},
		{"a", {(int32)B_COPY_TARGET, (int32)B_MOVE_TARGET}, true},
		{"a", {(int32)B_COPY_TARGET, 0}, false},
		{"a", {0, 0}, false},
		{"", {(int32)B_MOVE_TARGET, 0}, false},
		{NULL, {(int32)B_MOVE_TARGET, 0}, false},
	};
	for (const Case& test : cases) {
		BMessage message(B_SIMPLE_DATA);
		if (test.clipName != NULL)
			message.AddString("be:clip_name", test.clipName);
		// Slots holding 0 are skipped, so {0, 0} yields a message with no "be:actions" field at
		// all. The move action counts in the second slot too.
		for (int32 action : test.actions) {
			if (action != 0)
				message.AddInt32("be:actions", action);
		}
		EXPECT_EQ(test.fileDrag, XdndSource::IsFileDrag(message))
			<< (test.clipName != NULL ? test.clipName : "(none)");
	}
}
