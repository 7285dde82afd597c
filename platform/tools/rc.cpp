// rc: compiles a resource definition file into the resource blob
// (support/ResourceFormat.h) that platform_add_resources embeds in an
// executable.
//
// Usage: rc -o <blob> <definition.rdef>
//
// The definition file holds statements of the form
//
//   resource(<id>[, "<name>"]) <type> <value> [<value> ...];
//
// <id> is an int32; <type> is a four-character code in single quotes
// ('MIMS') or a number. The values are concatenated into the resource's
// bytes:
//   "text"              the text and a terminating NUL byte
//   text "text"         the text without a terminator
//   int8 N ... uint64 N a number of that width, little endian (also
//                       int16, uint16, int32, uint32, int64, uint8)
//   hex "0a ff 10"      bytes in hex; white space between digits is ignored
//   zeros N             N zero bytes
// Strings take the escapes \n \t \r \0 \\ \" \' and \xHH. Comments run from
// '#' or '//' to the end of the line, or between /* and */.
//
// Example:
//   resource(1, "BEOS:APP_SIG") 'MIMS' "application/x-vnd.example";
//   resource(1, "BEOS:APP_FLAGS") 'APPF' int32 0;
//
// Errors name the file and line and end the program with status 1; no
// output file is left behind then.

#include <SupportDefs.h>

#include "storage/StorageUtils.h"
#include "support/HexDigits.h"
#include "support/ResourceFormat.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace BPrivate::ResourceFormat;
using BPrivate::hex_digit_value;
using BPrivate::hex_pair_value;

namespace {

struct Resource {
	type_code type;
	int32 id;
	std::string name;
	std::string data;
	int line;
};


class ParseError {
public:
	ParseError(int line, std::string message) :
		line(line),
		message(message)
	{
	}
	int line;
	std::string message;
};


class Parser {
public:
	Parser(const std::string& text) :
		fText(text),
		fPos(0),
		fLine(1)
	{
	}

	std::vector<Resource> ParseAll()
	{
		std::vector<Resource> resources;
		while (SkipSpace(), fPos < fText.size())
			resources.push_back(ParseResource());
		return resources;
	}

private:
	[[noreturn]] void Fail(const std::string& message)
	{
		throw ParseError(fLine, message);
	}

	void SkipSpace()
	{
		while (fPos < fText.size()) {
			char c = fText[fPos];
			if (c == '\n') {
				fLine++;
				fPos++;
			} else if (c == ' ' || c == '\t' || c == '\r') {
				fPos++;
			} else if (c == '#' || fText.compare(fPos, 2, "//") == 0) {
				while (fPos < fText.size() && fText[fPos] != '\n')
					fPos++;
			} else if (fText.compare(fPos, 2, "/*") == 0) {
				size_t end = fText.find("*/", fPos + 2);
				if (end == std::string::npos)
					Fail("unterminated comment");
				for (size_t i = fPos; i < end; i++)
					fLine += fText[i] == '\n';
				fPos = end + 2;
			} else
				return;
		}
	}

	bool Peek(char c)
	{
		SkipSpace();
		return fPos < fText.size() && fText[fPos] == c;
	}

	void Expect(char c)
	{
		if (!Peek(c))
			Fail(std::string("expected '") + c + "'");
		fPos++;
	}

	std::string Word()
	{
		SkipSpace();
		size_t start = fPos;
		while (fPos < fText.size()
			&& (isalnum((unsigned char)fText[fPos]) || fText[fPos] == '_'))
			fPos++;
		return fText.substr(start, fPos - start);
	}

