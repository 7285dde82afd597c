/*
 * Pins down how BMessage keeps named fields, each with one type and an ordered list of values. The
 * tests fill messages through the Add methods, then check values together with exact status codes,
 * because those codes tell a missing name, a wrong type and a bad index apart. The typed methods
 * share one template, expect_typed_family, which takes them as member pointers and runs the same
 * steps on each type. Nothing is sent, so no looper or application is needed.
 */
#include <Entry.h>
#include <Message.h>
#include <Node.h>

#include <gtest/gtest.h>

#include <cstring>

TEST(MessageFields, ValuesKeepInsertionOrderAndNamesToo)
{
	BMessage message('TEST');
	ASSERT_EQ(B_OK, message.AddInt32("b", 1));
	ASSERT_EQ(B_OK, message.AddString("a", "x"));
	ASSERT_EQ(B_OK, message.AddInt32("b", 2));
	ASSERT_EQ(B_OK, message.AddInt32("b", 3));

	char* name;
	type_code type;
	int32 count;
	// "b" was added three times with "a" in between, yet it is one field of three values, and it
	// comes first because its name was added first.
	ASSERT_EQ(B_OK, message.GetInfo(B_ANY_TYPE, 0, &name, &type, &count));
	EXPECT_STREQ("b", name);
	EXPECT_EQ((type_code)B_INT32_TYPE, type);
	EXPECT_EQ(3, count);
	ASSERT_EQ(B_OK, message.GetInfo(B_ANY_TYPE, 1, &name, &type, &count));
	EXPECT_STREQ("a", name);
	EXPECT_EQ(B_BAD_INDEX, message.GetInfo(B_ANY_TYPE, 2, &name, &type));
	// A type that no field has gives B_BAD_TYPE, whereas an index past the last name gives
	// B_BAD_INDEX.
	EXPECT_EQ(B_BAD_TYPE, message.GetInfo(B_BOOL_TYPE, 0, &name, &type));
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));
	EXPECT_EQ(1, message.CountNames(B_STRING_TYPE));

	for (int32 i = 0; i < 3; i++)
		EXPECT_EQ(i + 1, message.FindInt32("b", i));
}

TEST(MessageFields, FindFailuresLeaveTheOutputAlone)
{
	BMessage message;
	message.AddInt32("n", 7);
	int32 value = 42;
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindInt32("missing", &value));
	// The field holds an int32, so the type mismatch is reported although the output pointer is
	// null.
	EXPECT_EQ(B_BAD_TYPE, message.FindString("n", (const char**)NULL));
	EXPECT_EQ(B_BAD_INDEX, message.FindInt32("n", 1, &value));
	EXPECT_EQ(B_BAD_INDEX, message.FindInt32("n", -1, &value));
	// Three failed calls were given this variable, and none of them wrote to it.
	EXPECT_EQ(42, value);

	// These short forms return no status: a failure reads as null or 0, and 0 could also be a
	// stored value. The Get forms return the caller's default instead.
	EXPECT_EQ(NULL, message.FindString("missing"));
	EXPECT_EQ(NULL, message.FindString("n"));
	EXPECT_EQ(0, message.FindInt32("missing"));
	EXPECT_STREQ("dflt", message.GetString("missing", "dflt"));
	EXPECT_EQ(5, message.GetInt32("missing", 5));
	EXPECT_TRUE(message.GetBool("missing", true));
}

TEST(MessageFields, AddingAnotherTypeToAFieldFails)
{
	BMessage message;
	message.AddInt32("n", 1);
	EXPECT_EQ(B_BAD_TYPE, message.AddString("n", "text"));
	// Even a wider integer is refused; values are not converted to the field's type.
	EXPECT_EQ(B_BAD_TYPE, message.AddInt64("n", 1));
	int32 count = 0;
	message.GetInfo("n", NULL, &count);
	EXPECT_EQ(1, count);

	// Raw data of a known type must have its layout.
	EXPECT_EQ(B_BAD_VALUE, message.AddData("x", B_INT32_TYPE, "abc", 3));
	// A string's size includes its terminating zero. Three bytes of "abc" lack it, while four take
	// in the one that ends the literal.
	EXPECT_EQ(B_BAD_VALUE, message.AddData("s", B_STRING_TYPE, "abc", 3));
	EXPECT_EQ(B_OK, message.AddData("s", B_STRING_TYPE, "abc", 4));
	EXPECT_STREQ("abc", message.FindString("s"));
	// B_ANY_TYPE is a wildcard for lookups and cannot be the type of a stored field.
	EXPECT_EQ(B_BAD_TYPE, message.AddData("any", B_ANY_TYPE, "a", 1));
	EXPECT_EQ(B_BAD_VALUE, message.AddString(NULL, "a"));
}

