/*
 * Compares the complete text that PrintToStream() writes with a literal, so field order,
 * indentation, escapes and number formats are all fixed by it.
 */
#include <Entry.h>
#include <Message.h>

#include <gtest/gtest.h>

#include <cstdio>

TEST(MessagePrint, DumpsEveryFieldWithNestingIndented)
{
	// A code of 1 has no printable characters and comes out in hex, unlike 'DATA'.
	BMessage inner(1);
	inner.AddBool("flag", true);
	BMessage message(B_SIMPLE_DATA);
	message.AddInt32("count", -3);
	entry_ref ref(2049, 131, "a \"b\".txt");
	message.AddRef("refs", &ref);
	message.AddString("names", "one");
	message.AddString("names", "t\two");
	message.AddMessage("inner", &inner);
	message.AddData("icon", 'MICN', "\x00\x01\xff", 3);
	message.AddRect("frame", BRect(0, 0, 15.5, 16));

	testing::internal::CaptureStdout();
	message.PrintToStream();
	// Empties the stdio buffer into the capture before it is collected.
	fflush(stdout);
	std::string output = testing::internal::GetCapturedStdout();

	EXPECT_EQ(
		"BMessage('DATA') {\n"
		"\tcount = int32(-3)\n"
		"\trefs = entry_ref(device=2049, directory=131, name=\"a \\\"b\\\".txt\")\n"
		"\tnames[0] = string(\"one\")\n"
		"\tnames[1] = string(\"t\\x09wo\")\n"
		"\tinner = BMessage(0x00000001) {\n"
		"\t\tflag = bool(true)\n"
		"\t}\n"
		"\ticon = 'MICN'(3 bytes 00 01 ff)\n"
		"\tframe = BRect(0, 0, 15.5, 16)\n"
		"}\n",
		output);
}
