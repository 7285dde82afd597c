/*
 * Checks the byte form of BMessage: what is written must read back the same, and damaged bytes
 * must be refused. The round trips run a table of add and check functions through Flatten and
 * Unflatten, then flatten the copy again and compare the bytes. For damaged input a small builder
 * puts messages together by hand, because Flatten cannot be asked to write wrong lengths, counts
 * or flags. It copies numbers straight from memory, so its output is in the byte order of the
 * machine running the tests. Limits such as the header size and nesting depth come from the
 * format's own constants, and cases are built one step to either side of them.
 */
#include <Entry.h>
#include <Message.h>
#include <Node.h>

#include "app/MessagePrivate.h"
#include "support/MessageFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace BPrivate::MessageFormat;

namespace {

// Asks for the size first, then flattens into a buffer of exactly that size. The checks are EXPECT
// because gtest's fatal ASSERT macros need a function that returns void; after a failed Flatten
// the caller still gets the buffer.
std::string
flattened(const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	EXPECT_GT(size, 0);
	std::string buffer(size, '\0');
	EXPECT_EQ(B_OK, message.Flatten(&buffer[0], size));
	return buffer;
}

// One table row: add puts values into a message under the name "v", and check reads them from the
// unflattened copy. The test itself adds a field called "after", so rows must not use that name.
struct RoundTrip {
	const char* label;
	std::function<void(BMessage&)> add;
	std::function<void(const BMessage&)> check;
};

const RoundTrip kRoundTrips[] = {
	{"bool",
		[](BMessage& m) {
			m.AddBool("v", true);
			m.AddBool("v", false);
		},
		[](const BMessage& m) {
			// The variable starts as the opposite of the first value, and the second lookup must
			// turn it back, so a lookup that stores nothing is noticed both times.
			bool v = false;
			m.FindBool("v", &v);
			EXPECT_TRUE(v);
			m.FindBool("v", 1, &v);
			EXPECT_FALSE(v);
		}},
	{"int8", [](BMessage& m) { m.AddInt8("v", -8); },
		[](const BMessage& m) {
			int8 v = 0;
			m.FindInt8("v", &v);
			EXPECT_EQ(-8, v);
		}},
	{"uint8", [](BMessage& m) { m.AddUInt8("v", 200); },
		[](const BMessage& m) {
			uint8 v = 0;
			// 200 does not fit a signed byte; a reader that mixed up the types would return -56.
			m.FindUInt8("v", &v);
			EXPECT_EQ(200, v);
		}},
	{"int16", [](BMessage& m) { m.AddInt16("v", -1600); },
		[](const BMessage& m) {
			int16 v = 0;
			m.FindInt16("v", &v);
			EXPECT_EQ(-1600, v);
		}},
	{"uint16", [](BMessage& m) { m.AddUInt16("v", 60000); },
		[](const BMessage& m) {
			uint16 v = 0;
			// Above 32767 for the same reason: read as signed, it would be -5536.
			m.FindUInt16("v", &v);
			EXPECT_EQ(60000, v);
		}},
	{"int32",
		[](BMessage& m) {
			m.AddInt32("v", INT32_MIN);
			m.AddInt32("v", 7);
		},
		[](const BMessage& m) {
			// Two values under one name must keep their order, so index 0 gives the minimum and
			// index 1 gives 7.
			EXPECT_EQ(INT32_MIN, m.FindInt32("v"));
			EXPECT_EQ(7, m.FindInt32("v", 1));
		}},
	{"uint32", [](BMessage& m) { m.AddUInt32("v", 0xdeadbeef); },
		[](const BMessage& m) {
			uint32 v = 0;
			m.FindUInt32("v", &v);
			EXPECT_EQ(0xdeadbeefu, v);
		}},
	{"int64", [](BMessage& m) { m.AddInt64("v", INT64_MIN + 1); },
		[](const BMessage& m) {
			EXPECT_EQ(INT64_MIN + 1, m.GetInt64("v", 0));
		}},
	{"uint64", [](BMessage& m) { m.AddUInt64("v", UINT64_MAX); },
		[](const BMessage& m) {
			uint64 v = 0;
			m.FindUInt64("v", &v);
			EXPECT_EQ(UINT64_MAX, v);
		}},
	{"float", [](BMessage& m) { m.AddFloat("v", -2.5f); },
		[](const BMessage& m) { EXPECT_EQ(-2.5f, m.GetFloat("v", 0)); }},
	{"double", [](BMessage& m) { m.AddDouble("v", M_PI); },
		[](const BMessage& m) {
			double v = 0;
			m.FindDouble("v", &v);
			EXPECT_EQ(M_PI, v);
		}},
	{"string",
		[](BMessage& m) {
			m.AddString("v", "");
			// The two escaped bytes are one UTF-8 character. The second escape ends before "llo"
			// because l is not a hex digit.
			m.AddString("v", BString("h\xc3\xa9llo"));
		},
		[](const BMessage& m) {
			EXPECT_STREQ("", m.FindString("v"));
			BString s;
			m.FindString("v", 1, &s);
			EXPECT_EQ(BString("h\xc3\xa9llo"), s);
		}},
	{"point", [](BMessage& m) { m.AddPoint("v", BPoint(1.5f, -2)); },
		[](const BMessage& m) {
			BPoint p;
			m.FindPoint("v", &p);
			EXPECT_EQ(BPoint(1.5f, -2), p);
		}},
	{"rect", [](BMessage& m) { m.AddRect("v", BRect(1, 2, 3, 4)); },
		[](const BMessage& m) {
			BRect r;
			m.FindRect("v", &r);
			EXPECT_EQ(BRect(1, 2, 3, 4), r);
		}},
	{"color", [](BMessage& m) { m.AddColor("v", make_color(1, 2, 3, 4)); },
		[](const BMessage& m) {
			rgb_color c = {};
			m.FindColor("v", &c);
			EXPECT_EQ(make_color(1, 2, 3, 4), c);
		}},
	{"pointer", [](BMessage& m) { m.AddPointer("v", &kRoundTrips); },
		[](const BMessage& m) {
			void* p = NULL;
			m.FindPointer("v", &p);
			// Only the address is compared. The table has static storage, so its address is the
			// same when added and when checked.
			EXPECT_EQ((void*)&kRoundTrips, p);
		}},
	{"messenger",
		[](BMessage& m) {
			BMessenger x;
			// Plain numbers are enough here: the check reads back team, port and token and sends
			// nothing.
			x.SetTo(11, 22, 33);
			m.AddMessenger("v", x);
		},
		[](const BMessage& m) {
			BMessenger x;
			m.FindMessenger("v", &x);
			EXPECT_EQ(11, x.Team());
			EXPECT_EQ(22, x.Port());
			EXPECT_EQ(33, x.HandlerToken());
		}},
	{"entry_ref",
		[](BMessage& m) {
			entry_ref r(5, 77, "name with space");
			m.AddRef("v", &r);
			entry_ref empty;
			m.AddRef("v", &empty);
		},
		[](const BMessage& m) {
			entry_ref r;
			m.FindRef("v", &r);
			EXPECT_EQ(entry_ref(5, 77, "name with space"), r);
			// The same ref is used again, so the lookup of the empty one must also clear the name
			// and device left by the first.
			m.FindRef("v", 1, &r);
			EXPECT_EQ(NULL, r.name);
			EXPECT_EQ(-1, r.device);
		}},
	{"node_ref",
		[](BMessage& m) {
			// This node number needs 33 bits; cut to 32 it would come back as 0x23456789.
			node_ref r(9, 0x123456789ll);
			m.AddNodeRef("v", &r);
		},
		[](const BMessage& m) {
			node_ref r;
			m.FindNodeRef("v", &r);
			EXPECT_EQ(node_ref(9, 0x123456789ll), r);
		}},
	{"message",
		[](BMessage& m) {
			BMessage inner('INNR');
			inner.AddInt32("deep", 5);
			BMessage outer('OUTR');
			outer.AddMessage("inner", &inner);
			m.AddMessage("v", &outer);
		},
		[](const BMessage& m) {
			BMessage outer, inner;
			// A failed ASSERT in here leaves only this function; the test then goes on with its
			// remaining checks for the row.
			ASSERT_EQ(B_OK, m.FindMessage("v", &outer));
			EXPECT_EQ((uint32)'OUTR', outer.what);
			ASSERT_EQ(B_OK, outer.FindMessage("inner", &inner));
			EXPECT_EQ((uint32)'INNR', inner.what);
			EXPECT_EQ(5, inner.FindInt32("deep"));
		}},
	{"raw",
		[](BMessage& m) {
			// The false marks the field as not of fixed size, which lets values of 3 and 0 bytes
			// share one name.
			m.AddData("v", B_RAW_TYPE, "\0\1\2", 3, false);
			m.AddData("v", B_RAW_TYPE, "", 0, false);
		},
		[](const BMessage& m) {
			const void* d;
			ssize_t n;
			ASSERT_EQ(B_OK, m.FindData("v", B_RAW_TYPE, &d, &n));
			// Both strings are built with an explicit length, since the data starts with a zero
			// byte and would otherwise count as empty.
			EXPECT_EQ(std::string("\0\1\2", 3), std::string((const char*)d, n));
			ASSERT_EQ(B_OK, m.FindData("v", B_RAW_TYPE, 1, &d, &n));
			EXPECT_EQ(0, n);
		}},
};

} // namespace

