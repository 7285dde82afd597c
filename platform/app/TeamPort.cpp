#include "TeamPort.h"

#include "Delivery.h"
#include "MessagePrivate.h"
#include "RuntimeFolder.h"
#include "support/FileDescriptor.h"
#include "support/FolderStream.h"
#include "support/MutexLocker.h"
#include "support/PosixErrors.h"

#include <Message.h>
#include <OS.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace BPrivate {

namespace {

const uint32 kFrameMagic = 'TBpt';
const uint32 kFrameVersion = 1;
const uint32 kMaxFrameSize = 64 * 1024 * 1024;

struct FrameHeader {
	uint32 magic;
	uint32 version;
	int32 port;
	int32 token;
	uint32 size;
};
static_assert(sizeof(FrameHeader) == 20, "the frame header is 20 bytes");


struct Connection {
	explicit Connection(FileDescriptor socket) :
		fd(std::move(socket))
	{
	}

	const FileDescriptor fd;
	// Held across the writing of one frame, so that frames never mix.
	Mutex mutex;
};


// Never destroyed: the reader thread may run while the process exits.
struct PortState {
	Mutex mutex;
	pid_t owner GUARDED_BY(mutex) = -1;
	bool open GUARDED_BY(mutex) = false;
	std::map<team_id, std::shared_ptr<Connection>> connections GUARDED_BY(
		mutex);
	// The reader, and the write end of the pipe that tells it to end (the
	// reader holds the read end and the listener).
	std::unique_ptr<std::thread> reader GUARDED_BY(mutex);
	FileDescriptor stopWrite GUARDED_BY(mutex);

	// A forked child is another team: it neither owns the parent's port nor
	// may write on the parent's connections, and has no reader to join.
	void CheckOwner() REQUIRES(mutex)
	{
		if (owner == getpid())
			return;
		owner = getpid();
		open = false;
		connections.clear();
		reader.release();
		stopWrite.Reset();
	}
};


PortState&
state()
{
	static PortState* portState = new PortState;
	return *portState;
}


status_t
fill_address(const std::string& path, sockaddr_un* address)
{
	memset(address, 0, sizeof(*address));
	address->sun_family = AF_UNIX;
	if (path.size() >= sizeof(address->sun_path))
		return B_NAME_TOO_LONG;
	memcpy(address->sun_path, path.c_str(), path.size() + 1);
	return B_OK;
}


// The path and the socket address of team's port.
status_t
team_address(team_id team, std::string* path, sockaddr_un* address)
{
	status_t status = TeamPort::SocketPath(team, path);
	if (status != B_OK)
		return status;
	return fill_address(*path, address);
}


// A connected socket to team's port whose listener is that team, of our
// own user.
status_t
connect_to(team_id team, FileDescriptor* socketOut)
{
	std::string path;
	sockaddr_un address;
	status_t status = team_address(team, &path, &address);
	if (status != B_OK)
		return status;

	FileDescriptor socketFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
	if (!socketFd.IsValid())
		return status_from_errno();
	int fd = socketFd.Get();
	if (connect(fd, (sockaddr*)&address, sizeof(address)) != 0) {
		int error = errno;
		if (error == ENOENT || error == ECONNREFUSED || error == ENOTSOCK)
			return B_BAD_PORT_ID;
		return status_from_errno(error);
	}
	ucred peer;
	socklen_t length = sizeof(peer);
	if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
		|| peer.uid != geteuid() || peer.pid != team)
		return B_BAD_PORT_ID;
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	*socketOut = std::move(socketFd);
	return B_OK;
}


