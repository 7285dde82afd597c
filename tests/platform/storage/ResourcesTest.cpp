/*
 * Tests reading resources through BResources, and the listres and rc command line programs around
 * them. The first tests use the resources built into the test executable itself. The later ones
 * write small ELF images, built in memory by ElfImage, to a temporary folder, break one thing at a
 * time and expect an error with no resources left behind. Programs are started through Run(),
 * which hands back their exit status and captured output.
 */
#include <Resources.h>

#include "support/ResourceFormat.h"

#include "ChildProcess.h"
#include "Files.h"
#include "NamedPipe.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string
tool(const char* name)
{
	return helper_path(name);
}

class ResourcesTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fFolder.IsValid()); }

	// Runs a program with its output in files; its exit status, or -1 when
	// it did not end in time.
	int Run(std::vector<std::string> arguments, std::string* out,
		std::string* error)
	{
		// Both names are the same for each call, so the captured text is copied out before another
		// Run() replaces it.
		std::string outPath = fFolder / "stdout",
					errorPath = fFolder / "stderr";
		int status = run_program(arguments, outPath, errorPath);
		if (out != NULL)
			*out = read_file(outPath);
		if (error != NULL)
			*error = read_file(errorPath);
		return status;
	}

	TempFolder fFolder{"/tmp"};
};

std::string
bytes_of(const void* data, size_t size)
{
	return std::string((const char*)data, size);
}

} // namespace

TEST_F(ResourcesTest, AProgramReadsItsOwnResources)
{
	BResources resources("/proc/self/exe");
	ASSERT_EQ(B_OK, resources.InitCheck());
	// The five are MIMS, APPF, APPV, 0x01020304 and RAWT, in the order that listres prints them
	// below. Adding one to the test executable means changing this count, the index checks and the
	// listing.
	EXPECT_EQ(5, resources.CountResources());

	size_t size = 0;
	const void* data = resources.LoadResource('MIMS', "BEOS:APP_SIG", &size);
	ASSERT_NE(nullptr, data);
	// The string has 32 characters; the 33rd byte is its terminating NUL, which is part of the
	// resource.
	EXPECT_EQ(bytes_of("application/x-vnd.test-resources", 33),
		bytes_of(data, size));

	data = resources.LoadResource('APPF', 1, &size);
	ASSERT_NE(nullptr, data);
	ASSERT_EQ(4u, size);
	int32 flags;
	// Copying avoids assuming that the returned pointer is aligned for an int32.
	memcpy(&flags, data, 4);
	EXPECT_EQ(1, flags);

	data = resources.LoadResource('APPV', 1, &size);
	ASSERT_EQ(680u, size);
	int32 version[5];
	memcpy(version, data, sizeof(version));
	EXPECT_EQ(1, version[0]);
	EXPECT_EQ(5, version[3]);
	// Five int32 values take the first 20 of the 680 bytes, and the remaining 660 must be zero.
	EXPECT_EQ(std::string(660, '\0'), bytes_of((const char*)data + 20, 660));

	data = resources.LoadResource(0x01020304, -7, &size);
	ASSERT_NE(nullptr, data);
	// The literal is split because a hex escape takes in as many hex digits as follow: "\x7fa"
	// would be read as one escape. The length is given since the data starts and ends with a NUL.
	EXPECT_EQ(bytes_of("\x00\xff\x7f"
					   "a\"\\\x01"
					   "\xfe\xff"
					   "\xff"
					   "\x00",
				  11),
		bytes_of(data, size));

	// A resource with no data still counts as present, found by name as well as by id.
	EXPECT_TRUE(resources.HasResource('RAWT', "empty"));
	EXPECT_TRUE(resources.HasResource('RAWT', 2));
	EXPECT_FALSE(resources.HasResource('RAWT', 3));
	EXPECT_FALSE(resources.HasResource('MIMS', 2));
	EXPECT_EQ(nullptr, resources.LoadResource('MIMS', "nothing", &size));

	type_code type;
	int32 id;
	const char* name;
	// Indices start at 0, so 3 is the fourth resource and 5 is the first index past the end.
	ASSERT_TRUE(resources.GetResourceInfo(3, &type, &id, &name, &size));
	EXPECT_EQ(0x01020304u, type);
	EXPECT_EQ(-7, id);
	EXPECT_STREQ("", name);
	EXPECT_FALSE(resources.GetResourceInfo(5, &type, &id, &name, &size));
	// In this form the number is a position among the resources of that type, not an id: position
	// 0 finds the APPF resource whose id is 1. The four-argument form further down takes the id.
	int32 first = 0;
	ASSERT_TRUE(
		resources.GetResourceInfo((type_code)'APPF', first, &id, &name, &size));
	EXPECT_STREQ("BEOS:APP_FLAGS", name);
	EXPECT_TRUE(resources.GetResourceInfo('MIMS', "BEOS:APP_SIG", &id, &size));
	EXPECT_EQ(1, id);
	size_t signatureSize = 0;
	ASSERT_TRUE(
		resources.GetResourceInfo('MIMS', (int32)1, &name, &signatureSize));
	EXPECT_STREQ("BEOS:APP_SIG", name);
	// size was last set by the lookup by name, so this checks that looking up by id reports the
	// same size.
	EXPECT_EQ(size, signatureSize);
	EXPECT_FALSE(resources.GetResourceInfo('MIMS', (int32)9, &name, &size));

	char partial[8];
	// "application/x-" is 14 characters long, so eight bytes from offset 14 are "vnd.test".
	EXPECT_EQ(8,
		resources.ReadResource('MIMS', 1, partial, 14, sizeof(partial)));
	EXPECT_EQ("vnd.test", bytes_of(partial, 8));
	// An offset past the end of an existing resource reads nothing and is no error, whereas an
	// unknown id is one.
	EXPECT_EQ(0,
		resources.ReadResource('MIMS', 1, partial, 100, sizeof(partial)));
	EXPECT_EQ(B_ENTRY_NOT_FOUND,
		resources.ReadResource('MIMS', 9, partial, 0, 1));
}

