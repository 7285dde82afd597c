/*
 * Keeps the text in a std::string, fText, and counts lengths and positions in bytes, not
 * characters. Constructors and assignments lead to SetTo or straight to fText, the += and <<
 * operators to Append or fText. Editing methods return the string itself so that calls can be
 * chained, and take a NULL text as empty or as nothing to do. Ordering rests on strcmp, so it goes
 * by bytes and ends at the first NUL.
 */
#include <String.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

// The bytes of string before its NUL, or maxLength when no NUL comes sooner: "hello" gives 3 for a
// limit of 3 and 5 for a limit of 10. The text needs no terminator within maxLength, as memchr
// looks no further.
size_t
bounded_length(const char* string, int32 maxLength)
{
	if (string == NULL || maxLength <= 0)
		return 0;
	const void* end = memchr(string, 0, (size_t)maxLength);
	return end != NULL ? (size_t)((const char*)end - string)
					   : (size_t)maxLength;
}

} // namespace

BString::BString()
{
}

BString::BString(const char* string)
{
	SetTo(string);
}

BString::BString(const char* string, int32 maxLength)
{
	SetTo(string, maxLength);
}

BString::BString(const BString& other) :
	fText(other.fText)
{
}

BString::BString(BString&& other) noexcept :
	fText(std::move(other.fText))
{
}

BString::~BString()
{
}

BString&
BString::operator=(const BString& other)
{
	fText = other.fText;
	return *this;
}

BString&
BString::operator=(BString&& other) noexcept
{
	fText = std::move(other.fText);
	return *this;
}

BString&
BString::operator=(const char* string)
{
	return SetTo(string);
}

BString&
BString::operator=(char c)
{
	fText.assign(1, c);
	return *this;
}

BString&
BString::SetTo(const char* string)
{
	if (string == NULL)
		fText.clear();
	else
		fText.assign(string);
	return *this;
}

BString&
BString::SetTo(const char* string, int32 maxLength)
{
	// bounded_length gives 0 for NULL, but assign still needs a valid pointer, hence the "".
	fText.assign(string != NULL ? string : "",
		bounded_length(string, maxLength));
	return *this;
}

BString&
BString::SetTo(const BString& other)
{
	fText = other.fText;
	return *this;
}

BString&
BString::SetTo(char c, int32 count)
{
	// A negative count would turn into a huge size_t, so it empties the string instead.
	fText.assign(count > 0 ? (size_t)count : 0, c);
	return *this;
}

BString&
BString::operator+=(const BString& other)
{
	fText += other.fText;
	return *this;
}

BString&
BString::operator+=(const char* string)
{
	return Append(string);
}

BString&
BString::operator+=(char c)
{
	fText += c;
	return *this;
}

BString&
BString::Append(const BString& other)
{
	fText += other.fText;
	return *this;
}

BString&
BString::Append(const char* string)
{
	if (string != NULL)
		fText += string;
	return *this;
}

BString&
BString::Append(const char* string, int32 length)
{
	if (string != NULL)
		fText.append(string, bounded_length(string, length));
	return *this;
}

BString&
BString::Append(char c, int32 count)
{
	if (count > 0)
		fText.append((size_t)count, c);
	return *this;
}

BString&
BString::Prepend(const char* string)
{
	if (string != NULL)
		fText.insert(0, string);
	return *this;
}

BString&
BString::Prepend(const BString& other)
{
	fText.insert(0, other.fText);
	return *this;
}

BString&
BString::Insert(const char* string, int32 position)
{
	// A position equal to Length() is allowed and appends.
	if (string == NULL || position < 0 || position > Length())
		return *this;
	fText.insert((size_t)position, string);
	return *this;
}

// Only shortens: a length beyond the text is ignored, a negative one empties it. The unnamed flag
// has no effect.
BString&
BString::Truncate(int32 newLength, bool)
{
	if (newLength < 0)
		newLength = 0;
	if (newLength < Length())
		fText.resize((size_t)newLength);
	return *this;
}

BString&
BString::Remove(int32 from, int32 length)
{
	if (from < 0 || length <= 0 || from >= Length())
		return *this;
	// erase stops at the end of the text: "hello" with from 3 and length 10 becomes "hel".
	fText.erase((size_t)from, (size_t)length);
	return *this;
}

BString&
BString::ReplaceAll(const char* replaceThis, const char* withThis)
{
	if (replaceThis == NULL || *replaceThis == '\0')
		return *this;
	// Both copied first: either may point into this string.
	std::string what = replaceThis;
	std::string with = withThis != NULL ? withThis : "";
	size_t position = 0;
	while ((position = fText.find(what, position)) != std::string::npos) {
		fText.replace(position, what.size(), with);
		// Stepping over the inserted text keeps it from being searched again: replacing "a" by
		// "aa" turns "aba" into "aabaa" and ends, where staying put would loop forever.
		position += with.size();
	}
	return *this;
}

BString&
BString::CopyInto(BString& into, int32 fromOffset, int32 length) const
{
	if (fromOffset < 0 || fromOffset > Length() || length < 0) {
		into.fText.clear();
		return into;
	}
	// substr clips length to what is left and makes a separate string, so into may be this very
	// string.
	into.fText = fText.substr((size_t)fromOffset, (size_t)length);
	return into;
}

