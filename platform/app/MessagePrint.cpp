// BMessage::PrintToStream.
#include <Message.h>

#include <Entry.h>
#include <Node.h>

#include "MessageData.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

std::string
Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string
Format(const char* format, ...)
{
	char buffer[256];
	va_list args;
	va_start(args, format);
	vsnprintf(buffer, sizeof(buffer), format, args);
	va_end(args);
	return buffer;
}


// 'ABCD' when all four bytes are printable, else 0x41424300.
std::string
CodeText(uint32 code)
{
	char chars[4];
	for (int i = 0; i < 4; i++) {
		chars[i] = (char)((code >> (24 - 8 * i)) & 0xff);
		if (chars[i] < 0x20 || chars[i] > 0x7e)
			return Format("0x%08" PRIx32, code);
	}
	return Format("'%c%c%c%c'", chars[0], chars[1], chars[2], chars[3]);
}


// A C-like quoted text: quotes and backslashes escaped, other
// unprintable bytes as \xNN.
std::string
Quoted(const char* text, size_t length)
{
	std::string out = "\"";
	for (size_t i = 0; i < length; i++) {
		unsigned char c = (unsigned char)text[i];
		if (c == '"' || c == '\\') {
			out += '\\';
			out += (char)c;
		} else if (c < 0x20 || c == 0x7f)
			out += Format("\\x%02x", c);
		else
			out += (char)c;
	}
	return out + "\"";
}


template<typename T>
T
Value(const std::string& bytes)
{
	T value;
	memcpy(&value, bytes.data(), sizeof(T));
	return value;
}


std::string
HexBytes(const std::string& bytes)
{
	const size_t kShown = 64;
	std::string out = Format("%zu bytes", bytes.size());
	for (size_t i = 0; i < bytes.size() && i < kShown; i++)
		out += Format(" %02x", (unsigned char)bytes[i]);
	if (bytes.size() > kShown)
		out += " ...";
	return out;
}


void Print(const BMessage& message, int depth, std::string* out);


std::string
ValueText(type_code type, const std::string& bytes, int depth)
{
	switch (type) {
		case B_BOOL_TYPE:
			return bytes[0] ? "bool(true)" : "bool(false)";
		case B_INT8_TYPE:
			return Format("int8(%d)", Value<int8>(bytes));
		case B_UINT8_TYPE:
			return Format("uint8(%u)", Value<uint8>(bytes));
		case B_INT16_TYPE:
			return Format("int16(%d)", Value<int16>(bytes));
		case B_UINT16_TYPE:
			return Format("uint16(%u)", Value<uint16>(bytes));
		case B_INT32_TYPE:
			return Format("int32(%" PRId32 ")", Value<int32>(bytes));
		case B_UINT32_TYPE:
			return Format("uint32(%" PRIu32 ")", Value<uint32>(bytes));
		case B_INT64_TYPE:
			return Format("int64(%" PRId64 ")", Value<int64>(bytes));
		case B_UINT64_TYPE:
			return Format("uint64(%" PRIu64 ")", Value<uint64>(bytes));
		case B_FLOAT_TYPE:
			return Format("float(%g)", Value<float>(bytes));
		case B_DOUBLE_TYPE:
			return Format("double(%g)", Value<double>(bytes));
		case B_POINTER_TYPE:
			return Format("pointer(0x%" PRIx64 ")", Value<uint64>(bytes));
		case B_POINT_TYPE:
		{
			BPoint point = Value<BPoint>(bytes);
			return Format("BPoint(%g, %g)", point.x, point.y);
		}
		case B_RECT_TYPE:
		{
			BRect rect = Value<BRect>(bytes);
			return Format("BRect(%g, %g, %g, %g)", rect.left, rect.top,
				rect.right, rect.bottom);
		}
		case B_RGB_COLOR_TYPE:
		{
			rgb_color color = Value<rgb_color>(bytes);
			return Format("rgb_color(%u, %u, %u, %u)", color.red, color.green,
				color.blue, color.alpha);
		}
		case B_MESSENGER_TYPE:
		{
			int32 words[3];
			memcpy(words, bytes.data(), sizeof(words));
			return Format("BMessenger(team=%" PRId32 ", port=%" PRId32
				", token=%" PRId32 ")", words[0], words[1], words[2]);
		}
		case B_NODE_REF_TYPE:
		{
			int64 words[2];
			memcpy(words, bytes.data(), sizeof(words));
			return Format("node_ref(device=%" PRId64 ", node=%" PRId64 ")",
				words[0], words[1]);
		}
		case B_STRING_TYPE:
			return "string(" + Quoted(bytes.data(), bytes.size() - 1) + ")";
		case B_REF_TYPE:
		{
			entry_ref ref;
			if (!BPrivate::decode_ref(bytes, &ref, NULL))
				return "entry_ref(?)";
			std::string name = ref.name != NULL
				? Quoted(ref.name, strlen(ref.name)) : "NULL";
			return Format("entry_ref(device=%" PRId64 ", directory=%" PRId64
				", name=", (int64)ref.device, (int64)ref.directory) + name + ")";
		}
		case B_MESSAGE_TYPE:
		{
			BMessage nested;
			if (nested.Unflatten(bytes.data(), bytes.size()) != B_OK)
				return "BMessage(?)";
			std::string text;
			Print(nested, depth, &text);
			return text;
		}
		default:
			return CodeText(type) + "(" + HexBytes(bytes) + ")";
	}
}


void
Print(const BMessage& message, int depth, std::string* out)
{
	*out += "BMessage(" + CodeText(message.what) + ") {\n";
	std::string indent(depth + 1, '\t');
	char* name;
	type_code type;
	int32 count;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count)
			== B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			if (message.FindData(name, type, j, &data, &size) != B_OK)
				continue;
			*out += indent + name;
			if (count > 1)
				*out += Format("[%" PRId32 "]", j);
			*out += " = " + ValueText(type, std::string((const char*)data,
				size), depth + 1) + "\n";
		}
	}
	*out += std::string(depth, '\t') + "}";
}

} // namespace


// Writes the message to standard output:
//
//   BMessage('DATA') {
//   	count = int32(3)
//   	refs[0] = entry_ref(device=2049, directory=131, name="a.txt")
//   	refs[1] = entry_ref(device=2049, directory=131, name="b.txt")
//   	inner = BMessage(0x00000001) {
//   		flag = bool(true)
//   	}
//   	icon = 'MICN'(4 bytes 00 01 02 03)
//   }
//
// Codes print as 'ABCD' when their four bytes are printable, otherwise in
// hex. One line per value, indented by one tab per level; a field with
// several values shows each with its index. Strings are quoted, with
// backslash escapes for quotes, backslashes and \xNN for control bytes;
// data of other types shows its size and up to 64 bytes in hex.
void
BMessage::PrintToStream() const
{
	std::string text;
	Print(*this, 0, &text);
	text += "\n";
	fwrite(text.data(), 1, text.size(), stdout);
}
