#include <AppDefs.h>
#include <Looper.h>
#include <Message.h>
#include <Messenger.h>
#include <OS.h>
#include <Roster.h>

#include "app/TeamPort.h"

#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ChildProcess.h"
#include "TestEnvironment.h"

namespace {

// One runtime folder for every case, set again by each: this process's port
// is opened once, in the folder of the first case that needs it, and peers
// must find it there.
std::string
process_runtime()
{
	static const std::string sRuntime = use_private_runtime();
	setenv("XDG_RUNTIME_DIR", sRuntime.c_str(), 1);
	setenv("XDG_DATA_HOME", (sRuntime + "/data").c_str(), 1);
	return sRuntime;
}

const char* kPeerSignature = "application/x-vnd.tuckbox-test-peer";

// Collects replies and answers 'echo' itself, for the peer to call.
class LocalLooper : public BLooper {
public:
	LocalLooper() :
		BLooper("local")
	{
	}

	void MessageReceived(BMessage* message) override
	{
		if (message->what == 'echo') {
			fAskedRemotely = message->IsSourceRemote();
			BMessage reply('ecco');
			reply.AddInt32("value", message->GetInt32("value", 0) * 2);
			message->SendReply(&reply);
			return;
		}
		fWhat = message->what;
		fValue = message->GetInt32("value", -1);
		fThread = find_thread(NULL);
		fCount++;
	}

	std::atomic<uint32> fWhat{0};
	std::atomic<int32> fValue{-1};
	std::atomic<thread_id> fThread{-1};
	std::atomic<int> fCount{0};
	std::atomic<bool> fAskedRemotely{false};
};


class RemoteTest : public testing::Test {
protected:
	void SetUp() override
	{
		fRuntime = process_runtime();
		ASSERT_TRUE(fPeer.Start({helper_path("app_peer")}));
		ASSERT_EQ(fPeer.NextLine(), "ready " + std::to_string(fPeer.Pid()));
		status_t status;
		fTarget = BMessenger(kPeerSignature, -1, &status);
		ASSERT_EQ(status, B_OK);
		ASSERT_EQ(fTarget.Team(), fPeer.Pid());
	}

	// The peer answers an echo of value with value + 1, within 5 s.
	void ExpectEcho(int32 value)
	{
		BMessage echo('echo');
		echo.AddInt32("value", value);
		BMessage reply;
		ASSERT_EQ(fTarget.SendMessage(&echo, &reply, 5000000, 5000000), B_OK);
		EXPECT_EQ(reply.GetInt32("value", 0), value + 1);
	}

	std::string SocketPath(pid_t pid)
	{
		return fRuntime + "/tuckbox/ports/" + std::to_string(pid);
	}

	std::string fRuntime;
	ChildProcess fPeer;
	BMessenger fTarget;
};

} // unnamed namespace


TEST_F(RemoteTest, SynchronousReplyCrossesProcesses)
{
	EXPECT_FALSE(fTarget.IsTargetLocal());
	EXPECT_TRUE(fTarget.IsValid());
	for (int32 i = 0; i < 20; i++) {
		BMessage request('echo');
		request.AddInt32("value", i);
		BMessage reply;
		ASSERT_EQ(fTarget.SendMessage(&request, &reply, 5000000, 5000000),
			B_OK);
		EXPECT_EQ(reply.what, (uint32)'ecco');
		EXPECT_EQ(reply.GetInt32("value", 0), i + 1);
		EXPECT_EQ(reply.GetInt32("pid", 0), fPeer.Pid());
		EXPECT_TRUE(reply.GetBool("remote", false));
	}
}


TEST_F(RemoteTest, LargeMessagesCrossWhole)
{
	// Far beyond a socket's buffer: written and read back in pieces.
	std::string payload(3 * 1024 * 1024, '\0');
	for (size_t i = 0; i < payload.size(); i++)
		payload[i] = (char)(i * 131 + (i >> 12));
	BMessage request('echo');
	request.AddData("payload", B_RAW_TYPE, payload.data(), payload.size());
	BMessage reply;
	ASSERT_EQ(fTarget.SendMessage(&request, &reply, 10000000, 10000000), B_OK);
	const void* data;
	ssize_t size = 0;
	ASSERT_EQ(reply.FindData("payload", B_RAW_TYPE, &data, &size), B_OK);
	ASSERT_EQ(size, (ssize_t)payload.size());
	EXPECT_EQ(memcmp(data, payload.data(), size), 0);
}