std::shared_ptr<Connection>
connection_for(team_id team, status_t* status)
{
	PortState& ports = state();
	{
		MutexLocker guard(ports.mutex);
		ports.CheckOwner();
		auto found = ports.connections.find(team);
		if (found != ports.connections.end()) {
			*status = B_OK;
			return found->second;
		}
	}
	FileDescriptor socket;
	*status = connect_to(team, &socket);
	if (*status != B_OK)
		return NULL;
	auto connection = std::make_shared<Connection>(std::move(socket));
	MutexLocker guard(ports.mutex);
	// Another thread may have connected meanwhile; one connection per team
	// keeps frames from one sender in order.
	auto inserted = ports.connections.emplace(team, connection);
	return inserted.first->second;
}


void
forget_connection(team_id team, const std::shared_ptr<Connection>& connection)
{
	PortState& ports = state();
	MutexLocker guard(ports.mutex);
	auto found = ports.connections.find(team);
	if (found != ports.connections.end() && found->second == connection)
		ports.connections.erase(found);
}


int
poll_timeout(bigtime_t deadline)
{
	if (deadline == B_INFINITE_TIMEOUT)
		return -1;
	bigtime_t left = deadline - system_time();
	if (left <= 0)
		return 0;
	return (int)min_c((left + 999) / 1000, (bigtime_t)INT32_MAX);
}


status_t
write_all(int fd, const char* data, size_t size, bigtime_t deadline,
	size_t* written)
{
	while (*written < size) {
		ssize_t sent = send(fd, data + *written, size - *written,
			MSG_NOSIGNAL | MSG_DONTWAIT);
		if (sent > 0) {
			*written += sent;
			continue;
		}
		if (sent < 0 && errno == EINTR)
			continue;
		if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
			int wait = poll_timeout(deadline);
			if (wait == 0)
				return B_TIMED_OUT;
			pollfd entry = {fd, POLLOUT, 0};
			if (poll(&entry, 1, wait) < 0 && errno != EINTR)
				return status_from_errno();
			continue;
		}
		return B_BAD_PORT_ID;
	}
	return B_OK;
}


// #pragma mark - receiving


struct Client {
	FileDescriptor fd;
	std::string buffer;
};


void
handle_frame(const FrameHeader& header, const char* data)
{
	BMessage* message = new (std::nothrow) BMessage;
	if (message == NULL)
		return;
	if (message->Unflatten(data, header.size) != B_OK) {
		discard_message(message);
		return;
	}
	MessagePrivate(message).SetSourceRemote(true);
	deliver_incoming(message, header.port, header.token);
}


// Reads what is there and handles every whole frame; false when the
// connection is to be closed (it ended, or it carries no frames).
bool
read_client(Client& client)
{
	char chunk[65536];
	bool keep = true;
	for (;;) {
		ssize_t count = read(client.fd.Get(), chunk, sizeof(chunk));
		if (count > 0) {
			client.buffer.append(chunk, count);
			if (count < (ssize_t)sizeof(chunk))
				break;
			continue;
		}
		if (count < 0 && errno == EINTR)
			continue;
		if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
			break;
		// Ended: what came before the end still counts.
		keep = false;
		break;
	}

	size_t offset = 0;
	while (client.buffer.size() - offset >= sizeof(FrameHeader)) {
		FrameHeader header;
		memcpy(&header, client.buffer.data() + offset, sizeof(header));
		if (header.magic != kFrameMagic || header.version != kFrameVersion
			|| header.size > kMaxFrameSize) {
			client.buffer.clear();
			return false;
		}
		if (client.buffer.size() - offset < sizeof(header) + header.size)
			break;
		handle_frame(header, client.buffer.data() + offset + sizeof(header));
		offset += sizeof(header) + header.size;
	}
	client.buffer.erase(0, offset);
	return keep;
}


