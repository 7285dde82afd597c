/*
 * Wraps a std::string behind an interface that counts in int32 and takes C strings, BStrings or
 * single characters. The text lives in one private member that the inline getters read directly.
 * Methods that change the text return a BString reference, so calls can be chained.
 */
#ifndef _B_STRING_H
#define _B_STRING_H

#include <SupportDefs.h>

#include <string>

// A text string. It always holds a zero-terminated buffer, so String() is
// never NULL; the empty string is "".
class BString {
public:
	BString();
	// Not explicit, so a C string converts by itself wherever a const BString& is expected.
	BString(const char* string);
	BString(const char* string, int32 maxLength);
	BString(const BString& other);
	// Being noexcept lets std::vector move its strings when it grows, instead of copying them.
	BString(BString&& other) noexcept;
	~BString();

	// The pointer belongs to fText: changing or destroying the string can leave it dangling, so
	// copy the text to keep it longer.
	const char* String() const { return fText.c_str(); }
	// Counts bytes, not characters, without the terminating zero: "é" in UTF-8 gives 2.
	int32 Length() const { return (int32)fText.size(); }
	bool IsEmpty() const { return fText.empty(); }

	BString& operator=(const BString& other);
	BString& operator=(BString&& other) noexcept;
	BString& operator=(const char* string);
	BString& operator=(char c);

	BString& SetTo(const char* string);
	BString& SetTo(const char* string, int32 maxLength);
	BString& SetTo(const BString& other);
	BString& SetTo(char c, int32 count);

	BString& operator+=(const BString& other);
	BString& operator+=(const char* string);
	BString& operator+=(char c);
	BString& Append(const BString& other);
	BString& Append(const char* string);
	BString& Append(const char* string, int32 length);
	BString& Append(char c, int32 count);
	BString& Prepend(const char* string);
	BString& Prepend(const BString& other);
	BString& Insert(const char* string, int32 position);

	BString& Truncate(int32 newLength, bool lazy = true);
	BString& Remove(int32 from, int32 length);
	BString& ReplaceAll(const char* replaceThis, const char* withThis);

	BString& CopyInto(BString& into, int32 fromOffset, int32 length) const;
	void CopyInto(char* into, int32 fromOffset, int32 length) const;

	int32 FindFirst(const char* string, int32 fromOffset = 0) const;
	int32 FindFirst(char c, int32 fromOffset = 0) const;
	int32 FindLast(const char* string) const;
	int32 FindLast(char c) const;

	bool StartsWith(const char* string) const;
	bool EndsWith(const char* string) const;

	int Compare(const BString& other) const;
	int Compare(const char* string) const;
	int Compare(const BString& other, int32 length) const;
	int ICompare(const BString& other) const;
	int ICompare(const char* string) const;

	bool operator==(const BString& other) const;
	bool operator!=(const BString& other) const { return !(*this == other); }
	bool operator<(const BString& other) const;
	bool operator<=(const BString& other) const;
	bool operator>(const BString& other) const;
	bool operator>=(const BString& other) const;
	bool operator==(const char* string) const;
	bool operator!=(const char* string) const { return !(*this == string); }

	char operator[](int32 index) const;
	char ByteAt(int32 index) const;

	// Formats like printf; returns *this.
	BString& SetToFormat(const char* format, ...)
		__attribute__((format(printf, 2, 3)));
	BString& operator<<(const char* string);
	BString& operator<<(const BString& string);
	BString& operator<<(char c);
	BString& operator<<(int32 value);
	BString& operator<<(uint32 value);
	BString& operator<<(int64 value);
	BString& operator<<(uint64 value);
	// A double such as 1.5 converts equally well to several of these number types, so the call is
	// ambiguous; 1.5f picks this one.
	BString& operator<<(float value);

private:
	std::string fText;
};

// Inside BString's methods the member of the same name hides this function, so a call there needs
// ::Compare.
int Compare(const BString& a, const BString& b);
int ICompare(const BString& a, const BString& b);

#endif