TEST(MessageFields, FixedSizeRawFieldsKeepOneSize)
{
	BMessage message;
	// The last argument makes the field fixed in size: its first value sets 2 bytes, so 3 bytes
	// are refused. With false, each value keeps its own size.
	ASSERT_EQ(B_OK, message.AddData("raw", 'TEST', "ab", 2, true));
	EXPECT_EQ(B_BAD_VALUE, message.AddData("raw", 'TEST', "abc", 3, true));
	ASSERT_EQ(B_OK, message.AddData("var", 'TEST', "ab", 2, false));
	EXPECT_EQ(B_OK, message.AddData("var", 'TEST', "abc", 3, false));
	const void* data;
	ssize_t size;
	ASSERT_EQ(B_OK, message.FindData("var", 'TEST', 1, &data, &size));
	EXPECT_EQ(3, size);
	EXPECT_EQ(0, memcmp(data, "abc", 3));
	ASSERT_EQ(B_OK, message.FindData("var", B_ANY_TYPE, 0, &data, &size));
	EXPECT_EQ(2, size);
}

TEST(MessageFields, ReplaceNeedsAnExistingValueOfTheType)
{
	BMessage message;
	message.AddString("s", "one");
	message.AddString("s", "two");
	EXPECT_EQ(B_OK, message.ReplaceString("s", 1, "second"));
	EXPECT_STREQ("second", message.FindString("s", 1));
	EXPECT_STREQ("one", message.FindString("s", 0));
	// Index 2 is just past the two values; Replace does not append.
	EXPECT_EQ(B_BAD_INDEX, message.ReplaceString("s", 2, "x"));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.ReplaceString("t", "x"));
	EXPECT_EQ(B_BAD_TYPE, message.ReplaceInt32("s", 1));

	message.AddBool("b", false);
	EXPECT_EQ(B_OK, message.ReplaceBool("b", true));
	EXPECT_TRUE(message.GetBool("b"));
}

namespace {

template <typename Found, typename T>
bool
same_value(const Found& found, const T& given)
{
	return found == given;
}

// Node references are added by pointer but found as objects, so the pointer is followed for the
// comparison. This plain function is preferred over the template when both fit.
bool
same_value(const node_ref& found, const node_ref* given)
{
	return found == *given;
}

// One type's Add, Replace and Find: the field gets the type's code, a
// replaced value reads back, the value beside it stays, and a field of
// another type is refused.
template <typename T, typename Found>
void
expect_typed_family(type_code type, T first, T later,
	status_t (BMessage::*add)(const char*, T),
	status_t (BMessage::*replace)(const char*, int32, T),
	status_t (BMessage::*find)(const char*, int32, Found*) const)
{
	BMessage message;
	ASSERT_EQ(B_OK, (message.*add)("f", first));
	ASSERT_EQ(B_OK, (message.*add)("f", first));
	EXPECT_EQ(B_OK, (message.*replace)("f", 1, later));
	type_code stored = 0;
	EXPECT_EQ(B_OK, message.GetInfo("f", &stored));
	EXPECT_EQ(type, stored);
	// Found can differ from T: a const void* goes in and a void* comes out.
	Found value{};
	EXPECT_EQ(B_OK, (message.*find)("f", 1, &value));
	EXPECT_TRUE(same_value(value, later));
	EXPECT_EQ(B_OK, (message.*find)("f", 0, &value));
	EXPECT_TRUE(same_value(value, first));
	message.AddString("s", "text");
	EXPECT_EQ(B_BAD_TYPE, (message.*replace)("s", 0, later));
}

} // namespace