bool
accept_client(int listenFd, std::vector<Client>* clients)
{
	FileDescriptor fd(
		accept4(listenFd, NULL, NULL, SOCK_CLOEXEC | SOCK_NONBLOCK));
	if (!fd.IsValid())
		return false;
	ucred peer;
	socklen_t length = sizeof(peer);
	if (getsockopt(fd.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0
		|| peer.uid != geteuid()) {
		// Another user may not talk to our loopers.
		return true;
	}
	clients->push_back(Client{std::move(fd), std::string()});
	return true;
}


void
reader_loop(FileDescriptor listener, FileDescriptor stop)
{
	pthread_setname_np(pthread_self(), "team port");
	const int listenFd = listener.Get();
	const int stopFd = stop.Get();
	std::vector<Client> clients;
	std::vector<pollfd> entries;
	for (;;) {
		entries.clear();
		entries.push_back(pollfd{listenFd, POLLIN, 0});
		entries.push_back(pollfd{stopFd, POLLIN, 0});
		for (const Client& client : clients)
			entries.push_back(pollfd{client.fd.Get(), POLLIN, 0});
		if (poll(entries.data(), entries.size(), -1) < 0) {
			if (errno == EINTR)
				continue;
			snooze(10000);
			continue;
		}
		if (entries[1].revents != 0)
			break;

		std::vector<Client> kept;
		for (size_t i = 0; i < clients.size(); i++) {
			if (entries[i + 2].revents == 0 || read_client(clients[i]))
				kept.push_back(std::move(clients[i]));
		}
		clients.swap(kept);
		if ((entries[0].revents & POLLIN) != 0)
			accept_client(listenFd, &clients);
	}
}


// At the process's exit: the reader ends and is joined, and the socket goes.
void
close_port_at_exit()
{
	PortState& ports = state();
	std::unique_ptr<std::thread> reader;
	{
		MutexLocker guard(ports.mutex);
		if (ports.owner != getpid() || !ports.open)
			return;
		ports.open = false;
		reader = std::move(ports.reader);
		char stop = 0;
		(void)!write(ports.stopWrite.Get(), &stop, 1);
	}
	if (reader != NULL && reader->joinable())
		reader->join();
	std::string socketPath;
	if (TeamPort::SocketPath(getpid(), &socketPath) == B_OK)
		unlink(socketPath.c_str());
}


// Removes the sockets of processes that ended without removing their own.
void
remove_stale_sockets(const std::string& folder)
{
	FolderStream dir(opendir(folder.c_str()));
	if (dir == NULL)
		return;
	while (dirent* entry = readdir(dir.get())) {
		char* end;
		long pid = strtol(entry->d_name, &end, 10);
		if (*end != '\0' || pid <= 0 || pid == getpid())
			continue;
		// Only the sockets of dead processes: a live one may be between
		// bind and listen, and refuse connections for a moment.
		if (kill((pid_t)pid, 0) != 0 && errno == ESRCH)
			unlink((folder + "/" + entry->d_name).c_str());
	}
}

} // unnamed namespace


status_t
TeamPort::SocketPath(team_id team, std::string* path)
{
	std::string folder;
	status_t status = runtime_folder("ports", &folder);
	if (status != B_OK)
		return status;
	*path = folder + "/" + std::to_string(team);
	return B_OK;
}