TEST_F(ResourcesTest, ListresPrintsEveryResource)
{
	std::string out, error;
	ASSERT_EQ(0, Run({tool("listres"), tool("resources_tests")}, &out, &error))
		<< error;
	std::string expected = "'MIMS' 1 \"BEOS:APP_SIG\" 33\n"
						   "  61 70 70 6c 69 63 61 74 69 6f 6e 2f 78 2d 76 6e\n"
						   "  64 2e 74 65 73 74 2d 72 65 73 6f 75 72 63 65 73\n"
						   "  00\n"
						   "'APPF' 1 \"BEOS:APP_FLAGS\" 4\n"
						   "  01 00 00 00\n"
						   "'APPV' 1 \"BEOS:APP_VERSION\" 680\n";
	// Only the start and the end of the listing are compared; the long dump of the 680-byte
	// resource lies between them.
	ASSERT_EQ(expected, out.substr(0, expected.size()));
	std::string tail = "0x01020304 -7 \"\" 11\n"
					   "  00 ff 7f 61 22 5c 01 fe ff ff 00\n"
					   "'RAWT' 2 \"empty\" 0\n";
	// Without this check a short output would make the unsigned subtraction below wrap round, and
	// substr() would throw.
	ASSERT_GE(out.size(), tail.size());
	EXPECT_EQ(tail, out.substr(out.size() - tail.size()));

	EXPECT_EQ(1, Run({tool("listres"), fFolder / "missing"}, &out, &error));
	EXPECT_NE(std::string::npos, error.find("missing"));
}

