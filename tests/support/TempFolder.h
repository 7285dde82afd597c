/*
 * Gives a test a scratch folder that lives as long as one object: the constructor makes it and the
 * destructor deletes the whole tree. An empty fPath marks failure, so check IsValid() first;
 * otherwise names would resolve from "/". The helpers take names relative to the folder and join
 * them through operator/.
 */
#ifndef _TEMP_FOLDER_H
#define _TEMP_FOLDER_H

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

// A fresh folder, by default on the real disk (extended attributes work
// there, unlike on some tmpfs), removed with everything in it at the end.
class TempFolder {
public:
	explicit TempFolder(const char* base = "/var/tmp")
	{
		std::string pattern = std::string(base) + "/tuckbox-test-XXXXXX";
		// mkdtemp fills in the X's in place, so pattern is the real name only after success.
		if (mkdtemp(pattern.data()) != NULL)
			fPath = pattern;
	}

	~TempFolder()
	{
		// FTW_DEPTH visits contents before their folder, since remove() takes only empty folders;
		// FTW_PHYS keeps the walk from following symbolic links.
		if (!fPath.empty())
			nftw(fPath.c_str(), &_Remove, 16, FTW_DEPTH | FTW_PHYS);
	}

	TempFolder(const TempFolder&) = delete;
	// A copy would delete the folder while the other object still uses it.
	TempFolder& operator=(const TempFolder&) = delete;

	bool IsValid() const { return !fPath.empty(); }
	const std::string& Path() const { return fPath; }
	std::string operator/(const std::string& name) const
	{
		return fPath + "/" + name;
	}

	bool MakeFile(const std::string& name,
		const std::string& content = "") const
	{
		FILE* file = fopen((*this / name).c_str(), "w");
		if (file == NULL)
			return false;
		fwrite(content.data(), 1, content.size(), file);
		return fclose(file) == 0;
	}

	bool MakeFolder(const std::string& name) const
	{
		return mkdir((*this / name).c_str(), 0755) == 0;
	}

	std::string Read(const std::string& name) const
	{
		std::string content;
		FILE* file = fopen((*this / name).c_str(), "r");
		if (file == NULL)
			return "<missing>";
		char buffer[256];
		size_t count;
		while ((count = fread(buffer, 1, sizeof(buffer), file)) > 0)
			content.append(buffer, count);
		fclose(file);
		return content;
	}

	bool Exists(const std::string& name) const
	{
		struct stat st;
		// lstat also counts a dangling symbolic link as existing.
		return lstat((*this / name).c_str(), &st) == 0;
	}

	// Whether this folder's file system keeps user extended attributes.
	bool HasUserAttributes() const
	{
		std::string probe = *this / ".xattr-probe";
		int fd = open(probe.c_str(), O_CREAT | O_WRONLY, 0644);
		if (fd < 0)
			return false;
		bool works = fsetxattr(fd, "user.probe", "1", 1, 0) == 0;
		close(fd);
		unlink(probe.c_str());
		return works;
	}

private:
	static int _Remove(const char* path, const struct stat*, int, struct FTW*)
	{
		remove(path);
		// Zero keeps the walk going even after a failed removal.
		return 0;
	}

	std::string fPath;
};

#endif