	// A decimal or 0x number, possibly negative, within [minimum, maximum].
	int64 Number(int64 minimum, uint64 maximum)
	{
		SkipSpace();
		bool negative = fPos < fText.size() && fText[fPos] == '-';
		if (negative)
			fPos++;
		std::string digits = Word();
		if (digits.empty())
			Fail("expected a number");
		errno = 0;
		char* end;
		uint64 magnitude = strtoull(digits.c_str(), &end, 0);
		if (*end != '\0' || errno == ERANGE)
			Fail("bad number '" + digits + "'");
		if (negative) {
			uint64 limit = minimum < 0 ? (uint64)(-(minimum + 1)) + 1 : 0;
			if (magnitude > limit)
				Fail("number out of range");
			return (int64)(0 - magnitude);
		}
		if (magnitude > maximum)
			Fail("number out of range");
		return (int64)magnitude;
	}

	std::string QuotedText(char quote)
	{
		SkipSpace();
		if (fPos >= fText.size() || fText[fPos] != quote)
			Fail(std::string("expected ") + quote);
		fPos++;
		std::string out;
		while (true) {
			if (fPos >= fText.size() || fText[fPos] == '\n')
				Fail("unterminated string");
			char c = fText[fPos++];
			if (c == quote)
				return out;
			if (c != '\\') {
				out += c;
				continue;
			}
			if (fPos >= fText.size())
				Fail("unterminated string");
			char escape = fText[fPos++];
			switch (escape) {
				case 'n':
					out += '\n';
					break;
				case 't':
					out += '\t';
					break;
				case 'r':
					out += '\r';
					break;
				case '0':
					out += '\0';
					break;
				case '\\':
				case '"':
				case '\'':
					out += escape;
					break;
				case 'x': {
					int byte = hex_pair_value(fText.data() + fPos,
						fText.size() - fPos);
					if (byte < 0)
						Fail("bad \\x escape");
					out += (char)byte;
					fPos += 2;
					break;
				}
				default:
					Fail(std::string("unknown escape \\") + escape);
			}
		}
	}

	type_code TypeCode()
	{
		if (Peek('\'')) {
			std::string code = QuotedText('\'');
			if (code.size() != 4)
				Fail("a type code has four characters");
			return ((uint32)(uint8)code[0] << 24)
				| ((uint32)(uint8)code[1] << 16) | ((uint32)(uint8)code[2] << 8)
				| (uint32)(uint8)code[3];
		}
		return (type_code)Number(0, UINT32_MAX);
	}

	void AppendNumber(std::string* data, int64 value, int bytes)
	{
		for (int i = 0; i < bytes; i++)
			*data += (char)((uint64)value >> (8 * i));
	}

	void Value(std::string* data)
	{
		if (Peek('"')) {
			*data += QuotedText('"');
			*data += '\0';
			return;
		}
		size_t start = fPos;
		std::string kind = Word();
		struct {
			const char* name;
			int bytes;
			int64 minimum;
			uint64 maximum;
		} kNumbers[] = {
			{"int8", 1, INT8_MIN, INT8_MAX},
			{"uint8", 1, 0, UINT8_MAX},
			{"int16", 2, INT16_MIN, INT16_MAX},
			{"uint16", 2, 0, UINT16_MAX},
			{"int32", 4, INT32_MIN, INT32_MAX},
			{"uint32", 4, 0, UINT32_MAX},
			{"int64", 8, INT64_MIN, INT64_MAX},
			{"uint64", 8, 0, UINT64_MAX},
		};
		for (const auto& number : kNumbers) {
			if (kind == number.name) {
				AppendNumber(data, Number(number.minimum, number.maximum),
					number.bytes);
				return;
			}
		}
		if (kind == "text") {
			*data += QuotedText('"');
		} else if (kind == "hex") {
			std::string digits = QuotedText('"');
			int pending = -1;
			for (char c : digits) {
				if (c == ' ' || c == '\t')
					continue;
				int digit = hex_digit_value(c);
				if (digit < 0)
					Fail(std::string("bad hex digit '") + c + "'");
				if (pending < 0)
					pending = digit;
				else {
					*data += (char)(pending * 16 + digit);
					pending = -1;
				}
			}
			if (pending >= 0)
				Fail("odd number of hex digits");
		} else if (kind == "zeros") {
			data->append((size_t)Number(0, kMaxBlobSize), '\0');
		} else {
			fPos = start;
			Fail(kind.empty() ? "expected a value"
							  : "unknown value kind '" + kind + "'");
		}
	}

