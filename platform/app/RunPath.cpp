#include "RunPath.h"

#include "LaunchInfo.h"
#include "storage/StorageUtils.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

namespace BPrivate {

namespace {

// Bounds for a damaged file: no real program has more.
const size_t kMaxProgramHeaders = 256;
const size_t kMaxDynamicEntries = 4096;
const size_t kMaxRunPathLength = 64 * 1024;


bool
read_at(int fd, void* buffer, size_t length, off_t offset)
{
	ssize_t done = pread(fd, buffer, length, offset);
	return done >= 0 && (size_t)done == length;
}


// The file offset of a virtual address, through the loadable segments.
bool
file_offset(const std::vector<ElfW(Phdr)>& headers, ElfW(Addr) address,
	off_t* offset)
{
	for (const ElfW(Phdr) & header : headers) {
		if (header.p_type == PT_LOAD && address >= header.p_vaddr
			&& address - header.p_vaddr < header.p_filesz) {
			*offset = (off_t)(header.p_offset + (address - header.p_vaddr));
			return true;
		}
	}
	return false;
}


// The program headers and the dynamic section of an ELF file of this
// process's class; false when it is none or looks damaged.
bool
read_dynamic_section(int fd, std::vector<ElfW(Phdr)>* headers,
	std::vector<ElfW(Dyn)>* dynamic)
{
	ElfW(Ehdr) elf;
	if (!read_at(fd, &elf, sizeof(elf), 0)
		|| memcmp(elf.e_ident, ELFMAG, SELFMAG) != 0
		|| elf.e_ident[EI_CLASS]
			!= (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32)
		|| elf.e_phentsize != sizeof(ElfW(Phdr))
		|| elf.e_phnum > kMaxProgramHeaders)
		return false;
	headers->resize(elf.e_phnum);
	if (!read_at(fd, headers->data(), headers->size() * sizeof(ElfW(Phdr)),
			(off_t)elf.e_phoff))
		return false;

	for (const ElfW(Phdr) & header : *headers) {
		if (header.p_type != PT_DYNAMIC)
			continue;
		size_t count = header.p_filesz / sizeof(ElfW(Dyn));
		if (count > kMaxDynamicEntries)
			return false;
		dynamic->resize(count);
		if (!read_at(fd, dynamic->data(), count * sizeof(ElfW(Dyn)),
				(off_t)header.p_offset))
			return false;
	}
	return true;
}


// Where the string table is and which of its strings is the run path;
// false when the program names none.
struct RunPathEntry {
	ElfW(Addr) strings = 0;
	ElfW(Xword) stringsSize = 0;
	ElfW(Xword) offset = 0;
};


bool
find_run_path(const std::vector<ElfW(Dyn)>& dynamic, RunPathEntry* found)
{
	ElfW(Xword) runPath = 0, rpath = 0;
	bool haveRunPath = false, haveRpath = false;
	for (const ElfW(Dyn) & entry : dynamic) {
		if (entry.d_tag == DT_NULL)
			break;
		switch (entry.d_tag) {
			case DT_STRTAB:
				found->strings = entry.d_un.d_ptr;
				break;
			case DT_STRSZ:
				found->stringsSize = entry.d_un.d_val;
				break;
			case DT_RUNPATH:
				runPath = entry.d_un.d_val;
				haveRunPath = true;
				break;
			case DT_RPATH:
				rpath = entry.d_un.d_val;
				haveRpath = true;
				break;
		}
	}
	// The loader ignores DT_RPATH when DT_RUNPATH is present.
	found->offset = haveRunPath ? runPath : rpath;
	return (haveRunPath || haveRpath) && found->offset < found->stringsSize;
}


// The program's run path text, "" when it has none or the file is no ELF
// file of this process's class.
std::string
read_run_path(int fd)
{
	std::vector<ElfW(Phdr)> headers;
	std::vector<ElfW(Dyn)> dynamic;
	RunPathEntry entry;
	off_t stringsOffset;
	if (!read_dynamic_section(fd, &headers, &dynamic)
		|| !find_run_path(dynamic, &entry)
		|| !file_offset(headers, entry.strings, &stringsOffset))
		return std::string();

	size_t length = std::min<size_t>(entry.stringsSize - entry.offset,
		kMaxRunPathLength);
	std::string text(length, '\0');
	ssize_t done = pread(fd, text.data(), length,
		stringsOffset + (off_t)entry.offset);
	if (done <= 0)
		return std::string();
	text.resize(strnlen(text.data(), (size_t)done));
	return text;
}

} // namespace


std::vector<std::string>
expand_run_path(const std::string& runPath, const std::string& origin)
{
	std::vector<std::string> folders;
	size_t start = 0;
	while (start <= runPath.size()) {
		size_t end = runPath.find(':', start);
		if (end == std::string::npos)
			end = runPath.size();
		std::string folder = runPath.substr(start, end - start);
		for (const char* name : {"${ORIGIN}", "$ORIGIN"}) {
			for (size_t found = folder.find(name); found != std::string::npos;
				 found = folder.find(name, found + origin.size()))
				folder.replace(found, strlen(name), origin);
		}
		if (!folder.empty())
			folders.push_back(folder);
		start = end + 1;
	}
	return folders;
}


std::vector<std::string>
program_run_path()
{
	FileDescriptor file(open("/proc/self/exe", O_RDONLY | O_CLOEXEC));
	if (!file.IsValid())
		return {};
	std::string executable = executable_path();
	std::string origin = executable.substr(0, executable.rfind('/'));

	std::vector<std::string> folders;
	for (const std::string& folder :
		expand_run_path(read_run_path(file.Get()), origin)) {
		char real[PATH_MAX];
		if (realpath(folder.c_str(), real) != NULL)
			folders.push_back(real);
	}
	return folders;
}

} // namespace BPrivate