TEST(MessageFlatten, EveryTypeSurvivesARoundTrip)
{
	for (const RoundTrip& trip : kRoundTrips) {
		SCOPED_TRACE(trip.label);
		BMessage original('RTRP');
		trip.add(original);
		// Added behind the field under test, so that a reader that loses its place in "v" is
		// likely to miss this one too.
		original.AddInt32("after", 99);
		std::string flat = flattened(original);

		BMessage copy;
		ASSERT_EQ(B_OK, copy.Unflatten(flat.data(), flat.size()));
		EXPECT_EQ((uint32)'RTRP', copy.what);
		trip.check(copy);
		EXPECT_EQ(99, copy.FindInt32("after"));
		// The arguments make field order count and compare nested messages by their contents.
		EXPECT_TRUE(copy.HasSameData(original, false, true));
		// Writing it again gives the same bytes.
		EXPECT_EQ(flat, flattened(copy));
	}
}

// Sets delivery state through MessagePrivate, then reads it from the copy partly through the
// public BMessage methods, so both views must agree on what travelled.
TEST(MessageFlatten, DeliveryStateTravels)
{
	BMessage message('DLVR');
	BPrivate::MessagePrivate writer(&message);
	BMessenger replyTo;
	replyTo.SetTo(100, 200, 300);
	writer.SetTargetToken(42);
	writer.SetReplyTo(replyTo);
	writer.SetReply(true);
	writer.SetSourceRemote(true);
	writer.SetWasDelivered(true);
	writer.SetDropped(true, BPoint(10, 20), BPoint(3, 4));
	writer.SetDragId(0x1234567890abcdefULL);
	std::string flat;
	ASSERT_EQ(B_OK, writer.Flatten(&flat));
	// The private Flatten into a string and the public one into a buffer must produce the same
	// bytes.
	EXPECT_EQ(flattened(message), flat);

	BMessage copy;
	ASSERT_EQ(B_OK, copy.Unflatten(flat.data(), flat.size()));
	BPrivate::MessagePrivate reader(&copy);
	EXPECT_EQ(42, reader.TargetToken());
	EXPECT_EQ(replyTo, copy.ReturnAddress());
	EXPECT_TRUE(copy.IsReply());
	EXPECT_TRUE(copy.IsSourceRemote());
	EXPECT_TRUE(copy.WasDelivered());
	// Nothing above marked a waiting sender, so the other flags must not be mistaken for it.
	EXPECT_FALSE(copy.IsSourceWaiting());
	EXPECT_TRUE(copy.WasDropped());
	BPoint offset;
	EXPECT_EQ(BPoint(10, 20), copy.DropPoint(&offset));
	EXPECT_EQ(BPoint(3, 4), offset);
	EXPECT_EQ(0x1234567890abcdefULL, reader.DragId());
	// A reply to a drag of no drag kept here answers nothing known.
	EXPECT_EQ(nullptr, copy.Previous());

	// Clearing must bring back the unset values: drag id 0, not dropped, and the null token rather
	// than 42.
	reader.ClearDelivery();
	EXPECT_EQ(0u, reader.DragId());
	EXPECT_FALSE(copy.WasDropped());
	EXPECT_EQ(B_NULL_TOKEN, reader.TargetToken());
}

