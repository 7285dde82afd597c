// listres: prints every resource of an executable.
//
// Usage: listres <file>
//
// One line per resource, in the order they are stored:
//   'MIMS' 1 "BEOS:APP_SIG" 33
// (type code, quoted when printable, else in hex; id; name, quoted, "" for
// none; size in bytes), then its bytes in hex, 16 a line, each line
// indented by two spaces. Status 1 and a message on standard error when the
// file's resources cannot be read.

#include <Resources.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string
code_text(uint32 code)
{
	char text[16];
	for (int i = 0; i < 4; i++) {
		char c = (char)(code >> (24 - 8 * i));
		if (c < 0x20 || c > 0x7e || c == '\'') {
			snprintf(text, sizeof(text), "0x%08x", code);
			return text;
		}
		text[i + 1] = c;
	}
	text[0] = '\'';
	text[5] = '\'';
	text[6] = '\0';
	return text;
}


std::string
quoted(const char* name)
{
	std::string out = "\"";
	for (const char* c = name; *c != '\0'; c++) {
		unsigned char byte = (unsigned char)*c;
		if (byte == '"' || byte == '\\') {
			out += '\\';
			out += (char)byte;
		} else if (byte < 0x20 || byte == 0x7f) {
			char escaped[8];
			snprintf(escaped, sizeof(escaped), "\\x%02x", byte);
			out += escaped;
		} else
			out += (char)byte;
	}
	return out + "\"";
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: listres <file>\n");
		return 2;
	}
	BResources resources;
	status_t status = resources.SetTo(argv[1]);
	if (status != B_OK) {
		fprintf(stderr, "listres: %s: cannot read resources (error %d)\n",
			argv[1], (int)status);
		return 1;
	}
	type_code type;
	int32 id;
	const char* name;
	size_t size;
	for (int32 i = 0; resources.GetResourceInfo(i, &type, &id, &name, &size);
		 i++) {
		printf("%s %d %s %zu\n", code_text(type).c_str(), (int)id,
			quoted(name).c_str(), size);
		const unsigned char* bytes = (const unsigned char*)
										 resources.LoadResource(type, id, NULL);
		for (size_t offset = 0; offset < size; offset += 16) {
			printf(" ");
			for (size_t j = offset; j < size && j < offset + 16; j++)
				printf(" %02x", bytes[j]);
			printf("\n");
		}
	}
	return 0;
}
