#include <Entry.h>
#include <Message.h>

#include "ChildProcess.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// A ref's folder path travels in the flattened form, so that another
// process, which never met the folder, resolves the ref.
class MessageRefTest : public testing::Test {
protected:
	void SetUp() override { ASSERT_TRUE(fFolder.IsValid()); }

	std::string Flat(const BMessage& message)
	{
		std::string flat(message.FlattenedSize(), '\0');
		EXPECT_EQ(B_OK, message.Flatten(&flat[0], flat.size()));
		return flat;
	}

	// What the reader program prints for the flattened message, or "" when
	// it fails.
	std::string ReadInOtherProcess(const std::string& flat)
	{
		std::string input = fFolder / "message", output = fFolder / "out";
		std::ofstream(input, std::ios::binary) << flat;
		if (run_program({helper_path("message_ref_reader"), input}, output)
			!= 0)
			return "";
		std::ifstream file(output);
		std::string line;
		std::getline(file, line);
		return line;
	}

	TempFolder fFolder{"/tmp"};
};

} // namespace

TEST_F(MessageRefTest, AnotherProcessResolvesARefByItsFolderPath)
{
	std::string folder = fFolder / "folder";
	ASSERT_EQ(0, mkdir(folder.c_str(), 0700));
	std::ofstream(folder + "/file.txt") << "x";
	entry_ref ref;
	ASSERT_EQ(B_OK, BEntry((folder + "/file.txt").c_str()).GetRef(&ref));

	BMessage message(B_SIMPLE_DATA);
	message.AddRef("refs", &ref);
	EXPECT_EQ(folder + "/file.txt", ReadInOtherProcess(Flat(message)));

	// The path is taken when flattening: a folder renamed since the ref was
	// added is found under its new name.
	std::string renamed = fFolder / "renamed";
	ASSERT_EQ(0, rename(folder.c_str(), renamed.c_str()));
	EXPECT_EQ(renamed + "/file.txt", ReadInOtherProcess(Flat(message)));
}