TEST(MessageFlatten, AStreamReaderLearnsTheLengthFromTheHeader)
{
	BMessage message('SIZE');
	message.AddString("s", "some text");
	std::string flat = flattened(message);
	size_t size = 0;
	// One byte short of a header means "read more", not "bad data", so a stream reader can simply
	// try again.
	EXPECT_EQ(B_WOULD_BLOCK,
		announced_size(flat.data(), kHeaderSize - 1, &size));
	// The header alone is enough: the length passed covers none of the fields, yet the full size
	// is returned.
	ASSERT_EQ(B_OK, announced_size(flat.data(), kHeaderSize, &size));
	EXPECT_EQ(flat.size(), size);
	// The text has to be at least kHeaderSize long, so that it is refused for its content and not
	// for being short.
	EXPECT_EQ(B_BAD_DATA,
		announced_size("not a message at all, clearly not one"
					   "......................",
			kHeaderSize, &size));

	// A bigger buffer is fine: the message knows its own end.
	std::string padded = flat + std::string(10, 'x');
	BMessage copy;
	EXPECT_EQ(B_OK, copy.Unflatten(padded.data(), padded.size()));
	// The size passed is one byte too small, and Flatten must report that instead of writing a cut
	// message.
	EXPECT_EQ(B_BUFFER_OVERFLOW, message.Flatten(&padded[0], flat.size() - 1));
}

