// BMessage::PrintToStream.
#include <Message.h>

#include <Entry.h>
#include <Node.h>

#include "MessageData.h"
#include "MessagePrivate.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>

using BPrivate::value_from_bytes;

namespace {

std::string formatted(const char* format, ...)
	__attribute__((format(printf, 1, 2)));

std::string
formatted(const char* format, ...)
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
code_text(uint32 code)
{
	char chars[4];
	for (int i = 0; i < 4; i++) {
		chars[i] = (char)((code >> (24 - 8 * i)) & 0xff);
		if (chars[i] < 0x20 || chars[i] > 0x7e)
			return formatted("0x%08" PRIx32, code);
	}
	return formatted("'%c%c%c%c'", chars[0], chars[1], chars[2], chars[3]);
}


// A C-like quoted text: quotes and backslashes escaped, other
// unprintable bytes as \xNN.
std::string
quoted(const char* text, size_t length)
{
	std::string out = "\"";
	for (size_t i = 0; i < length; i++) {
		unsigned char c = (unsigned char)text[i];
		if (c == '"' || c == '\\') {
			out += '\\';
			out += (char)c;
		} else if (c < 0x20 || c == 0x7f)
			out += formatted("\\x%02x", c);
		else
			out += (char)c;
	}
	return out + "\"";
}


std::string
hex_bytes(const std::string& bytes)
{
	const size_t kShown = 64;
	std::string out = formatted("%zu bytes", bytes.size());
	for (size_t i = 0; i < bytes.size() && i < kShown; i++)
		out += formatted(" %02x", (unsigned char)bytes[i]);
	if (bytes.size() > kShown)
		out += " ...";
	return out;
}


// Numbers and bool; false for any other type.
bool
number_text(type_code type, const std::string& bytes, std::string* text)
{
	switch (type) {
		case B_BOOL_TYPE:
			*text = bytes[0] ? "bool(true)" : "bool(false)";
			return true;
		case B_INT8_TYPE:
			*text = formatted("int8(%d)", value_from_bytes<int8>(bytes));
			return true;
		case B_UINT8_TYPE:
			*text = formatted("uint8(%u)", value_from_bytes<uint8>(bytes));
			return true;
		case B_INT16_TYPE:
			*text = formatted("int16(%d)", value_from_bytes<int16>(bytes));
			return true;
		case B_UINT16_TYPE:
			*text = formatted("uint16(%u)", value_from_bytes<uint16>(bytes));
			return true;
		case B_INT32_TYPE:
			*text = formatted("int32(%" PRId32 ")",
				value_from_bytes<int32>(bytes));
			return true;
		case B_UINT32_TYPE:
			*text = formatted("uint32(%" PRIu32 ")",
				value_from_bytes<uint32>(bytes));
			return true;
		case B_INT64_TYPE:
			*text = formatted("int64(%" PRId64 ")",
				value_from_bytes<int64>(bytes));
			return true;
		case B_UINT64_TYPE:
			*text = formatted("uint64(%" PRIu64 ")",
				value_from_bytes<uint64>(bytes));
			return true;
		case B_FLOAT_TYPE:
			*text = formatted("float(%g)", value_from_bytes<float>(bytes));
			return true;
		case B_DOUBLE_TYPE:
			*text = formatted("double(%g)", value_from_bytes<double>(bytes));
			return true;
		case B_POINTER_TYPE:
			*text = formatted("pointer(0x%" PRIx64 ")",
				value_from_bytes<uint64>(bytes));
			return true;
	}
	return false;
}


// The kits' fixed-size structures; false for any other type.
bool
structure_text(type_code type, const std::string& bytes, std::string* text)
{
	if (type == B_POINT_TYPE) {
		BPoint point = value_from_bytes<BPoint>(bytes);
		*text = formatted("BPoint(%g, %g)", point.x, point.y);
	} else if (type == B_RECT_TYPE) {
		BRect rect = value_from_bytes<BRect>(bytes);
		*text = formatted("BRect(%g, %g, %g, %g)", rect.left, rect.top,
			rect.right, rect.bottom);
	} else if (type == B_RGB_COLOR_TYPE) {
		rgb_color color = value_from_bytes<rgb_color>(bytes);
		*text = formatted("rgb_color(%u, %u, %u, %u)", color.red, color.green,
			color.blue, color.alpha);
	} else if (type == B_MESSENGER_TYPE) {
		int32 words[3];
		memcpy(words, bytes.data(), sizeof(words));
		*text = formatted("BMessenger(team=%" PRId32 ", port=%" PRId32
						  ", token=%" PRId32 ")",
			words[0], words[1], words[2]);
	} else if (type == B_NODE_REF_TYPE) {
		int64 words[2];
		memcpy(words, bytes.data(), sizeof(words));
		*text = formatted("node_ref(device=%" PRId64 ", node=%" PRId64 ")",
			words[0], words[1]);
	} else
		return false;
	return true;
}


std::string
ref_text(const std::string& bytes)
{
	entry_ref ref;
	if (!BPrivate::decode_ref(bytes, &ref, NULL))
		return "entry_ref(?)";
	std::string name = ref.name != NULL ? quoted(ref.name, strlen(ref.name))
										: "NULL";
	return formatted("entry_ref(device=%" PRId64 ", directory=%" PRId64
					 ", name=",
			   (int64)ref.device, (int64)ref.directory)
		+ name + ")";
}


void print_message(const BMessage& message, int depth, std::string* out);


std::string
nested_message_text(const std::string& bytes, int depth)
{
	BMessage nested;
	if (nested.Unflatten(bytes.data(), bytes.size()) != B_OK)
		return "BMessage(?)";
	std::string text;
	print_message(nested, depth, &text);
	return text;
}


std::string
value_text(type_code type, const std::string& bytes, int depth)
{
	std::string text;
	if (number_text(type, bytes, &text) || structure_text(type, bytes, &text))
		return text;
	switch (type) {
		case B_STRING_TYPE:
			return "string(" + quoted(bytes.data(), bytes.size() - 1) + ")";
		case B_REF_TYPE:
			return ref_text(bytes);
		case B_MESSAGE_TYPE:
			return nested_message_text(bytes, depth);
		default:
			return code_text(type) + "(" + hex_bytes(bytes) + ")";
	}
}


void
print_message(const BMessage& message, int depth, std::string* out)
{
	*out += "BMessage(" + code_text(message.what) + ") {\n";
	std::string indent(depth + 1, '\t');
	BPrivate::for_each_message_value(message,
		[&](const char* name, type_code type, int32 index, int32 count,
			const void* data, ssize_t size) {
			*out += indent + name;
			if (count > 1)
				*out += formatted("[%" PRId32 "]", index);
			*out += " = "
				+ value_text(type, std::string((const char*)data, size),
					depth + 1)
				+ "\n";
		});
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
	print_message(*this, 0, &text);
	text += "\n";
	fwrite(text.data(), 1, text.size(), stdout);
}