TEST(MessageFields, EveryTypedFamilyKeepsItsOwnType)
{
	SCOPED_TRACE("each type in turn");
	expect_typed_family<BRect, BRect>(B_RECT_TYPE, BRect(0, 0, 1, 1),
		BRect(2, 3, 4, 5), &BMessage::AddRect, &BMessage::ReplaceRect,
		&BMessage::FindRect);
	expect_typed_family<BPoint, BPoint>(B_POINT_TYPE, BPoint(1, 2),
		BPoint(3, 4), &BMessage::AddPoint, &BMessage::ReplacePoint,
		&BMessage::FindPoint);
	// The types are spelled out because literals such as -1 are int, which would contradict the
	// method pointers if T were deduced.
	expect_typed_family<int8, int8>(B_INT8_TYPE, -1, 7, &BMessage::AddInt8,
		&BMessage::ReplaceInt8, &BMessage::FindInt8);
	// Unsigned rows replace with the type's largest value, here 255, which a narrower store would
	// not give back.
	expect_typed_family<uint8, uint8>(B_UINT8_TYPE, 1, 255, &BMessage::AddUInt8,
		&BMessage::ReplaceUInt8, &BMessage::FindUInt8);
	expect_typed_family<int16, int16>(B_INT16_TYPE, -300, 300,
		&BMessage::AddInt16, &BMessage::ReplaceInt16, &BMessage::FindInt16);
	expect_typed_family<uint16, uint16>(B_UINT16_TYPE, 1, 65535,
		&BMessage::AddUInt16, &BMessage::ReplaceUInt16, &BMessage::FindUInt16);
	expect_typed_family<int32, int32>(B_INT32_TYPE, -70000, 70000,
		&BMessage::AddInt32, &BMessage::ReplaceInt32, &BMessage::FindInt32);
	expect_typed_family<uint32, uint32>(B_UINT32_TYPE, 1, 0xffffffff,
		&BMessage::AddUInt32, &BMessage::ReplaceUInt32, &BMessage::FindUInt32);
	expect_typed_family<int64, int64>(B_INT64_TYPE, -1, 1LL << 40,
		&BMessage::AddInt64, &BMessage::ReplaceInt64, &BMessage::FindInt64);
	expect_typed_family<uint64, uint64>(B_UINT64_TYPE, 1, ~0ULL,
		&BMessage::AddUInt64, &BMessage::ReplaceUInt64, &BMessage::FindUInt64);
	expect_typed_family<bool, bool>(B_BOOL_TYPE, false, true,
		&BMessage::AddBool, &BMessage::ReplaceBool, &BMessage::FindBool);
	// 0.5 and -2.25 are exact in binary, so comparing with == is reliable.
	expect_typed_family<float, float>(B_FLOAT_TYPE, 0.5f, -2.25f,
		&BMessage::AddFloat, &BMessage::ReplaceFloat, &BMessage::FindFloat);
	expect_typed_family<double, double>(B_DOUBLE_TYPE, 0.5, 1e300,
		&BMessage::AddDouble, &BMessage::ReplaceDouble, &BMessage::FindDouble);
	expect_typed_family<rgb_color, rgb_color>(B_RGB_COLOR_TYPE,
		make_color(1, 2, 3), make_color(4, 5, 6, 7), &BMessage::AddColor,
		&BMessage::ReplaceColor, &BMessage::FindColor);
	// Only the address is stored and compared; the variable is never read.
	int here;
	expect_typed_family<const void*, void*>(B_POINTER_TYPE, NULL, &here,
		&BMessage::AddPointer, &BMessage::ReplacePointer,
		&BMessage::FindPointer);
	BMessenger someone;
	// The numbers only make this messenger differ from the default one; nothing is sent to it.
	someone.SetTo(1, 2, 3);
	expect_typed_family<BMessenger, BMessenger>(B_MESSENGER_TYPE, BMessenger(),
		someone, &BMessage::AddMessenger, &BMessage::ReplaceMessenger,
		&BMessage::FindMessenger);
	node_ref folder(1, 2), file(3, 4);
	expect_typed_family<const node_ref*, node_ref>(B_NODE_REF_TYPE, &folder,
		&file, &BMessage::AddNodeRef, &BMessage::ReplaceNodeRef,
		&BMessage::FindNodeRef);
}

TEST(MessageFields, HasChecksTheType)
{
	BMessage message;
	message.AddBool("b", true);
	message.AddInt64("i", 1);
	EXPECT_TRUE(message.HasBool("b"));
	EXPECT_FALSE(message.HasBool("i"));
	EXPECT_TRUE(message.HasInt64("i"));
	// The field has one value, at index 0, so index 1 does not exist.
	EXPECT_FALSE(message.HasInt64("i", 1));
	EXPECT_FALSE(message.HasInt64("b"));
}