TEST(MessageFlatten, ARefKeepsThePathItCarries)
{
	// A ref from another process carries its folder's path; passing it on
	// must not lose it even where the folder is not known.
	const char* path = "/some/folder";
	// Value layout: 8 bytes device, 8 bytes directory, a byte saying that a name follows, then
	// name and path, each behind a 4-byte length. Here that makes 8 + 8 + 1 + 4 + 4 + 4 + 12 = 41
	// bytes.
	std::string value;
	int64 device = 3, directory = 44;
	value.append((const char*)&device, 8);
	value.append((const char*)&directory, 8);
	value += '\1';
	uint32 length = 4;
	value.append((const char*)&length, 4);
	value += "leaf";
	length = strlen(path);
	value.append((const char*)&length, 4);
	value += path;

	BMessage message;
	ASSERT_EQ(B_OK,
		message.AddData("refs", B_REF_TYPE, value.data(), value.size()));
	std::string flat = flattened(message);
	BMessage copy;
	ASSERT_EQ(B_OK, copy.Unflatten(flat.data(), flat.size()));
	entry_ref ref;
	ASSERT_EQ(B_OK, copy.FindRef("refs", &ref));
	EXPECT_EQ(entry_ref(3, 44, "leaf"), ref);
	// The ref compares equal without any mention of the path, so the path is searched for in the
	// bytes of the copy written anew.
	EXPECT_NE(std::string::npos, flattened(copy).find(path));
}

// #pragma mark - malformed input