TEST_F(RemoteTest, AsynchronousReplyReachesTheLocalReplyHandler)
{
	LocalLooper* local = new LocalLooper;
	thread_id thread = local->Run();
	BMessage request('echo');
	request.AddInt32("value", 9);
	ASSERT_EQ(fTarget.SendMessage(&request, local), B_OK);
	ASSERT_TRUE(wait_for([&] { return local->fCount.load() == 1; }));
	EXPECT_EQ(local->fWhat.load(), (uint32)'ecco');
	EXPECT_EQ(local->fValue.load(), 10);
	EXPECT_EQ(local->fThread.load(), thread);
	ASSERT_TRUE(local->Lock());
	local->Quit();
}


TEST_F(RemoteTest, PeerWaitsSynchronouslyOnALocalLooper)
{
	LocalLooper* local = new LocalLooper;
	local->Run();
	BMessage request('call');
	request.AddMessenger("target", BMessenger(local));
	request.AddInt32("value", 21);
	BMessage reply;
	ASSERT_EQ(fTarget.SendMessage(&request, &reply, 5000000, 10000000), B_OK);
	EXPECT_EQ(reply.GetInt32("status", -1), B_OK);
	EXPECT_EQ(reply.GetInt32("what", 0), (int32)'ecco');
	EXPECT_EQ(reply.GetInt32("value", 0), 42);
	EXPECT_TRUE(local->fAskedRemotely.load());
	ASSERT_TRUE(local->Lock());
	local->Quit();
}