	Resource ParseResource()
	{
		if (Word() != "resource")
			Fail("expected 'resource'");
		Resource resource;
		resource.line = fLine;
		Expect('(');
		resource.id = (int32)Number(INT32_MIN, INT32_MAX);
		if (Peek(',')) {
			fPos++;
			resource.name = QuotedText('"');
			if (resource.name.find('\0') != std::string::npos)
				Fail("a name cannot hold a NUL byte");
		}
		Expect(')');
		resource.type = TypeCode();
		do {
			Value(&resource.data);
			if (resource.data.size() > kMaxBlobSize)
				Fail("resource too large");
		} while (!Peek(';'));
		Expect(';');
		return resource;
	}

	const std::string& fText;
	size_t fPos;
	int fLine;
};


std::string
resource_blob(const std::vector<Resource>& resources)
{
	std::string blob(kHeaderSize + resources.size() * kEntrySize, '\0');
	std::vector<uint32> nameOffsets, dataOffsets;
	for (const Resource& resource : resources) {
		nameOffsets.push_back(blob.size());
		blob += resource.name;
	}
	for (const Resource& resource : resources) {
		dataOffsets.push_back(blob.size());
		blob += resource.data;
	}
	unsigned char* bytes = (unsigned char*)&blob[0];
	memcpy(bytes, kMagic, 4);
	WriteLE32(bytes + 4, kVersion);
	WriteLE32(bytes + 8, resources.size());
	WriteLE32(bytes + 12, blob.size());
	for (size_t i = 0; i < resources.size(); i++) {
		unsigned char* entry = bytes + kHeaderSize + i * kEntrySize;
		WriteLE32(entry, resources[i].type);
		WriteLE32(entry + 4, (uint32)resources[i].id);
		WriteLE32(entry + 8, nameOffsets[i]);
		WriteLE32(entry + 12, resources[i].name.size());
		WriteLE32(entry + 16, dataOffsets[i]);
		WriteLE32(entry + 20, resources[i].data.size());
	}
	return blob;
}


} // namespace


int
main(int argc, char** argv)
{
	if (argc != 4 || strcmp(argv[1], "-o") != 0) {
		fprintf(stderr, "usage: rc -o <blob> <definition.rdef>\n");
		return 2;
	}
	const char* output = argv[2];
	const char* input = argv[3];

	std::ifstream file(input, std::ios::binary);
	if (!file) {
		fprintf(stderr, "rc: cannot read %s: %s\n", input, strerror(errno));
		return 1;
	}
	std::stringstream text;
	text << file.rdbuf();
	std::string content = text.str();

	std::vector<Resource> resources;
	try {
		resources = Parser(content).ParseAll();
	} catch (const ParseError& error) {
		fprintf(stderr, "%s:%d: %s\n", input, error.line,
			error.message.c_str());
		return 1;
	}
	for (size_t i = 0; i < resources.size(); i++) {
		for (size_t j = 0; j < i; j++) {
			if (resources[i].type == resources[j].type
				&& resources[i].id == resources[j].id) {
				fprintf(stderr,
					"%s:%d: resource id %d of this type already "
					"defined on line %d\n",
					input, resources[i].line, (int)resources[i].id,
					resources[j].line);
				return 1;
			}
		}
	}

	std::string blob = resource_blob(resources);
	if (blob.size() > kMaxBlobSize) {
		fprintf(stderr, "rc: %s: resources too large\n", input);
		return 1;
	}
	// Read by the build's assembler and whoever packages the tree: the
	// permissions an ordinary build output has.
	if (BPrivate::replace_file(output, blob.data(), blob.size(), 0644)
		!= B_OK) {
		fprintf(stderr, "rc: cannot write %s: %s\n", output, strerror(errno));
		return 1;
	}
	return 0;
}