namespace {

// Writes flattened messages by hand, so that each case can break exactly one
// rule of the format.
class Builder {
public:
	// Starts the bytes over and writes 56 of them: version at offset 4, byte order at 5, two
	// reserved bytes at 6, total size at 8, field count last. The count is written as given and
	// not compared with the fields added later, which lets a case lie about it.
	Builder& Header(uint32 what = 'TEST', uint32 fieldCount = 0,
		uint32 flags = 0)
	{
		fBytes.assign(kMagic, 4);
		Put<uint8>(kVersion);
		Put<uint8>(kByteOrder);
		Put<uint16>(0);
		// Holds the place of the total size until Done overwrites it.
		Put<uint32>(0);
		Put<uint32>(what);
		Put<uint32>(flags);
		for (int i = 0; i < 4; i++)
			Put<int32>(-1);
		for (int i = 0; i < 4; i++)
			Put<float>(0);
		Put<uint32>(fieldCount);
		return *this;
	}

	// Writes 12 bytes and the name. Flag 1 marks values of one fixed size, 0 values of varying
	// size. The caller must add as many values as count says, unless the mismatch is the point of
	// the case. The name length has 16 bits.
	Builder& Field(type_code type, const std::string& name, uint32 count,
		uint8 flags = 1)
	{
		Put<uint32>(type);
		Put<uint8>(flags);
		Put<uint8>(0);
		Put<uint16>(name.size());
		Put<uint32>(count);
		fBytes += name;
		return *this;
	}

	// Values carry a 4-byte length even in fixed-size fields, so an int32 takes 8 bytes.
	Builder& Value(const std::string& bytes)
	{
		Put<uint32>(bytes.size());
		fBytes += bytes;
		return *this;
	}

	// Appends the object's memory as it is, so T must be a plain type. Name T at the call: Put(1)
	// would append four bytes where Put<uint8>(1) appends one.
	template <typename T>
	Builder& Put(T value)
	{
		fBytes.append((const char*)&value, sizeof(T));
		return *this;
	}

	// Adds bytes without a length in front, for cases that write a false length themselves or
	// leave a tail.
	Builder& Raw(const std::string& bytes)
	{
		fBytes += bytes;
		return *this;
	}

	// Fills in the total size (unless told otherwise) and returns the bytes.
	std::string Done(int64 total = -1)
	{
		uint32 size = total < 0 ? fBytes.size() : (uint32)total;
		// Offset 8 exists only after Header has run, so Header must come first in the chain.
		memcpy(&fBytes[8], &size, 4);
		return fBytes;
	}

