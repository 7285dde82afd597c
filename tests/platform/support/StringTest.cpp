#include <String.h>

#include <gtest/gtest.h>

TEST(StringTest, NeverNullAndCopies)
{
	BString empty;
	ASSERT_NE(empty.String(), nullptr);
	EXPECT_STREQ(empty.String(), "");
	BString fromNull((const char*)NULL);
	EXPECT_TRUE(fromNull.IsEmpty());

	BString a("folder");
	BString b(a);
	b << "/x" << (int32)7;
	EXPECT_STREQ(a.String(), "folder");
	EXPECT_STREQ(b.String(), "folder/x7");
	EXPECT_EQ(BString("abc", 2), "ab");
}

TEST(StringTest, FindReplaceAndCompare)
{
	BString s("a.b.c");
	EXPECT_EQ(s.FindFirst('.'), 1);
	EXPECT_EQ(s.FindLast("."), 3);
	s.ReplaceAll(".", "::");
	EXPECT_EQ(s, "a::b::c");
	s.Truncate(1);
	EXPECT_EQ(s, "a");
	EXPECT_LT(BString("Zeta").Compare("alpha"), 0);
	EXPECT_EQ(BString().SetToFormat("%d-%s", 3, "x"), "3-x");

	// What to replace may be taken from the string itself.
	BString twice("abcabc");
	twice.ReplaceAll(twice.String() + 3, "x");
	EXPECT_EQ(twice, "xx");
}
