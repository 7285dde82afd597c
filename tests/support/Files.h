#ifndef _TEST_FILES_H
#define _TEST_FILES_H

// Whole files read and written in one call.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

// The file's content; "" when it cannot be read.
inline std::string
read_file(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream content;
	content << file.rdbuf();
	return content.str();
}

// Writes content to path, making the folders above it first.
inline void
write_file(const std::string& path, const std::string& content,
	bool executable = false)
{
	std::error_code ignored;
	std::filesystem::create_directories(std::filesystem::path(path)
											.parent_path(),
		ignored);
	{
		std::ofstream(path, std::ios::binary) << content;
	}
	if (executable)
		chmod(path.c_str(), 0755);
}

#endif