TEST_F(ResourcesTest, RcRejectsBadDefinitionsWithTheirLine)
{
	struct {
		const char* label;
		const char* text;
		int line;
	} cases[] = {
		{"unterminated string", "resource(1) 'MIMS' \"abc;\n", 1},
		{"type code of three characters", "\nresource(1) 'MIM' \"a\";", 2},
		{"duplicate id", "resource(1) 'MIMS' \"a\";\nresource(1) 'MIMS' \"b\";",
			2},
		{"unknown value kind", "resource(1) 'MIMS' float 1;", 1},
		{"missing semicolon", "resource(1) 'MIMS' \"a\"\n", 2},
		{"int8 out of range", "resource(1) 'TEST' int8 128;", 1},
		{"negative unsigned", "resource(1) 'TEST' uint32 -1;", 1},
		{"id out of range", "resource(2147483648) 'TEST' int8 1;", 1},
		{"odd hex digits", "resource(1) 'TEST' hex \"abc\";", 1},
		{"bad hex digit", "resource(1) 'TEST' hex \"zz\";", 1},
		{"bad escape", "resource(1) 'TEST' \"\\q\";", 1},
		{"no value", "resource(1) 'TEST';", 1},
		{"garbage", "hello", 1},
		{"unterminated comment", "/* resource(1) 'TEST' int8 1;", 1},
	};
	std::string input = fFolder / "bad.rdef", output = fFolder / "out.rsrc";
	for (const auto& test : cases) {
		SCOPED_TRACE(test.label);
		write_file(input, test.text);
		std::string error;
		EXPECT_EQ(1, Run({tool("rc"), "-o", output, input}, NULL, &error));
		std::string where = input + ":" + std::to_string(test.line) + ":";
		EXPECT_EQ(0u, error.find(where)) << error;
		// All rows share one output path, so a file left by a failed run would also show up in the
		// rows after it.
		EXPECT_NE(0, access(output.c_str(), F_OK));
	}

	// And the same statements, right, compile.
	write_file(input,
		"resource(1) 'MIMS' \"abc\"; resource(2147483647) 'TEST' "
		"int8 -128 uint32 4294967295 hex \"ab cd\" \"\\x41\";");
	// The values are the last ones allowed: -128 for int8, 4294967295 for uint32 and 2147483647
	// for an id.
	EXPECT_EQ(0, Run({tool("rc"), "-o", output, input}, NULL, NULL));
	// Readable as any build output is, whatever the umask.
	struct stat status;
	ASSERT_EQ(0, stat(output.c_str(), &status));
	EXPECT_EQ(0644u, status.st_mode & 0777);
}

// #pragma mark - damaged files

namespace {

using namespace BPrivate::ResourceFormat;

// A minimal ELF64 file: header, a resource blob, the section name table and
// three section headers (null, names, resources).
struct ElfImage {
	// The two offsets below describe these bytes as the constructor laid them out. A damage
	// function that replaces or clears the bytes must not use Section() or BlobBytes() afterwards.
	std::string bytes;
	size_t blobOffset;
	size_t sectionsOffset;

	static std::string Blob(const std::string& name, const std::string& data)
	{
		// Room for the header and a single entry; the name and then the data follow directly. For
		// "name" and "data" the name starts at this size, the data 4 bytes later, and the total is
		// this size plus 8.
		std::string blob(kHeaderSize + kEntrySize, '\0');
		unsigned char* bytes = (unsigned char*)&blob[0];
		memcpy(bytes, kMagic, 4);
		WriteLE32(bytes + 4, kVersion);
		WriteLE32(bytes + 8, 1);
		WriteLE32(bytes + 12, blob.size() + name.size() + data.size());
		// The entry starts here, with type, id, name offset, name length, data offset and data
		// size in that order. Offsets count from the start of the blob.
		WriteLE32(bytes + 16, 'TEST');
		WriteLE32(bytes + 20, 1);
		WriteLE32(bytes + 24, blob.size());
		WriteLE32(bytes + 28, name.size());
		WriteLE32(bytes + 32, blob.size() + name.size());
		WriteLE32(bytes + 36, data.size());
		return blob + name + data;
	}

