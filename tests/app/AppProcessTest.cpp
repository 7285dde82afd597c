// The tuckbox program as a process: it quits on request with status 0, a
// second launch goes to the running one, it answers --help and --version
// and refuses unknown options, its resources are those of the
// application, and a folder view archived by its code is re-created in
// another process through the application's record of its add-on image.

#include "AppTestSupport.h"

#include <AppDefs.h>
#include <Archivable.h>
#include <Message.h>
#include <Messenger.h>
#include <Roster.h>
#include <StringView.h>
#include <View.h>

#include "testing/Harness.h"
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <list>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

namespace {


const char* kSignature = "application/x-vnd.quenby.Tuckbox";

class AppProcessTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_FALSE(fFolder.Path().empty());
		apptest::use_private_environment(fFolder);
	}

	// Starts the program and waits until it runs under its signature.
	pid_t StartProgram()
	{
		auto program = std::make_unique<ChildProcess>();
		program->SetOutputFile(fFolder / "stdout");
		EXPECT_TRUE(program->Start({helper_path("tuckbox")}));
		pid_t pid = program->Pid();
		fRunning[pid] = std::move(program);
		EXPECT_TRUE(
			BTesting::WaitFor([] { return be_roster->IsRunning(kSignature); },
				20000000));
		return pid;
	}

	int QuitProgram(pid_t pid)
	{
		BMessenger app(kSignature);
		EXPECT_TRUE(app.IsValid());
		EXPECT_EQ(app.SendMessage(B_QUIT_REQUESTED), B_OK);
		int status = fRunning[pid]->Wait(20000);
		fRunning.erase(pid);
		return status;
	}

	TempFolder fFolder;
	std::map<pid_t, std::unique_ptr<ChildProcess>> fRunning;
};

TEST_F(AppProcessTest, QuitsOnRequestWithStatusZero)
{
	pid_t pid = StartProgram();
	EXPECT_EQ(QuitProgram(pid), 0);
}

TEST_F(AppProcessTest, SecondLaunchGoesToTheRunningOne)
{
	pid_t first = StartProgram();
	EXPECT_EQ(run_program({helper_path("tuckbox")}, "", "", 20000), 0);

	std::list<team_id> teams;
	be_roster->GetAppList(kSignature, &teams);
	EXPECT_EQ(teams, std::list<team_id>{first});
	EXPECT_EQ(QuitProgram(first), 0);
}

// Every file below folder, as paths relative to it.
std::vector<std::string>
files_below(const std::string& folder)
{
	std::vector<std::string> files;
	for (const auto& entry :
		std::filesystem::recursive_directory_iterator(folder)) {
		if (!entry.is_directory())
			files.push_back(entry.path().lexically_relative(folder).string());
	}
	std::sort(files.begin(), files.end());
	return files;
}

TEST_F(AppProcessTest, CommandLineOptionsAnswerWithoutStarting)
{
	const std::string usage = "Usage: tuckbox [--help | --version]\n"
							  "  --help     show this help and exit\n"
							  "  --version  show the version and exit\n";
	struct Case {
		std::vector<std::string> arguments;
		int status;
		std::string out;
		std::string error;
	} cases[] = {
		{{"--help"}, 0, usage, ""},
		{{"--version"}, 0, "tuckbox 0.0.0\n", ""},
		{{"some-folder", "--version"}, 0, "tuckbox 0.0.0\n", ""},
		{{"--bogus"}, 2, "", "tuckbox: unknown option '--bogus'\n" + usage},
		{{"-x", "--help"}, 2, "", "tuckbox: unknown option '-x'\n" + usage},
	};
	// Output outside the environment's folders, so that any file the
	// program leaves there shows.
	TempFolder output;
	for (const Case& c : cases) {
		SCOPED_TRACE(c.arguments[0]);
		std::vector<std::string> arguments{helper_path("tuckbox")};
		arguments.insert(arguments.end(), c.arguments.begin(),
			c.arguments.end());
		EXPECT_EQ(run_program(arguments, output / "out", output / "error"),
			c.status);
		EXPECT_EQ(read_file(output / "out"), c.out);
		EXPECT_EQ(read_file(output / "error"), c.error);
		EXPECT_EQ(files_below(fFolder.Path()), std::vector<std::string>{});
	}
}

TEST_F(AppProcessTest, OptionIsNotHandedToTheRunningOne)
{
	pid_t first = StartProgram();
	TempFolder output;
	EXPECT_EQ(run_program({helper_path("tuckbox"), "--bogus"}, output / "out",
				  output / "error"),
		2);
	EXPECT_EQ(run_program({helper_path("tuckbox"), "--version"},
				  output / "out"),
		0);
	EXPECT_EQ(read_file(output / "out"), "tuckbox 0.0.0\n");
	EXPECT_EQ(QuitProgram(first), 0);
}