TEST(MessageFields, RemoveValuesAndNames)
{
	BMessage message;
	message.AddInt32("a", 1);
	message.AddInt32("a", 2);
	message.AddInt32("b", 3);
	message.AddInt32("c", 4);

	EXPECT_EQ(B_OK, message.RemoveData("a", 0));
	// The later values move down: 2 is now at index 0, and index 1 is out of range.
	EXPECT_EQ(2, message.FindInt32("a"));
	EXPECT_EQ(B_BAD_INDEX, message.RemoveData("a", 1));
	// Taking the last value removes the field as well, so three names become two.
	EXPECT_EQ(B_OK, message.RemoveData("a"));
	EXPECT_FALSE(message.HasInt32("a"));
	EXPECT_EQ(2, message.CountNames(B_ANY_TYPE));

	// The index of names stays right after removals in the middle.
	EXPECT_EQ(B_OK, message.RemoveName("b"));
	EXPECT_EQ(B_NAME_NOT_FOUND, message.RemoveName("b"));
	EXPECT_EQ(4, message.FindInt32("c"));

	EXPECT_EQ(B_OK, message.Rename("c", "d"));
	EXPECT_EQ(4, message.FindInt32("d"));
	EXPECT_FALSE(message.HasData("c"));
	message.AddInt32("e", 5);
	// Renaming onto an existing name fails and does not merge or overwrite.
	EXPECT_EQ(B_NAME_IN_USE, message.Rename("d", "e"));

	message.what = 'KEEP';
	// Only the fields go; the message code stays.
	EXPECT_EQ(B_OK, message.MakeEmpty());
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ((uint32)'KEEP', message.what);
}

TEST(MessageFields, CopiesAreDeep)
{
	BMessage inner('INNR');
	inner.AddString("leaf", "value");
	BMessage original('ORIG');
	original.AddString("s", "text");
	original.AddMessage("inner", &inner);

	BMessage copy(original);
	BMessage assigned;
	// Assignment replaces the whole content, so this field must be gone afterwards.
	assigned.AddInt32("old", 1);
	assigned = original;
	// Changes made after copying would show in the copies if they shared storage with the
	// original.
	original.ReplaceString("s", "changed");
	original.RemoveName("inner");

	for (BMessage* message : {&copy, &assigned}) {
		EXPECT_EQ((uint32)'ORIG', message->what);
		EXPECT_STREQ("text", message->FindString("s"));
		EXPECT_FALSE(message->HasData("old"));
		BMessage found;
		ASSERT_EQ(B_OK, message->FindMessage("inner", &found));
		EXPECT_EQ((uint32)'INNR', found.what);
		EXPECT_STREQ("value", found.FindString("leaf"));
	}
}

TEST(MessageFields, RefsByIndexFailPastTheLast)
{
	BMessage message(B_SIMPLE_DATA);
	entry_ref first(3, 10, "a.txt");
	entry_ref second(3, 11, "b");
	message.AddRef("refs", &first);
	message.AddRef("refs", &second);

	entry_ref ref;
	ASSERT_EQ(B_OK, message.FindRef("refs", 0, &ref));
	EXPECT_EQ(first, ref);
	ASSERT_EQ(B_OK, message.FindRef("refs", 1, &ref));
	EXPECT_EQ(second, ref);
	EXPECT_EQ(B_BAD_INDEX, message.FindRef("refs", 2, &ref));
	// The failed lookup left the last found reference in place.
	EXPECT_EQ(second, ref);
	EXPECT_EQ(B_NAME_NOT_FOUND, message.FindRef("other", 0, &ref));

	// A leaf name with a separator is no leaf name.
	entry_ref bad(3, 10, "../x");
	EXPECT_EQ(B_BAD_VALUE, message.AddRef("refs", &bad));
}

TEST(MessageFields, HasSameDataComparesValuesAndOptionallyOrder)
{
	BMessage a, b;
	a.AddInt32("x", 1);
	a.AddString("y", "t");
	b.AddString("y", "t");
	b.AddInt32("x", 1);
	EXPECT_TRUE(a.HasSameData(b));
	// Passing false makes the order of fields count: x before y here, y before x there.
	EXPECT_FALSE(a.HasSameData(b, false));
	b.ReplaceInt32("x", 2);
	EXPECT_FALSE(a.HasSameData(b));
}

TEST(MessageFields, SystemCodes)
{
	EXPECT_TRUE(BMessage(B_QUIT_REQUESTED).IsSystem());
	EXPECT_FALSE(BMessage(B_SIMPLE_DATA).IsSystem());
	// A leading underscore alone does not make a system code.
	EXPECT_FALSE(BMessage('_ab1').IsSystem());
}