	std::string& bytes_of() { return fBytes; }

private:
	std::string fBytes;
};

template <typename T>
std::string
bytes_of(T value)
{
	return std::string((const char*)&value, sizeof(T));
}

// Builds a ref value with device 1 and directory 2. hasName is independent of name, so the two can
// contradict each other. ref_value("x", "/") is 27 bytes long.
std::string
ref_value(const std::string& name, const std::string& path, uint8 hasName = 1)
{
	std::string value = bytes_of<int64>(1) + bytes_of<int64>(2)
		+ bytes_of<uint8>(hasName) + bytes_of<uint32>(name.size()) + name
		+ bytes_of<uint32>(path.size()) + path;
	return value;
}

// Works from the inside out, wrapping a leaf the given number of times, so the result is levels +
// 1 messages deep. A wrapper adds 73 bytes: 56 header, 12 field, 1 name and 4 length.
std::string
nested_message(int levels)
{
	std::string flat = Builder().Header('LEAF').Done();
	for (int i = 0; i < levels; i++)
		flat = Builder()
				   .Header('NEST', 1)
				   .Field(B_MESSAGE_TYPE, "m", 1, 0)
				   .Value(flat)
				   .Done();
	return flat;
}

struct Malformed {
	const char* label;
	std::string bytes;
};

std::vector<Malformed>
malformed_cases()
{
	std::vector<Malformed> cases;
	auto add = [&](const char* label, std::string bytes) {
		cases.push_back({label, std::move(bytes)});
	};
	std::string valid = Builder().Header().Done();

	std::string bad = valid;
	bad[0] = 'X';
	add("wrong magic", bad);
	// Starting again from the valid bytes keeps the earlier damage out of the next case.
	bad = valid;
	bad[4] = 2;
	add("unknown version", bad);
	bad = valid;
	// Picks whichever mark this machine does not use, so the case holds on either byte order.
	bad[5] = kByteOrder == 'L' ? 'B' : 'L';
	add("other byte order", bad);
	bad = valid;
	bad[6] = 1;
	add("reserved header bytes", bad);
	add("total beyond the buffer", Builder().Header().Done(valid.size() + 1));
	add("total below the header", Builder().Header().Done(kHeaderSize - 1));
	add("total above the limit",
		Builder().Header().Done(kMaxFlattenedSize + 1));
	add("unknown delivery flag", Builder().Header('TEST', 0, 0x1000).Done());
	add("drag flag without its id",
		Builder().Header('TEST', 0, kFlagDragId).Done());
	add("absurd field count", Builder().Header('TEST', 0xffffffff).Done());
	add("field count beyond the fields",
		Builder()
			.Header('TEST', 2)
			.Field(B_INT32_TYPE, "a", 1)
			.Value(bytes_of<int32>(1))
			.Done());
	add("zero values",
		Builder().Header('TEST', 1).Field(B_INT32_TYPE, "a", 0).Done());
	// The count is chosen to overflow: 0x40000000 values of 4 bytes are 2^32, which is 0 in 32
	// bits and would seem to fit.
	add("absurd value count",
		Builder()
			.Header('TEST', 1)
			.Field(B_INT32_TYPE, "a", 0x40000000)
			.Value(bytes_of<int32>(1))
			.Done());
	// The value starts at offset 73. Adding 0xfffffff0 in 32 bits wraps round to 57, which lies
	// inside the buffer, so a check by plain addition would let it pass.
	add("absurd value length",
		Builder()
			.Header('TEST', 1)
			.Field(B_RAW_TYPE, "a", 1, 0)
			.Put<uint32>(0xfffffff0)
			.Raw("abcd")
			.Done());
	// Written with Put because Field would record the true length; here 500 bytes are claimed and
	// 5 follow.
	add("name longer than the rest",
		Builder()
			.Header('TEST', 1)
			.Put<uint32>(B_INT32_TYPE)
			.Put<uint8>(1)
			.Put<uint8>(0)
			.Put<uint16>(500)
			.Put<uint32>(1)
			.Raw("short")
			.Done());
	// The explicit length 3 keeps the zero byte and the b after it; a plain literal would end at
	// "a".
	add("name with a NUL byte",
		Builder()
			.Header('TEST', 1)
			.Field(B_INT32_TYPE, std::string("a\0b", 3), 1)
			.Value(bytes_of<int32>(1))
			.Done());
	add("duplicate names",
		Builder()
			.Header('TEST', 2)
			.Field(B_INT32_TYPE, "a", 1)
			.Value(bytes_of<int32>(1))
			.Field(B_INT32_TYPE, "a", 1)
			.Value(bytes_of<int32>(2))
			.Done());
	// 0x81 is the ordinary fixed-size bit plus one unknown bit, so nothing else about the field is
	// wrong.
	add("unknown field flag",
		Builder()
			.Header('TEST', 1)
			.Field(B_INT32_TYPE, "a", 1, 0x81)
			.Value(bytes_of<int32>(1))
			.Done());
	add("the wildcard type",
		Builder()
			.Header('TEST', 1)
			.Field(B_ANY_TYPE, "a", 1, 0)
			.Value("x")
			.Done());
	add("int32 of three bytes",
		Builder()
			.Header('TEST', 1)
			.Field(B_INT32_TYPE, "a", 1)
			.Value("abc")
			.Done());
	add("known fixed type marked variable",
		Builder()
			.Header('TEST', 1)
			.Field(B_INT32_TYPE, "a", 1, 0)
			.Value(bytes_of<int32>(1))
			.Done());
	// A raw type has no size of its own, so the conflict is only between the values: 2 bytes, then
	// 3.
	add("fixed field with two sizes",
		Builder()
			.Header('TEST', 1)
			.Field(B_RAW_TYPE, "a", 2, 1)
			.Value("ab")
			.Value("abc")
			.Done());
	add("bool of value 2",
		Builder()
			.Header('TEST', 1)
			.Field(B_BOOL_TYPE, "a", 1)
			.Value("\2")
			.Done());
	// Value appends just the characters of the string, so these 3 bytes really have no zero at the
	// end.
	add("string without terminator",
		Builder()
			.Header('TEST', 1)
			.Field(B_STRING_TYPE, "a", 1, 0)
			.Value("abc")
			.Done());
	add("empty string value",
		Builder()
			.Header('TEST', 1)
			.Field(B_STRING_TYPE, "a", 1, 0)
			.Value("")
			.Done());
	add("ref name with a slash",
		Builder()
			.Header('TEST', 1)
			.Field(B_REF_TYPE, "r", 1, 0)
			.Value(ref_value("../etc", ""))
			.Done());
	add("ref with a relative path",
		Builder()
			.Header('TEST', 1)
			.Field(B_REF_TYPE, "r", 1, 0)
			.Value(ref_value("x", "tmp"))
			.Done());
	add("ref name too long",
		Builder()
			.Header('TEST', 1)
			.Field(B_REF_TYPE, "r", 1, 0)
			.Value(ref_value(std::string(256, 'n'), ""))
			.Done());
	add("ref without name but with name bytes",
		Builder()
			.Header('TEST', 1)
			.Field(B_REF_TYPE, "r", 1, 0)
			.Value(ref_value("x", "", 0))
			.Done());
	// The z is counted in the value's length, so the field is consistent and only the reader of
	// the ref can notice the extra byte.
	add("ref with trailing bytes",
		Builder()
			.Header('TEST', 1)
			.Field(B_REF_TYPE, "r", 1, 0)
			.Value(ref_value("x", "/") + "z")
			.Done());
	// 20 of 27 bytes remain: device, directory and flag take 17, and the name's length is cut
	// after 3 of its 4 bytes.
	add("ref cut short",
		Builder()
			.Header('TEST', 1)
			.Field(B_REF_TYPE, "r", 1, 0)
			.Value(ref_value("x", "/").substr(0, 20))
			.Done());
	add("corrupt nested message",
		Builder()
			.Header('TEST', 1)
			.Field(B_MESSAGE_TYPE, "m", 1, 0)
			.Value("TbMs and then nonsense")
			.Done());
	// Padding after a top-level message is accepted, but a nested one must fill its value exactly.
	std::string nestedTail = Builder().Header().Done() + "junk";
	add("nested message with bytes after its end",
		Builder()
			.Header('TEST', 1)
			.Field(B_MESSAGE_TYPE, "m", 1, 0)
			.Value(nestedTail)
			.Done());
	// The outer message is well formed, so the fault shows only if nested messages are checked by
	// the same rules.
	std::string nestedTwice = Builder()
								  .Header('TEST', 2)
								  .Field(B_INT32_TYPE, "a", 1)
								  .Value(bytes_of<int32>(1))
								  .Field(B_INT32_TYPE, "a", 1)
								  .Value(bytes_of<int32>(2))
								  .Done();
	add("nested message with duplicate names",
		Builder()
			.Header('TEST', 1)
			.Field(B_MESSAGE_TYPE, "m", 1, 0)
			.Value(nestedTwice)
			.Done());
	add("nesting beyond the depth limit", nested_message(kMaxMessageDepth));
	// Done counts the tail in the total, so these bytes belong to the message, unlike padding
	// behind its end.
	add("bytes after the last field",
		Builder()
			.Header('TEST', 1)
			.Field(B_INT32_TYPE, "a", 1)
			.Value(bytes_of<int32>(1))
			.Raw("tail")
			.Done());
	return cases;
}

} // namespace