// A runtime folder that leads elsewhere or that others could plant sockets
// in is refused at start: one line naming it and what is wrong, status 1.
TEST_F(AppProcessTest, RefusedRuntimeFolderEndsTheStartWithAMessage)
{
	TempFolder runtime;
	std::string folder = runtime / "tuckbox";
	std::string elsewhere = runtime / "elsewhere";
	ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
	struct Case {
		const char* name;
		std::function<bool()> make;
		std::string problem;
	};
	std::vector<Case> cases = {
		{"link",
			[&] { return symlink(elsewhere.c_str(), folder.c_str()) == 0; },
			folder + " is a symbolic link, not a folder"},
		{"open",
			[&] {
				return mkdir(folder.c_str(), 0700) == 0
					&& chmod(folder.c_str(), 0755) == 0;
			},
			folder + " is open to other users (mode 0755; it must be 0700)"},
	};
	if (geteuid() == 0) {
		cases.push_back({"foreign",
			[&] {
				return mkdir(folder.c_str(), 0700) == 0
					&& chown(folder.c_str(), 65534, 65534) == 0;
			},
			folder + " belongs to another user (uid 65534)"});
	}
	std::string ownRuntime = getenv("XDG_RUNTIME_DIR");
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		std::filesystem::remove(folder);
		ASSERT_TRUE(c.make());
		setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
		int status = run_program({helper_path("tuckbox")}, runtime / "out",
			runtime / "error");
		setenv("XDG_RUNTIME_DIR", ownRuntime.c_str(), 1);
		EXPECT_EQ(status, 1);
		EXPECT_EQ(read_file(runtime / "error"),
			"tuckbox: cannot use the runtime folder: " + c.problem + "\n");
		EXPECT_EQ(read_file(runtime / "out"), "");
	}
	EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST_F(AppProcessTest, ResourcesAreTheApplications)
{
	std::string listing = fFolder / "listing";
	ASSERT_EQ(run_program({helper_path("listres"), helper_path("tuckbox")},
				  listing, "", 20000),
		0);

	// The bytes of a resource as listres prints them, 16 a line.
	auto bytes = [](const std::string& data) {
		std::string text;
		for (size_t i = 0; i < data.size(); i++) {
			if (i % 16 == 0)
				text += i == 0 ? " " : "\n ";
			char hex[4];
			snprintf(hex, sizeof(hex), " %02x", (unsigned char)data[i]);
			text += hex;
		}
		return text + "\n";
	};
	// NUL-terminated texts.
	std::string signature = std::string(kSignature) + '\0';
	std::string type = std::string("application/x-vnd.Be-elfexecutable") + '\0';
	std::string version(680, '\0');
	version[12] = 5;
	std::string flags(4, '\0');
	std::map<std::string, std::string> expected
		= {{"'MIMS' 1 \"BEOS:APP_SIG\" 33\n", bytes(signature)},
			{"'MIMS' 2 \"BEOS:TYPE\" 35\n", bytes(type)},
			{"'APPV' 1 \"BEOS:APP_VERSION\" 680\n", bytes(version)},
			{"'APPF' 1 \"BEOS:APP_FLAGS\" 4\n", bytes(flags)}};

	// Split the listing into resources: a header line, then its bytes.
	std::map<std::string, std::string> listed;
	std::string header;
	for (const std::string& line : apptest::split_lines(read_file(listing))) {
		if (line.rfind("  ", 0) == 0) {
			listed[header] += line + "\n";
			continue;
		}
		header = line + "\n";
		listed[header];
	}
	EXPECT_EQ(listed, expected);
}

TEST_F(AppProcessTest, ArchivedFolderViewIsRecreatedInAnotherProcess)
{
	// The program records its add-on image under its signature.
	pid_t program = StartProgram();
	EXPECT_EQ(QuitProgram(program), 0);

	std::string folder = fFolder / "shown";
	write_file(folder + "/before", "x");
	std::string archiveFile = fFolder / "archive";
	ASSERT_EQ(run_program({helper_path("app_archive_writer"), folder,
							  archiveFile},
				  fFolder / "writer-stdout", "", 20000),
		0);
	std::string flat = read_file(archiveFile);
	BMessage archive;
	ASSERT_EQ(archive.Unflatten(flat.data(), flat.size()), B_OK);
	EXPECT_STREQ(archive.GetString("add_on", ""), kSignature);

	// The folder changes after archiving: the new view lists it as it is.
	std::filesystem::remove(folder + "/before");
	write_file(folder + "/after", "x");

	apptest::StdoutCapture capture(fFolder / "stdout-here");
	std::unique_ptr<BArchivable> object(instantiate_object(&archive));
	std::string printed = capture.Stop();
	BView* view = dynamic_cast<BView*>(object.get());
	ASSERT_NE(view, nullptr);
	EXPECT_STREQ(view->Name(), "BoxTuck");
	std::vector<std::string> labels;
	for (int32 i = 0; BView* child = view->ChildAt(i); i++) {
		BStringView* label = dynamic_cast<BStringView*>(
			child->FindView("label"));
		if (label != NULL)
			labels.push_back(label->Text());
	}
	EXPECT_EQ(labels, std::vector<std::string>{"after"});
	EXPECT_EQ(view->CountChildren(), 2);
	EXPECT_EQ(apptest::split_lines(printed),
		(std::vector<std::string>{"ReplicantView::Init()",
			"Path: " + folder + "/after", "Done fetching files"}));
}

} // namespace