	explicit ElfImage(const std::string& blob = Blob("name", "data"))
	{
		// The explicit length of 11 keeps the leading NUL, which would otherwise end the string at
		// once. It covers that NUL, the nine characters of ".shstrtab" and its terminator, so
		// kSectionName starts at offset 11.
		const std::string names = std::string("\0.shstrtab\0", 11)
			+ kSectionName + std::string(1, '\0');
		Elf64_Ehdr header = {};
		memcpy(header.e_ident, ELFMAG, SELFMAG);
		header.e_ident[EI_CLASS] = ELFCLASS64;
		header.e_ident[EI_DATA] = ELFDATA2LSB;
		header.e_ident[EI_VERSION] = EV_CURRENT;
		header.e_type = ET_EXEC;
		header.e_machine = EM_X86_64;
		header.e_version = EV_CURRENT;
		header.e_ehsize = sizeof(Elf64_Ehdr);
		header.e_shentsize = sizeof(Elf64_Shdr);
		header.e_shnum = 3;
		header.e_shstrndx = 1;

		blobOffset = sizeof(header);
		size_t namesOffset = blobOffset + blob.size();
		// The section table where an ELF file keeps it, on an 8-byte bound,
		// so that Section() hands out aligned headers.
		std::string padding((8 - (namesOffset + names.size()) % 8) % 8, '\0');
		// The outer remainder in the padding turns a full 8 into 0: names ending at 125 get 3
		// bytes, names ending at 128 get none.
		sectionsOffset = namesOffset + names.size() + padding.size();
		header.e_shoff = sectionsOffset;

		// Entry 0 stays all zero, as ELF wants the first section header to be the null one.
		Elf64_Shdr sections[3] = {};
		sections[1].sh_name = 1;
		sections[1].sh_type = SHT_STRTAB;
		sections[1].sh_offset = namesOffset;
		sections[1].sh_size = names.size();
		// Offset of kSectionName in the name table, just after the 11 bytes that hold ".shstrtab".
		sections[2].sh_name = 11;
		sections[2].sh_type = SHT_PROGBITS;
		sections[2].sh_flags = SHF_ALLOC;
		sections[2].sh_offset = blobOffset;
		sections[2].sh_size = blob.size();

		bytes = bytes_of(&header, sizeof(header)) + blob + names + padding
			+ bytes_of(sections, sizeof(sections));
	}

	// This pointer and those from the two methods below point into bytes, so they are good only
	// until bytes is assigned or resized.
	Elf64_Ehdr* Header() { return (Elf64_Ehdr*)&bytes[0]; }
	Elf64_Shdr* Section(int index)
	{
		return (Elf64_Shdr*)&bytes[sectionsOffset + index * sizeof(Elf64_Shdr)];
	}
	unsigned char* BlobBytes() { return (unsigned char*)&bytes[blobOffset]; }
};

} // namespace

TEST_F(ResourcesTest, TheFixtureImageIsRead)
{
	std::string path = fFolder / "image";
	write_file(path, ElfImage().bytes);
	BResources resources(path.c_str());
	ASSERT_EQ(B_OK, resources.InitCheck());
	size_t size;
	const void* data = resources.LoadResource('TEST', "name", &size);
	ASSERT_NE(nullptr, data);
	EXPECT_EQ("data", bytes_of(data, size));

	// Without the section, a file simply has no resources.
	ElfImage plain;
	// Offset 0 of the name table is an empty string, so the section no longer carries
	// kSectionName. That is a file without resources, not a damaged one.
	plain.Section(2)->sh_name = 0;
	write_file(path, plain.bytes);
	// The object already holds the resource of the first image; SetTo() must drop it for the count
	// below to be 0.
	EXPECT_EQ(B_OK, resources.SetTo(path.c_str()));
	EXPECT_EQ(0, resources.CountResources());
}

