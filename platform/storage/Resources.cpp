/*
 * Reads the resources embedded in an ELF file and serves them from memory. SetTo opens the file,
 * finds the resource section by its name, copies that section into a blob and parses the blob into
 * a list of entries; the file is closed again before it returns. The lookups then work on that
 * list and blob alone, so they do no file access. Pointers they hand out lead into the blob or the
 * entry list and last until the next SetTo or Unset, or until the object is destroyed.
 */
#include <Resources.h>

#include "support/ResourceFormat.h"
#include "storage/StorageUtils.h"
#include "support/PosixErrors.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

using BPrivate::status_from_errno;

using namespace BPrivate::ResourceFormat;

namespace {

struct ResourceEntry {
	type_code type;
	int32 id;
	std::string name;
	// Counted from the start of the blob, not of the file; parse_blob has checked that offset and
	// size stay inside it.
	uint32 offset;
	uint32 size;
};

} // namespace

// The blob and the entries that index it belong together, so they are replaced as one object.
struct BResources::Data {
	typedef ResourceEntry Entry;

	std::vector<unsigned char> blob;
	std::vector<Entry> entries;

	const Entry* Find(type_code type, int32 id) const
	{
		for (const Entry& entry : entries) {
			if (entry.type == type && entry.id == id)
				return &entry;
		}
		return NULL;
	}

	// Only the pair of type and id is unique, so several entries of a type may share a name; the
	// first in file order wins.
	const Entry* Find(type_code type, const char* name) const
	{
		if (name == NULL)
			return NULL;
		for (const Entry& entry : entries) {
			if (entry.type == type && entry.name == name)
				return &entry;
		}
		return NULL;
	}
};

namespace {

// A file read only through bounds-checked ranges.
class File {
public:
	File() :
		fSize(0)
	{
	}

