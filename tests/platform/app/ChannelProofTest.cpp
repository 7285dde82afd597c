// The proof on messages handed over the display: the user's channel key in
// the runtime folder (made private, refused when it is not plainly ours)
// and the sealed envelope (refused when anything about it is off).

#include "app/ChannelKey.h"
#include "app/MessageSeal.h"

#include <Errors.h>
#include <OS.h>

#include "TempFolder.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using BPrivate::ChannelKey;
using BPrivate::MessageSeal;

class ChannelProofTest : public testing::Test {
protected:
	void SetUp() override
	{
		ASSERT_TRUE(fRuntime.IsValid());
		// A runtime folder of each test's own: the key is read once per file.
		setenv("XDG_RUNTIME_DIR", fRuntime.Path().c_str(), 1);
		// The tests rebuild ChannelKey's own path here, so the two must agree. Nothing in this
		// fixture makes the folder: the first test depends on ChannelKey::Get creating folder and
		// key alike.
		fKeyFolder = fRuntime.Path() + "/tuckbox/channel";
		fKeyPath = fKeyFolder + "/key";
	}

	TempFolder fRuntime{"/tmp"};
	std::string fKeyFolder;
	std::string fKeyPath;
};


TEST_F(ChannelProofTest, KeyIsMadePrivateOnceAndKept)
{
	std::string key;
	ASSERT_EQ(B_OK, ChannelKey::Get(&key));
	EXPECT_EQ(ChannelKey::kSize, key.size());
	struct stat st;
	// lstat does not follow links, so a key that was only a symbolic link would fail the check for
	// a regular file.
	ASSERT_EQ(0, lstat(fKeyPath.c_str(), &st));
	EXPECT_TRUE(S_ISREG(st.st_mode));
	// The mask keeps the setuid, setgid and sticky bits too, so the mode has to be exactly 0600.
	EXPECT_EQ(0600u, st.st_mode & 07777);
	// Nothing left of its making beside it.
	EXPECT_EQ(1,
		std::distance(std::filesystem::directory_iterator(fKeyFolder),
			std::filesystem::directory_iterator()));

	std::string again;
	ASSERT_EQ(B_OK, ChannelKey::Get(&again));
	EXPECT_EQ(key, again);
}


TEST_F(ChannelProofTest, KeyThatIsNotPlainlyOursIsRefused)
{
	// plant puts an unacceptable key at the given path. problem is matched with find, so the
	// wording around it is free.
	struct Case {
		const char* label;
		std::function<void(const std::string& path)> plant;
		const char* problem;
	};
	const Case cases[] = {
		{"link",
			[](const std::string& path) {
				// The target is a private file of 32 bytes, so the link itself is what gets
				// refused, not the file behind it.
				std::ofstream(path + ".real") << std::string(32, 'k');
				chmod((path + ".real").c_str(), 0600);
				std::filesystem::create_symlink(path + ".real", path);
			},
			"symbolic link"},
		{"open to others",
			[](const std::string& path) {
				std::ofstream(path) << std::string(32, 'k');
				// Set outright, since the mode of a newly written file depends on the umask.
				chmod(path.c_str(), 0644);
			},
			"open to other users"},
		{"short",
			[](const std::string& path) {
				std::ofstream(path) << "short";
				// Private as a key should be, which leaves only the content to object to.
				chmod(path.c_str(), 0600);
			},
			"not a key"},
		{"folder", [](const std::string& path) { mkdir(path.c_str(), 0700); },
			"not a plain file"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		TempFolder runtime("/tmp");
		setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
		std::string folder = runtime.Path() + "/tuckbox/channel";
		std::filesystem::create_directories(folder);
		// create_directories leaves the modes to the umask. Both folders are made private here so
		// that the refusal comes from the planted key.
		chmod((runtime.Path() + "/tuckbox").c_str(), 0700);
		chmod(folder.c_str(), 0700);
		c.plant(folder + "/key");

		std::string key;
		std::string problem;
		EXPECT_NE(B_OK, ChannelKey::Get(&key, &problem));
		EXPECT_TRUE(key.empty());
		EXPECT_NE(std::string::npos, problem.find(c.problem)) << problem;
		// No proof can be made or taken without the key.
		std::string sealed;
		// XDG_RUNTIME_DIR still points at this case's folder, so Seal meets the same bad key.
		EXPECT_NE(B_OK, MessageSeal::Seal("message", 7, &sealed));
	}
}


TEST_F(ChannelProofTest, SealedMessageOpensOnlyAsSealed)
{
	const std::string flat = "the flattened message";
	const uint64 recipient = 0x1200004;
	struct Case {
		const char* label;
		// Called inside the loop, right before opening, so the times count from that moment and
		// not from when the table was built.
		std::function<std::string()> make;
		uint64 recipient;
		const char* reason; // NULL: it opens
	};
	// SealAt takes the time as an argument, which gives old and future envelopes without waiting.
	// The check is an EXPECT because an ASSERT cannot stand in a lambda that returns a string.
	auto seal = [&](bigtime_t when) {
		std::string sealed;
		EXPECT_EQ(B_OK, MessageSeal::SealAt(flat, recipient, when, &sealed));
		return sealed;
	};
	auto sealWith = [&](const std::function<void(std::string&)>& change) {
		std::string sealed = seal(system_time());
		change(sealed);
		return sealed;
	};
	const Case cases[] = {
		{"fresh", [&] { return seal(system_time()); }, recipient, NULL},
		{"for another window", [&] { return seal(system_time()); },
			recipient + 1, "wrong proof"},
		{"message changed",
			[&] { return sealWith([](std::string& s) { s.back() ^= 1; }); },
			recipient, "wrong proof"},
		{"time changed",
			[&] { return sealWith([](std::string& s) { s[9] ^= 1; }); },
			recipient, "wrong proof"},
		{"too old",
			[&] {
				// Times are in microseconds: this lies one second past kMaxAge, and the future
				// case below 60 seconds ahead.
				return seal(system_time() - MessageSeal::kMaxAge - 1000000);
			},
			recipient, "proof too old"},
		{"from the future", [&] { return seal(system_time() + 60000000); },
			recipient, "proof dated ahead"},
		{"no envelope", [&] { return flat; }, recipient, "no proof"},
		{"cut short", [&] { return seal(system_time()).substr(0, 40); },
			recipient, "no proof"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.label);
		std::string sealed = c.make();
		std::string opened;
		const char* reason = NULL;
		status_t status = MessageSeal::Open(sealed.data(), sealed.size(),
			c.recipient, &opened, &reason);
		if (c.reason == NULL) {
			EXPECT_EQ(B_OK, status);
			EXPECT_EQ(flat, opened);
		} else {
			EXPECT_NE(B_OK, status);
			ASSERT_NE(nullptr, reason);
			EXPECT_STREQ(c.reason, reason);
		}
	}
}


TEST_F(ChannelProofTest, ProofIsTakenOnce)
{
	std::string sealed;
	ASSERT_EQ(B_OK, MessageSeal::Seal("once", 9, &sealed));
	std::string opened;
	const char* reason = NULL;
	EXPECT_EQ(B_OK,
		MessageSeal::Open(sealed.data(), sealed.size(), 9, &opened, &reason));
	// The same bytes for the same recipient, moments later: only the memory of the first opening
	// can refuse them.
	EXPECT_NE(B_OK,
		MessageSeal::Open(sealed.data(), sealed.size(), 9, &opened, &reason));
	EXPECT_STREQ("proof seen before", reason);
}

} // namespace