TEST_F(ResourcesTest, DamagedFilesGiveAnError)
{
	// Each function receives a fresh, valid image, so whatever it changes is the only thing wrong
	// with the file.
	struct Case {
		const char* label;
		std::function<void(ElfImage&)> damage;
	};
	const Case cases[] = {
		{"no ELF file",
			[](ElfImage& image) { image.bytes = "#!/bin/sh\necho hello\n"; }},
		{"empty file", [](ElfImage& image) { image.bytes.clear(); }},
		{"unknown class",
			[](ElfImage& image) { image.Header()->e_ident[EI_CLASS] = 9; }},
		{"section table beyond the end",
			[](ElfImage& image) { image.Header()->e_shoff = 1 << 30; }},
		{"section table past the end",
			[](ElfImage& image) { image.Header()->e_shnum = 200; }},
		{"wrong section header size",
			[](ElfImage& image) { image.Header()->e_shentsize = 10; }},
		{"name table index too big",
			[](ElfImage& image) { image.Header()->e_shstrndx = 7; }},
		{"name table beyond the end",
			[](ElfImage& image) { image.Section(1)->sh_offset = 1 << 30; }},
		{"name offset beyond the table",
			[](ElfImage& image) { image.Section(2)->sh_name = 5000; }},
		{"section size overflowing",
			[](ElfImage& image) {
				// Makes offset plus size wrap: the blob starts at 64, and 64 + (2^64 - 1) comes
				// out as 63, which a plain comparison with the file size would accept.
				image.Section(2)->sh_size = ~(Elf64_Xword)0;
			}},
		{"section without bytes",
			[](ElfImage& image) { image.Section(2)->sh_type = SHT_NOBITS; }},
		{"bad blob magic", [](ElfImage& image) { image.BlobBytes()[0] = 'X'; }},
		{"unknown blob version",
			[](ElfImage& image) { WriteLE32(image.BlobBytes() + 4, 2); }},
		{"absurd resource count",
			[](ElfImage& image) {
				// The blob holds one entry, so a reader that trusted this count would run or
				// allocate far beyond it.
				WriteLE32(image.BlobBytes() + 8, 0x7fffffff);
			}},
		{"blob total beyond the section",
			[](ElfImage& image) { WriteLE32(image.BlobBytes() + 12, 1000); }},
		{"name beyond the blob",
			[](ElfImage& image) { WriteLE32(image.BlobBytes() + 24, 1000); }},
		{"data size overflowing",
			[](ElfImage& image) {
				// In 32-bit arithmetic the data offset plus this size wraps to one less than the
				// offset, which would seem to lie inside the blob.
				WriteLE32(image.BlobBytes() + 36, 0xffffffff);
			}},
		{"duplicate resources",
			[](ElfImage& image) {
				// A blob that is consistent except that both entries have the same type and id.
				// The name lengths stay 0 from the zero fill, and both entries point at the one
				// data byte appended below.
				std::string blob(kHeaderSize + 2 * kEntrySize, '\0');
				unsigned char* bytes = (unsigned char*)&blob[0];
				memcpy(bytes, kMagic, 4);
				WriteLE32(bytes + 4, kVersion);
				WriteLE32(bytes + 8, 2);
				WriteLE32(bytes + 12, blob.size() + 1);
				for (int i = 0; i < 2; i++) {
					unsigned char* entry = bytes + kHeaderSize + i * kEntrySize;
					WriteLE32(entry, 'TEST');
					WriteLE32(entry + 4, 1);
					WriteLE32(entry + 8, blob.size());
					WriteLE32(entry + 16, blob.size());
					WriteLE32(entry + 20, 1);
				}
				// Assigning a whole new image also renews its offsets, which the longer blob has
				// moved.
				image = ElfImage(blob + "d");
			}},
	};
	std::string path = fFolder / "image";
	for (const Case& test : cases) {
		SCOPED_TRACE(test.label);
		ElfImage image;
		test.damage(image);
		write_file(path, image.bytes);
		BResources resources;
		// A failed SetTo() must be remembered by InitCheck() and must not leave some of the
		// resources loaded.
		EXPECT_NE(B_OK, resources.SetTo(path.c_str()));
		EXPECT_NE(B_OK, resources.InitCheck());
		EXPECT_EQ(0, resources.CountResources());
	}

	BResources resources;
	// A folder can be opened but holds no resources to read, so it must give an error too.
	EXPECT_NE(B_OK, resources.SetTo(fFolder.Path().c_str()));
	EXPECT_EQ(B_BAD_VALUE, resources.SetTo(NULL));
	EXPECT_EQ(B_NO_INIT, BResources().InitCheck());
}

TEST_F(ResourcesTest, EveryTruncationGivesAnError)
{
	std::string full = ElfImage().bytes;
	std::string path = fFolder / "image";
	// The section table comes last in the image, so even the longest cut, one byte short, damages
	// the header of the resource section.
	for (size_t length = 0; length < full.size(); length++) {
		SCOPED_TRACE(length);
		write_file(path, full.substr(0, length));
		BResources resources;
		EXPECT_NE(B_OK, resources.SetTo(path.c_str()));
	}
}

TEST_F(ResourcesTest, ANamedPipeIsRefusedWithoutWaitingForAWriter)
{
	std::string path = fFolder / "pipe";
	ASSERT_EQ(0, mkfifo(path.c_str(), 0600));
	// Starts as B_OK so that a status that was never filled in cannot pass the check for
	// B_BAD_TYPE.
	status_t status = B_OK;
	ASSERT_TRUE(ends_without_a_writer(
		path, [&path] { return BResources(path.c_str()).InitCheck(); },
		&status))
		<< "opening a named pipe waited for a writer";
	EXPECT_EQ(B_BAD_TYPE, status);
}