	status_t Open(const char* path)
	{
		// Not blocking: a named pipe would otherwise wait for a writer.
		fFD.Reset(open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
		if (!fFD.IsValid())
			return status_from_errno();
		struct stat info;
		if (fstat(fFD.Get(), &info) != 0)
			return status_from_errno();
		// Checked on the open descriptor rather than the path, so the answer is about the very
		// file that will be read.
		if (!S_ISREG(info.st_mode))
			return S_ISDIR(info.st_mode) ? B_IS_A_DIRECTORY : B_BAD_TYPE;
		fSize = (uint64)info.st_size;
		return B_OK;
	}

	uint64 Size() const { return fSize; }

	// Subtracts instead of adding, since offset + length could wrap around. With a size of 100,
	// offset 90 and length 10 fit, while length 11 does not, as only 100 - 90 = 10 bytes remain.
	bool Contains(uint64 offset, uint64 length) const
	{
		return offset <= fSize && length <= fSize - offset;
	}

	// Delivers the full length or an error, never a short count. The range is checked against the
	// size taken in Open.
	status_t Read(uint64 offset, void* buffer, size_t length) const
	{
		if (!Contains(offset, length))
			return B_BAD_DATA;
		char* bytes = (char*)buffer;
		while (length > 0) {
			ssize_t done = pread(fFD.Get(), bytes, length, (off_t)offset);
			if (done < 0 && errno == EINTR)
				continue;
			// An end of file here means that the file shrank after Open, so the range that was
			// checked is no longer there.
			if (done <= 0)
				return done < 0 ? status_from_errno() : B_BAD_DATA;
			bytes += done;
			offset += done;
			length -= done;
		}
		return B_OK;
	}

private:
	BPrivate::FileDescriptor fFD;
	uint64 fSize;
};


struct Section {
	uint32 name;
	uint32 type;
	uint64 offset;
	uint64 size;
	uint32 link;
};


// Reads the section header table in the 32-bit or 64-bit layout and reduces it to Section, so that
// the caller needs no template. On success names holds the index of the section with the section
// names, which the caller must still check against the list.
template <typename Ehdr, typename Shdr>
status_t
read_sections(const File& file, std::vector<Section>* sections, uint32* names)
{
	Ehdr header;
	status_t status = file.Read(0, &header, sizeof(header));
	if (status != B_OK)
		return status;
	// A file without a section table is valid; it just has no resources, which the empty list
	// tells the caller.
	if (header.e_shoff == 0) {
		sections->clear();
		*names = SHN_UNDEF;
		return B_OK;
	}
	// The table is read below as a plain array of Shdr, which works only if the file's entries
	// have that same size.
	if (header.e_shentsize != sizeof(Shdr))
		return B_BAD_DATA;

	// With many sections the real count and string table index sit in
	// the first section header.
	Shdr first;
	status = file.Read(header.e_shoff, &first, sizeof(first));
	if (status != B_OK)
		return status;
	uint64 count = header.e_shnum != 0 ? header.e_shnum : first.sh_size;
	uint32 stringIndex = header.e_shstrndx != SHN_XINDEX ? header.e_shstrndx
														 : first.sh_link;
	// The division comes first so that the product after it cannot overflow, and so that a damaged
	// count is refused before memory is taken for it. A 6400-byte file can hold at most 100
	// headers of 64 bytes.
	if (count == 0 || count > file.Size() / sizeof(Shdr)
		|| !file.Contains(header.e_shoff, count * sizeof(Shdr)))
		return B_BAD_DATA;

	std::vector<Shdr> raw(count);
	status = file.Read(header.e_shoff, raw.data(), count * sizeof(Shdr));
	if (status != B_OK)
		return status;
	sections->clear();
	for (const Shdr& shdr : raw) {
		sections->push_back(Section{shdr.sh_name, shdr.sh_type, shdr.sh_offset,
			shdr.sh_size, shdr.sh_link});
	}
	*names = stringIndex;
	return B_OK;
}


// Looks for the first section named kSectionName. B_OK with found false means a sound ELF file
// without resources; section is set only when found is true.
status_t
find_resource_section(const File& file, bool* found, Section* section)
{
	unsigned char ident[EI_NIDENT];
	if (file.Read(0, ident, sizeof(ident)) != B_OK
		|| memcmp(ident, ELFMAG, SELFMAG) != 0)
		return B_BAD_TYPE;
	// The headers are copied into structs without swapping bytes, so only little-endian files are
	// taken.
	if (ident[EI_DATA] != ELFDATA2LSB)
		return B_NOT_SUPPORTED;

	std::vector<Section> sections;
	uint32 names;
	status_t status;
	if (ident[EI_CLASS] == ELFCLASS64)
		status = read_sections<Elf64_Ehdr, Elf64_Shdr>(file, &sections, &names);
	else if (ident[EI_CLASS] == ELFCLASS32)
		status = read_sections<Elf32_Ehdr, Elf32_Shdr>(file, &sections, &names);
	else
		return B_BAD_TYPE;
	if (status != B_OK)
		return status;

	*found = false;
	if (sections.empty())
		return B_OK;
	if (names >= sections.size())
		return B_BAD_DATA;
	const Section& strings = sections[names];
	// A SHT_NOBITS section takes up no bytes in the file, so its offset and size describe nothing
	// that could be read.
	if (strings.type == SHT_NOBITS
		|| !file.Contains(strings.offset, strings.size))
		return B_BAD_DATA;
	std::vector<char> table(strings.size);
	status = file.Read(strings.offset, table.data(), table.size());
	if (status != B_OK)
		return status;

	// The terminating zero is part of the comparison; without it, a section whose name merely
	// begins with kSectionName would match too.
	size_t wantedLength = strlen(kSectionName) + 1;
	for (const Section& candidate : sections) {
		if (candidate.name >= table.size())
			return B_BAD_DATA;
		// The length is tested first, so that memcmp does not run past the table for a name close
		// to its end.
		if (table.size() - candidate.name < wantedLength
			|| memcmp(&table[candidate.name], kSectionName, wantedLength) != 0)
			continue;
		if (candidate.type == SHT_NOBITS
			|| !file.Contains(candidate.offset, candidate.size))
			return B_BAD_DATA;
		*found = true;
		*section = candidate;
		return B_OK;
	}
	return B_OK;
}


// Checks the blob and lists its entries.
status_t
parse_blob(const std::vector<unsigned char>& blob,
	std::vector<ResourceEntry>* entries)
{
	if (blob.size() < kHeaderSize || memcmp(blob.data(), kMagic, 4) != 0)
		return B_BAD_DATA;
	const unsigned char* bytes = blob.data();
	uint32 version = ReadLE32(bytes + 4);
	uint32 count = ReadLE32(bytes + 8);
	uint32 total = ReadLE32(bytes + 12);
	// The blob may be longer than the total it announces, but not shorter. Every range below is
	// checked against total, so bytes after it are not reached.
	if (version != kVersion || total > blob.size() || total < kHeaderSize)
		return B_BAD_DATA;
	// Bounds the count by the room behind the header, which keeps the entry table inside the blob
	// and limits what the reserve calls can ask for.
	if (count > (total - kHeaderSize) / kEntrySize)
		return B_BAD_DATA;

	entries->clear();
	entries->reserve(count);
	// A set, not a scan of what came before: a damaged count may announce
	// millions of entries.
	std::unordered_set<uint64> seen;
	seen.reserve(count);
	for (uint32 i = 0; i < count; i++) {
		const unsigned char* entry = bytes + kHeaderSize + i * kEntrySize;
		uint32 nameOffset = ReadLE32(entry + 8);
		uint32 nameLength = ReadLE32(entry + 12);
		uint32 dataOffset = ReadLE32(entry + 16);
		uint32 dataSize = ReadLE32(entry + 20);
		if (nameOffset > total || nameLength > total - nameOffset
			|| dataOffset > total || dataSize > total - dataOffset)
			return B_BAD_DATA;
		std::string name((const char*)bytes + nameOffset, nameLength);
		// Names are given out as C strings, so a zero byte inside one would cut it short for the
		// caller.
		if (name.find('\0') != std::string::npos)
			return B_BAD_DATA;
		ResourceEntry parsed = {ReadLE32(entry), (int32)ReadLE32(entry + 4),
			name, dataOffset, dataSize};
		// Type and id are packed into one key, the type in the upper 32 bits. The id goes through
		// uint32 first, as a negative one would otherwise spread its sign over the type: type 1
		// with id -1 gives 0x00000001FFFFFFFF.
		if (!seen.insert(((uint64)parsed.type << 32) | (uint32)parsed.id)
				 .second)
			return B_BAD_DATA;
		entries->push_back(parsed);
	}
	return B_OK;
}

// What the kits' info calls give of an entry, each where asked; false when
// there is none.
bool
report_entry(const ResourceEntry* entry, type_code* type, int32* id,
	const char** name, size_t* length)
{
	if (entry == NULL)
		return false;
	if (type != NULL)
		*type = entry->type;
	if (id != NULL)
		*id = entry->id;
	if (name != NULL)
		*name = entry->name.c_str();
	if (length != NULL)
		*length = entry->size;
	return true;
}

// An entry's bytes in the blob, and their count where asked.
const void*
entry_bytes(const std::vector<unsigned char>& blob, const ResourceEntry* entry,
	size_t* size)
{
	if (entry == NULL)
		return NULL;
	if (size != NULL)
		*size = entry->size;
	// An entry of size 0 still gives a pointer that is not NULL, so NULL means only that there is
	// no such entry.
	return blob.data() + entry->offset;
}

} // namespace


BResources::BResources() :
	fData(new Data),
	fInitStatus(B_NO_INIT)
{
}


BResources::BResources(const char* path) :
	fData(new Data),
	fInitStatus(B_NO_INIT)
{
	SetTo(path);
}


BResources::~BResources()
{
}


// What was loaded before is dropped first, even if the new path turns out to be NULL or
// unreadable. A file without a resource section gives B_OK and no entries.
status_t
BResources::SetTo(const char* path)
{
	Unset();
	if (path == NULL)
		return fInitStatus = B_BAD_VALUE;

	File file;
	status_t status = file.Open(path);
	bool found = false;
	Section section = {};
	if (status == B_OK)
		status = find_resource_section(file, &found, &section);
	if (status == B_OK && found) {
		// Checked before the blob is allocated, since the size comes from the file.
		if (section.size > kMaxBlobSize)
			status = B_BAD_DATA;
		else {
			// Filled on the side and moved into fData only when it has parsed, so a failure
			// halfway leaves the empty Data from Unset and no partial list.
			std::unique_ptr<Data> data(new Data);
			data->blob.resize(section.size);
			status = file.Read(section.offset, data->blob.data(), section.size);
			if (status == B_OK)
				status = parse_blob(data->blob, &data->entries);
			if (status == B_OK)
				fData = std::move(data);
		}
	}
	return fInitStatus = status;
}


status_t
BResources::InitCheck() const
{
	return fInitStatus;
}


void
BResources::Unset()
{
	// A fresh, empty Data instead of none: the lookups use fData without a check, so it must not
	// be null.
	fData.reset(new Data);
	fInitStatus = B_NO_INIT;
}


int32
BResources::CountResources() const
{
	return (int32)fData->entries.size();
}


const void*
BResources::LoadResource(type_code type, int32 id, size_t* outSize)
{
	return entry_bytes(fData->blob, fData->Find(type, id), outSize);
}


const void*
BResources::LoadResource(type_code type, const char* name, size_t* outSize)
{
	return entry_bytes(fData->blob, fData->Find(type, name), outSize);
}


// Copies part of a resource and returns the number of bytes copied. An offset at or past the end
// gives 0, like a read at the end of a file.
ssize_t
BResources::ReadResource(type_code type, int32 id, void* data, off_t offset,
	size_t length)
{
	const Data::Entry* entry = fData->Find(type, id);
	if (entry == NULL)
		return B_ENTRY_NOT_FOUND;
	if (data == NULL || offset < 0)
		return B_BAD_VALUE;
	if ((uint64)offset >= entry->size)
		return 0;
	// For a 12-byte entry, offset 8 and length 10 copy 4 bytes. The check above keeps the
	// subtraction from going below zero.
	size_t count = min_c(length, (size_t)(entry->size - offset));
	memcpy(data, fData->blob.data() + entry->offset + offset, count);
	return (ssize_t)count;
}


bool
BResources::HasResource(type_code type, int32 id)
{
	return fData->Find(type, id) != NULL;
}


bool
BResources::HasResource(type_code type, const char* name)
{
	return fData->Find(type, name) != NULL;
}


bool
BResources::GetResourceInfo(int32 byIndex, type_code* typeFound, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	if (byIndex < 0 || (size_t)byIndex >= fData->entries.size())
		return false;
	return report_entry(&fData->entries[byIndex], typeFound, idFound, nameFound,
		lengthFound);
}


// andIndex counts only the entries of byType, from 0 and in file order.
bool
BResources::GetResourceInfo(type_code byType, int32 andIndex, int32* idFound,
	const char** nameFound, size_t* lengthFound)
{
	if (andIndex < 0)
		return false;
	int32 seen = 0;
	for (const Data::Entry& entry : fData->entries) {
		// seen goes up only on a matching type, because && skips the right side otherwise. With
		// types A, B, A and andIndex 1, asking for A gives the third entry.
		if (entry.type == byType && seen++ == andIndex)
			return report_entry(&entry, NULL, idFound, nameFound, lengthFound);
	}
	return false;
}


bool
BResources::GetResourceInfo(type_code byType, int32 andId,
	const char** nameFound, size_t* lengthFound)
{
	return report_entry(fData->Find(byType, andId), NULL, NULL, nameFound,
		lengthFound);
}


bool
BResources::GetResourceInfo(type_code byType, const char* andName,
	int32* idFound, size_t* lengthFound)
{
	return report_entry(fData->Find(byType, andName), NULL, idFound, NULL,
		lengthFound);
}