TEST(MessageFlatten, TheBuilderWritesWhatTheReaderAccepts)
{
	// The malformed cases below break a form that is otherwise accepted.
	std::string flat = Builder()
						   .Header('TEST', 2)
						   .Field(B_INT32_TYPE, "a", 1)
						   .Value(bytes_of<int32>(7))
						   .Field(B_REF_TYPE, "r", 1, 0)
						   .Value(ref_value("x", "/tmp"))
						   .Done();
	BMessage message;
	ASSERT_EQ(B_OK, message.Unflatten(flat.data(), flat.size()));
	EXPECT_EQ(7, message.FindInt32("a"));
	BMessage deepest;
	// One wrapper fewer than the refused case: with the leaf this is exactly kMaxMessageDepth
	// messages, which must still be read.
	std::string deep = nested_message(kMaxMessageDepth - 1);
	EXPECT_EQ(B_OK, deepest.Unflatten(deep.data(), deep.size()));
}

TEST(MessageFlatten, MalformedInputFailsCleanly)
{
	for (const Malformed& input : malformed_cases()) {
		SCOPED_TRACE(input.label);
		// Starts with contents, so the checks below show that a failed Unflatten leaves an empty
		// message with what 0 and neither old nor half-read data.
		BMessage message('OLD!');
		message.AddInt32("old", 1);
		// An exact-size heap copy lets the address sanitizer see overreads.
		std::vector<char> bytes(input.bytes.begin(), input.bytes.end());
		EXPECT_NE(B_OK, message.Unflatten(bytes.data(), bytes.size()));
		EXPECT_TRUE(message.IsEmpty());
		EXPECT_EQ(0u, message.what);
	}
	BMessage message;
	EXPECT_EQ(B_BAD_VALUE, message.Unflatten(NULL, 10));
}

