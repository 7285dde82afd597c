/*
 * Checks BString as a value type: null and empty input, independent copies, comparison, appending
 * of numbers, and searching and replacing. Results are compared as plain C strings or through its
 * own operators.
 */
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
	// Appending to the copy must leave a unchanged, whether or not the two share storage.
	b << "/x" << (int32)7;
	EXPECT_STREQ(a.String(), "folder");
	EXPECT_STREQ(b.String(), "folder/x7");
	EXPECT_EQ(BString("abc", 2), "ab");
}

TEST(StringTest, ComparesInByteOrder)
{
	struct Case {
		const char* a;
		const char* b;
		// Only the sign counts. "Zeta" sorts before "alpha" because the byte 'Z' (0x5A) is less
		// than 'a' (0x61).
		int order;
	} cases[] = {
		{"a", "b", -1},
		{"b", "a", 1},
		{"same", "same", 0},
		{"", "x", -1},
		{"Zeta", "alpha", -1},
		{"ab", "abc", -1},
	};
	for (const Case& test : cases) {
		BString a(test.a), b(test.b);
		SCOPED_TRACE(std::string(test.a) + " vs " + test.b);
		EXPECT_EQ(a < b, test.order < 0);
		EXPECT_EQ(a <= b, test.order <= 0);
		EXPECT_EQ(a > b, test.order > 0);
		EXPECT_EQ(a >= b, test.order >= 0);
		EXPECT_EQ(a == b, test.order == 0);
	}
}

TEST(StringTest, AppendsEveryKindOfValueAndReadsBytes)
{
	BString s;
	s << "n=" << BString("v") << ' ' << (int32)-3 << ' ' << (uint32)4000000000u
	  << ' ' << (int64)-5000000000LL << ' ' << (uint64)6 << ' ' << 1.5f;
	// 4000000000 does not fit an int32, so this also shows that unsigned values keep their type. A
	// float is written with two decimals.
	EXPECT_STREQ(s.String(), "n=v -3 4000000000 -5000000000 6 1.50");
	EXPECT_EQ(s[0], 'n');
	EXPECT_EQ(s[2], 'v');
	// An index outside the string, on either side, reads as NUL.
	EXPECT_EQ(s[-1], '\0');
	EXPECT_EQ(s[s.Length()], '\0');
	EXPECT_TRUE(s.StartsWith("n=v"));
	EXPECT_FALSE(s.StartsWith("v"));
	EXPECT_TRUE(s.StartsWith(""));
	EXPECT_FALSE(BString("ab").StartsWith("abc"));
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
	// The pattern is the second "abc" inside twice's own buffer, so changing that buffer before
	// the pattern is done with would spoil the search. Both halves must match.
	twice.ReplaceAll(twice.String() + 3, "x");
	EXPECT_EQ(twice, "xx");
}