status_t
TeamPort::Open()
{
	PortState& ports = state();
	MutexLocker guard(ports.mutex);
	ports.CheckOwner();
	if (ports.open)
		return B_OK;

	std::string path;
	sockaddr_un address;
	status_t status = team_address(getpid(), &path, &address);
	if (status != B_OK)
		return status;
	remove_stale_sockets(path.substr(0, path.rfind('/')));

	FileDescriptor listener(
		socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
	if (!listener.IsValid())
		return status_from_errno();
	// Whatever has our pid's name was left by a dead process.
	unlink(path.c_str());
	int fd = listener.Get();
	if (bind(fd, (sockaddr*)&address, sizeof(address)) != 0
		|| chmod(path.c_str(), 0600) != 0 || listen(fd, 64) != 0) {
		status = status_from_errno();
		unlink(path.c_str());
		return status;
	}
	int stop[2];
	if (pipe2(stop, O_CLOEXEC) != 0) {
		status = status_from_errno();
		unlink(path.c_str());
		return status;
	}
	FileDescriptor stopRead(stop[0]);
	FileDescriptor stopWrite(stop[1]);
	try {
		// The thread's copies of the descriptors go with it if it fails.
		ports.reader.reset(new std::thread(reader_loop, std::move(listener),
			std::move(stopRead)));
	} catch (...) {
		unlink(path.c_str());
		return B_NO_MORE_THREADS;
	}
	ports.stopWrite = std::move(stopWrite);
	ports.open = true;
	static bool cleanupInstalled = false;
	if (!cleanupInstalled) {
		cleanupInstalled = true;
		atexit(close_port_at_exit);
	}
	return B_OK;
}


bool
TeamPort::IsOpen()
{
	PortState& ports = state();
	MutexLocker guard(ports.mutex);
	return ports.owner == getpid() && ports.open;
}


status_t
TeamPort::Send(const BMessenger& target, const BMessage* message,
	bigtime_t timeout)
{
	if (message == NULL)
		return B_BAD_VALUE;
	team_id team = target.Team();
	if (team <= 0 || team == current_team())
		return B_BAD_PORT_ID;
	// Replies, and messengers of ours inside the message, come back here.
	Open();

	ssize_t size = message->FlattenedSize();
	if (size < 0)
		return (status_t)size;
	if ((size_t)size > kMaxFrameSize)
		return B_BAD_VALUE;
	std::string frame(sizeof(FrameHeader) + size, '\0');
	FrameHeader header = {kFrameMagic, kFrameVersion, target.Port(),
		target.HandlerToken(), (uint32)size};
	memcpy(&frame[0], &header, sizeof(header));
	status_t status = message->Flatten(&frame[sizeof(header)], size);
	if (status != B_OK)
		return status;

	bigtime_t deadline = B_INFINITE_TIMEOUT;
	if (timeout != B_INFINITE_TIMEOUT)
		deadline = system_time() + max_c(timeout, (bigtime_t)0);

	// A cached connection may have died with its peer's old instance: one
	// more try on a fresh one, as long as nothing of the frame went out.
	for (int attempt = 0; attempt < 2; attempt++) {
		std::shared_ptr<Connection> connection = connection_for(team, &status);
		if (connection == NULL)
			return status;
		MutexLocker guard(connection->mutex);
		size_t written = 0;
		status = write_all(connection->fd.Get(), frame.data(), frame.size(),
			deadline, &written);
		if (status == B_OK)
			return B_OK;
		if (written > 0) {
			// The stream holds half a frame; only a new connection is sound.
			forget_connection(team, connection);
			return status;
		}
		if (status == B_TIMED_OUT)
			return status;
		forget_connection(team, connection);
	}
	return B_BAD_PORT_ID;
}


bool
TeamPort::IsReachable(team_id team)
{
	if (team <= 0)
		return false;
	if (team == current_team())
		return IsOpen();
	if (kill(team, 0) != 0 && errno == ESRCH)
		return false;
	status_t status;
	std::shared_ptr<Connection> connection = connection_for(team, &status);
	if (connection == NULL)
		return false;
	pollfd entry = {connection->fd.Get(), POLLOUT, 0};
	if (poll(&entry, 1, 0) >= 0 && (entry.revents & (POLLHUP | POLLERR)) == 0)
		return true;
	forget_connection(team, connection);
	return false;
}


bool
TeamPort::HasGone(team_id team)
{
	if (team <= 0 || team == current_team())
		return false;
	status_t status;
	std::shared_ptr<Connection> connection = connection_for(team, &status);
	if (connection == NULL)
		return status == B_BAD_PORT_ID;
	pollfd entry = {connection->fd.Get(), POLLIN | POLLRDHUP, 0};
	if (poll(&entry, 1, 0) <= 0)
		return false;
	// Its end closed: a later send tries a fresh connection.
	forget_connection(team, connection);
	return true;
}

} // namespace BPrivate