void
BString::CopyInto(char* into, int32 fromOffset, int32 length) const
{
	if (into == NULL || fromOffset < 0 || fromOffset > Length() || length < 0)
		return;
	// Copies at most what is left after fromOffset and adds no terminating NUL; into must have
	// room for that many bytes.
	size_t count = std::min((size_t)length, fText.size() - (size_t)fromOffset);
	memcpy(into, fText.data() + fromOffset, count);
}

int32
BString::FindFirst(const char* string, int32 fromOffset) const
{
	if (string == NULL || fromOffset < 0)
		return -1;
	size_t index = fText.find(string, (size_t)fromOffset);
	return index == std::string::npos ? -1 : (int32)index;
}

int32
BString::FindFirst(char c, int32 fromOffset) const
{
	if (fromOffset < 0)
		return -1;
	size_t index = fText.find(c, (size_t)fromOffset);
	return index == std::string::npos ? -1 : (int32)index;
}

int32
BString::FindLast(const char* string) const
{
	if (string == NULL)
		return -1;
	size_t index = fText.rfind(string);
	return index == std::string::npos ? -1 : (int32)index;
}

int32
BString::FindLast(char c) const
{
	size_t index = fText.rfind(c);
	return index == std::string::npos ? -1 : (int32)index;
}

bool
BString::StartsWith(const char* string) const
{
	// compare clips to the text's own length, so a text shorter than string does not match; an
	// empty string always does.
	return string != NULL && fText.compare(0, strlen(string), string) == 0;
}

bool
BString::EndsWith(const char* string) const
{
	if (string == NULL)
		return false;
	size_t length = strlen(string);
	// The length is tested first because the unsigned subtraction would wrap for a longer string.
	return length <= fText.size()
		&& fText.compare(fText.size() - length, length, string) == 0;
}

int
BString::Compare(const BString& other) const
{
	return strcmp(String(), other.String());
}

int
BString::Compare(const char* string) const
{
	return strcmp(String(), string != NULL ? string : "");
}

int
BString::Compare(const BString& other, int32 length) const
{
	// A length of zero or less compares nothing and counts as equal.
	return length <= 0 ? 0 : strncmp(String(), other.String(), (size_t)length);
}

int
BString::ICompare(const BString& other) const
{
	return strcasecmp(String(), other.String());
}

int
BString::ICompare(const char* string) const
{
	return strcasecmp(String(), string != NULL ? string : "");
}

bool
BString::operator==(const BString& other) const
{
	// Compares all stored bytes, even those after a NUL, unlike Compare.
	return fText == other.fText;
}

bool
BString::operator<(const BString& other) const
{
	return Compare(other) < 0;
}

bool
BString::operator<=(const BString& other) const
{
	return Compare(other) <= 0;
}

bool
BString::operator>(const BString& other) const
{
	return Compare(other) > 0;
}

bool
BString::operator>=(const BString& other) const
{
	return Compare(other) >= 0;
}

bool
BString::operator==(const char* string) const
{
	return Compare(string) == 0;
}

char
BString::operator[](int32 index) const
{
	return ByteAt(index);
}

char
BString::ByteAt(int32 index) const
{
	if (index < 0 || index >= Length())
		return 0;
	return fText[(size_t)index];
}

BString&
BString::SetToFormat(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	va_list copy;
	// One vsnprintf call uses up a va_list, so the measuring pass gets a copy and args stays fresh
	// for the writing pass.
	va_copy(copy, args);
	int length = vsnprintf(NULL, 0, format, copy);
	va_end(copy);
	if (length < 0) {
		va_end(args);
		fText.clear();
		return *this;
	}
	// One byte more for the NUL that vsnprintf writes, cut off again below. Formatting into a
	// separate string lets the arguments point into this one's text.
	std::string text((size_t)length + 1, '\0');
	vsnprintf(text.data(), text.size(), format, args);
	va_end(args);
	text.resize((size_t)length);
	fText = std::move(text);
	return *this;
}

BString&
BString::operator<<(const char* string)
{
	return Append(string);
}

BString&
BString::operator<<(const BString& string)
{
	return Append(string);
}

BString&
BString::operator<<(char c)
{
	fText += c;
	return *this;
}

BString&
BString::operator<<(int32 value)
{
	fText += std::to_string(value);
	return *this;
}

BString&
BString::operator<<(uint32 value)
{
	fText += std::to_string(value);
	return *this;
}

BString&
BString::operator<<(int64 value)
{
	fText += std::to_string(value);
	return *this;
}

BString&
BString::operator<<(uint64 value)
{
	fText += std::to_string(value);
	return *this;
}

BString&
BString::operator<<(float value)
{
	// The largest float has 39 digits before the point; with sign, point, two decimals and NUL
	// that makes 44 bytes, so nothing is cut.
	char buffer[64];
	snprintf(buffer, sizeof(buffer), "%.2f", value);
	fText += buffer;
	return *this;
}

int
Compare(const BString& a, const BString& b)
{
	return a.Compare(b);
}

int
ICompare(const BString& a, const BString& b)
{
	return a.ICompare(b);
}