// Mixes fixed, string, ref, nested and raw fields, so that the cuts fall inside different kinds of
// value.
TEST(MessageFlatten, EveryTruncationFails)
{
	BMessage inner('INNR');
	inner.AddString("s", "inner text");
	BMessage message('FULL');
	message.AddInt32("i", 1);
	message.AddString("s", "text");
	entry_ref ref(1, 2, "leaf");
	message.AddRef("r", &ref);
	message.AddMessage("m", &inner);
	message.AddData("raw", B_RAW_TYPE, "abc", 3, false);
	std::string flat = flattened(message);

	for (size_t length = 0; length < flat.size(); length++) {
		SCOPED_TRACE(length);
		std::vector<char> cut(flat.begin(), flat.begin() + length);
		BMessage copy;
		EXPECT_NE(B_OK, copy.Unflatten(cut.data(), cut.size()));
		// Also when the header claims the shorter length: then the fields
		// themselves must notice.
		if (length >= 12) {
			// From 12 bytes on the size at offset 8 is complete and can be rewritten. Without this
			// the claimed total would exceed the buffer and the fields might never be looked at.
			uint32 total = length;
			memcpy(cut.data() + 8, &total, 4);
			EXPECT_NE(B_OK, copy.Unflatten(cut.data(), cut.size()));
		}
	}
}

TEST(MessageFlatten, TooDeepANestingCannotBeBuilt)
{
	BMessage message('NEST');
	status_t status = B_OK;
	// Wraps the message once more per round until AddMessage refuses. The bound ends the loop if
	// it never does, and the check after it then fails.
	for (int i = 0; i < kMaxMessageDepth + 2 && status == B_OK; i++) {
		BMessage outer('NEST');
		status = outer.AddMessage("m", &message);
		// Replaced only on success, so after the loop message is the deepest nesting that was
		// accepted, and that one must still survive a round trip.
		if (status == B_OK)
			message = outer;
	}
	EXPECT_NE(B_OK, status);
	std::string flat = flattened(message);
	BMessage copy;
	EXPECT_EQ(B_OK, copy.Unflatten(flat.data(), flat.size()));
}