TEST_F(RemoteTest, UnansweredOrUndeliverableGivesNoReply)
{
	BMessage reply;
	ASSERT_EQ(fTarget.SendMessage('mute', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);

	// A port and a handler the peer does not have: dropped on arrival.
	BMessenger noPort;
	noPort.SetTo(fTarget.Team(), 9999, B_PREFERRED_TOKEN);
	ASSERT_EQ(noPort.SendMessage('echo', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
	BMessenger noHandler;
	noHandler.SetTo(fTarget.Team(), fTarget.Port(), 99999);
	ASSERT_EQ(noHandler.SendMessage('echo', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)B_NO_REPLY);
}


TEST_F(RemoteTest, ReplyTimeoutAcrossProcesses)
{
	BMessage request('slow');
	request.AddInt64("delay", 400000);
	BMessage reply;
	EXPECT_EQ(fTarget.SendMessage(&request, &reply, 5000000, 50000),
		B_TIMED_OUT);
	// The peer answers late into a slot that is gone, then goes on.
	BMessage echo('echo');
	ASSERT_EQ(fTarget.SendMessage(&echo, &reply, 5000000, 5000000), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ecco');
}


TEST_F(RemoteTest, DeliveryTimeoutWhenThePeerStopsReading)
{
	ASSERT_EQ(kill(fPeer.Pid(), SIGSTOP), 0);
	std::string payload(1024 * 1024, 'p');
	BMessage big('mute');
	big.AddData("payload", B_RAW_TYPE, payload.data(), payload.size());
	status_t status = B_OK;
	bigtime_t start = system_time();
	for (int i = 0; i < 64 && status == B_OK; i++)
		status = fTarget.SendMessage(&big, (BHandler*)NULL, 100000);
	EXPECT_EQ(status, B_TIMED_OUT);
	EXPECT_LT(system_time() - start, 10000000);
	ASSERT_EQ(kill(fPeer.Pid(), SIGCONT), 0);

	// The half-written frame is dropped with its connection; the next
	// message goes on a fresh one.
	ExpectEcho(3);
}


// A sender waiting without a timeout for a peer that stopped with the
// request in hand: killing the peer ends the wait.
TEST_F(RemoteTest, WaitForAReplyEndsWhenThePeerDies)
{
	status_t status = B_OK;
	bigtime_t ended = 0;
	std::thread waiter([&] {
		BMessage request('hold');
		BMessage reply;
		status = fTarget.SendMessage(&request, &reply);
		ended = system_time();
	});
	EXPECT_EQ(fPeer.NextLine(), "holding");
	bigtime_t killed = system_time();
	fPeer.Kill();
	waiter.join();
	EXPECT_EQ(status, B_BAD_PORT_ID);
	// The sender looks every 0.2 s; a loaded machine may be slower, a wait
	// that never looked would last for ever.
	EXPECT_LT(ended - killed, 10000000);
}


namespace {

// Whether signal is pending for process pid (its own or a thread's).
bool
signal_pending(pid_t pid, int signal)
{
	std::ifstream status("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	unsigned long long bit = 1ULL << (signal - 1);
	while (std::getline(status, line)) {
		if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
			if ((std::stoull(line.substr(7), NULL, 16) & bit) != 0)
				return true;
		}
	}
	return false;
}

} // namespace


// SIGTERM is a quit request, which a busy application answers only when
// it gets to it; a second SIGTERM ends it at once.
TEST_F(RemoteTest, SecondTerminateSignalEndsABusyPeerAtOnce)
{
	ASSERT_EQ(fTarget.SendMessage('busy'), B_OK);
	ASSERT_EQ(fPeer.NextLine(), "busy");
	ASSERT_EQ(kill(fPeer.Pid(), SIGTERM), 0);
	// Taken by the handler: the request waits behind the busy message.
	ASSERT_TRUE(
		wait_for([&] { return !signal_pending(fPeer.Pid(), SIGTERM); }));
	ASSERT_EQ(kill(fPeer.Pid(), SIGTERM), 0);
	int status = 0;
	ASSERT_TRUE(wait_for(
		[&] { return waitpid(fPeer.Pid(), &status, WNOHANG) == fPeer.Pid(); }));
	fPeer.Forget();
	EXPECT_TRUE(WIFSIGNALED(status));
	EXPECT_EQ(WTERMSIG(status), SIGTERM);
}


TEST_F(RemoteTest, MalformedFramesDoNotHurtThePeer)
{
	std::string path = SocketPath(fPeer.Pid());
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);

	struct {
		uint32 magic, version;
		int32 port, token;
		uint32 size;
	} header = {'TBpt', 1, fTarget.Port(), fTarget.HandlerToken(), 8};
	const char junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
	std::string frames[] = {
		// A message that does not unflatten: dropped, connection kept.
		std::string((const char*)&header, sizeof(header))
			+ std::string(junk, sizeof(junk)),
		// A wrong magic and an absurd size: the connection ends.
		std::string("garbage that is no frame at all"),
		std::string("TBpt\1\0\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff"),
	};
	for (const std::string& frame : frames) {
		int fd = socket(AF_UNIX, SOCK_STREAM, 0);
		ASSERT_GE(fd, 0);
		ASSERT_EQ(connect(fd, (sockaddr*)&address, sizeof(address)), 0);
		ASSERT_EQ(write(fd, frame.data(), frame.size()), (ssize_t)frame.size());
		close(fd);
	}
	ExpectEcho(1);
}


TEST_F(RemoteTest, DeadPeerFailsCleanlyAndItsSocketIsCleanedUp)
{
	pid_t dead = fPeer.Pid();
	fPeer.Kill();
	struct stat st;
	// Killed, it could not remove its socket or its record.
	ASSERT_EQ(stat(SocketPath(dead).c_str(), &st), 0);

	EXPECT_FALSE(fTarget.IsValid());
	EXPECT_EQ(fTarget.SendMessage('echo'), B_BAD_PORT_ID);
	BMessage reply;
	EXPECT_EQ(fTarget.SendMessage('echo', &reply), B_BAD_PORT_ID);
	EXPECT_FALSE(be_roster->IsRunning(kPeerSignature));

	// The next start finds its way and removes what the dead one left.
	ChildProcess next;
	ASSERT_TRUE(next.Start({helper_path("app_peer")}));
	ASSERT_EQ(next.NextLine(), "ready " + std::to_string(next.Pid()));
	EXPECT_NE(stat(SocketPath(dead).c_str(), &st), 0);
	BMessenger messenger(kPeerSignature);
	EXPECT_EQ(messenger.Team(), next.Pid());
	ASSERT_EQ(messenger.SendMessage('echo', &reply), B_OK);
	EXPECT_EQ(reply.what, (uint32)'ecco');

	// Quitting removes the socket and the record.
	ASSERT_EQ(messenger.SendMessage(B_QUIT_REQUESTED), B_OK);
	EXPECT_EQ(next.NextLine(), "quit");
	EXPECT_EQ(next.Wait(20000), 0);
	EXPECT_NE(stat(SocketPath(next.Pid()).c_str(), &st), 0);
	EXPECT_FALSE(be_roster->IsRunning(kPeerSignature));
}


namespace {

// A frame for port and token of this process, carrying message.
std::string
frame_for(port_id port, int32 token, const BMessage& message)
{
	ssize_t size = message.FlattenedSize();
	std::string flat(size, '\0');
	message.Flatten(&flat[0], size);
	struct {
		uint32 magic, version;
		int32 port, token;
		uint32 size;
	} header = {'TBpt', 1, port, token, (uint32)size};
	return std::string((const char*)&header, sizeof(header)) + flat;
}


// Connects to path and writes data. connected tells whether the connection
// was made at all: a port that refuses the peer closes it at once, so the
// write may then fail even though the peer reached the socket.
bool
write_to_socket(const std::string& path, const std::string& data,
	bool* connected = NULL)
{
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	int fd = socket(AF_UNIX, SOCK_STREAM, 0);
	if (fd < 0)
		return false;
	bool reached = connect(fd, (sockaddr*)&address, sizeof(address)) == 0;
	if (connected != NULL)
		*connected = reached;
	// MSG_NOSIGNAL: a closed connection fails the write instead of ending
	// the process with SIGPIPE.
	bool done = reached
		&& send(fd, data.data(), data.size(), MSG_NOSIGNAL)
			== (ssize_t)data.size();
	close(fd);
	return done;
}

} // namespace


TEST(TeamPortTest, ConnectionFromAnotherUserIsRefused)
{
	if (geteuid() != 0)
		GTEST_SKIP() << "acting as another user needs root";
	std::string runtime = process_runtime();
	LocalLooper* local = new LocalLooper;
	local->Run();
	ASSERT_EQ(BPrivate::TeamPort::Open(), B_OK);
	std::string path;
	ASSERT_EQ(BPrivate::TeamPort::SocketPath(getpid(), &path), B_OK);

	// Only the folders' and the socket's modes keep strangers out; open
	// them for this test so that the peer check alone stands.
	const std::string folders[] = {runtime, runtime + "/tuckbox",
		runtime + "/tuckbox/ports"};
	for (const std::string& folder : folders)
		ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
	ASSERT_EQ(chmod(path.c_str(), 0666), 0);

	BMessage foreign('evil');
	std::string frame = frame_for(local->Port(), local->Token(), foreign);
	pid_t stranger = fork();
	if (stranger == 0) {
		if (setgid(65534) != 0 || setuid(65534) != 0)
			_exit(2);
		bool connected = false;
		write_to_socket(path, frame, &connected);
		_exit(connected ? 0 : 1);
	}
	int status = -1;
	ASSERT_EQ(waitpid(stranger, &status, 0), stranger);
	for (const std::string& folder : folders)
		chmod(folder.c_str(), 0700);
	chmod(path.c_str(), 0600);
	// The stranger got through to the socket itself.
	ASSERT_TRUE(WIFEXITED(status));
	ASSERT_EQ(WEXITSTATUS(status), 0);

	// Our own frame, sent after it, arrives; the stranger's never does.
	BMessage own('mine');
	ASSERT_TRUE(
		write_to_socket(path, frame_for(local->Port(), local->Token(), own)));
	// Connections are accepted in turn, the stranger's first: by the time
	// ours is read, the stranger's has been refused or let through.
	ASSERT_TRUE(wait_for([&] { return local->fCount.load() >= 1; }));
	EXPECT_EQ(local->fCount.load(), 1);
	EXPECT_EQ(local->fWhat.load(), (uint32)'mine');
	ASSERT_TRUE(local->Lock());
	local->Quit();
}


TEST(TeamPortTest, FolderIsPrivateAndAForeignFolderIsRefused)
{
	std::string runtime = process_runtime();
	ASSERT_EQ(BPrivate::TeamPort::Open(), B_OK);
	struct stat st;
	ASSERT_EQ(stat((runtime + "/tuckbox/ports").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);
	ASSERT_EQ(stat((runtime + "/tuckbox").c_str(), &st), 0);
	EXPECT_EQ(st.st_mode & 0777, 0700u);

	// A folder others may write to is not used.
	std::string open = use_private_runtime();
	ASSERT_EQ(mkdir((open + "/tuckbox").c_str(), 0777), 0);
	chmod((open + "/tuckbox").c_str(), 0777);
	std::string path;
	EXPECT_EQ(BPrivate::TeamPort::SocketPath(1, &path), B_PERMISSION_DENIED);
}
