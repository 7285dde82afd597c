/*
 * Runs a headless sway in a child process and drives it over its IPC socket. Start writes a
 * configuration, forks, and lets WaitUntilUp poll until both sockets exist and sway answers a
 * query. After that Message carries commands and tree queries, each on a fresh connection, while
 * screenshots come from the separate program grim. Configuration, log, sockets and screenshots
 * share one temporary folder, which Stop deletes once the process has been stopped.
 */
#include "SwayServer.h"

#include "ChildProcess.h"
#include "CompositorUser.h"
#include "Clock.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const int kStartTimeoutMs = 30000;
// How long a request to sway's IPC may take: a command that makes sway
// draw everything again (a new scale) takes seconds on a loaded machine.
const int kMessageTimeoutMs = 20000;

// The requests of sway's IPC used here (sway-ipc(7)).
const uint32_t kRunCommand = 0;
const uint32_t kGetOutputs = 3;
const uint32_t kGetTree = 4;
const char kIpcMagic[] = "i3-ipc";
// Six bytes of magic and two 32-bit fields make 14. The magic's length is written as 6 because
// sizeof(kIpcMagic) would count the terminating zero.
const size_t kIpcHeader = 6 + 2 * sizeof(uint32_t);


// Until deadline (now_ms): all of size bytes sent (sending) or received.
bool
transfer(int fd, char* data, size_t size, bool sending, long long deadline)
{
	// A stream socket may move fewer bytes than asked, so the loop goes on from where the last
	// call ended. The deadline is absolute: a peer that trickles bytes cannot stretch it. A size
	// of 0 succeeds at once.
	while (size > 0) {
		struct pollfd ready = {fd, (short)(sending ? POLLOUT : POLLIN), 0};
		long long left = deadline - now_ms();
		if (left <= 0 || poll(&ready, 1, (int)left) <= 0)
			return false;
		// MSG_NOSIGNAL turns a connection closed by sway into an error return; otherwise SIGPIPE
		// would end the test process.
		ssize_t done = sending ? send(fd, data, size, MSG_NOSIGNAL)
							   : recv(fd, data, size, 0);
		if (done < 0 && errno == EINTR)
			continue;
		// Zero from recv means that sway closed the connection before the whole message came.
		if (done <= 0)
			return false;
		data += done;
		size -= done;
	}
	return true;
}


// One request on its own connection to the IPC socket at path; the
// reply's JSON in *reply, *failure says why when there is none.
bool
ipc_request(const std::string& path, uint32_t type, const std::string& payload,
	std::string* reply, std::string* failure)
{
	long long deadline = now_ms() + kMessageTimeoutMs;
	sockaddr_un address = {};
	address.sun_family = AF_UNIX;
	// Equal length is refused as well, since strcpy also writes the terminating zero.
	if (path.size() >= sizeof(address.sun_path)) {
		*failure = "IPC socket path too long";
		return false;
	}
	strcpy(address.sun_path, path.c_str());
	int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
	if (fd < 0 || connect(fd, (sockaddr*)&address, sizeof(address)) != 0) {
		*failure = std::string("no connection to sway: ") + strerror(errno);
		if (fd >= 0)
			close(fd);
		return false;
	}
	std::string request(kIpcMagic, 6);
	// Length first, then type, both in the machine's own byte order. An empty kGetOutputs request
	// is the magic followed by 0 and 3, 14 bytes in all.
	uint32_t fields[2] = {(uint32_t)payload.size(), type};
	request.append((const char*)fields, sizeof(fields));
	request += payload;
	char header[kIpcHeader];
	bool done = transfer(fd, request.data(), request.size(), true, deadline)
		&& transfer(fd, header, sizeof(header), false, deadline)
		&& memcmp(header, kIpcMagic, 6) == 0;
	if (done) {
		// The reply's header has the same layout, so fields[0] now holds the length of the JSON
		// and the next read stops exactly at its end.
		memcpy(fields, header + 6, sizeof(fields));
		reply->resize(fields[0]);
		done = transfer(fd, reply->data(), reply->size(), false, deadline);
	}
	close(fd);
	if (!done)
		*failure = "no answer from sway in time";
	return done;
}


bool
in_path(const char* program)
{
	const char* path = getenv("PATH");
	std::stringstream folders(path != NULL ? path : "/usr/bin:/bin");
	for (std::string folder; std::getline(folders, folder, ':');) {
		if (access((folder + "/" + program).c_str(), X_OK) == 0)
			return true;
	}
	return false;
}


std::string
read_file(const std::string& path)
{
	std::ifstream file(path, std::ios::binary);
	std::stringstream text;
	// A file that cannot be opened gives an empty string, the same as an empty file.
	text << file.rdbuf();
	return text.str();
}


// The socket a compositor made in folder ("wayland-1"), empty before.
std::string
find_socket(const std::string& folder, const char* prefix, const char* suffix)
{
	std::string found;
	DIR* dir = opendir(folder.c_str());
	if (dir == NULL)
		return found;
	while (dirent* entry = readdir(dir)) {
		std::string name = entry->d_name;
		struct stat info;
		// rfind from position 0 tests only the start of the name. The socket check passes over the
		// lock file that lies beside a Wayland socket and shares its prefix; a NULL suffix accepts
		// any ending.
		if (name.rfind(prefix, 0) != 0
			|| (suffix != NULL
				&& (name.size() < strlen(suffix)
					|| name.compare(name.size() - strlen(suffix),
						   std::string::npos, suffix)
						!= 0))
			|| lstat((folder + "/" + name).c_str(), &info) != 0
			|| !S_ISSOCK(info.st_mode))
			continue;
		// The search goes on after a match, so with several matches the last one readdir gives is
		// returned.
		found = folder + "/" + name;
	}
	closedir(dir);
	return found;
}


// A PPM (P6, maxval 255) as 0xRRGGBB pixels.
bool
parse_ppm(const std::string& data, std::vector<uint32_t>* pixels, int* width,
	int* height)
{
	std::istringstream stream(data);
	std::string magic;
	int maxValue;
	stream >> magic >> *width >> *height >> maxValue;
	if (magic != "P6" || maxValue != 255 || *width <= 0 || *height <= 0)
		return false;
	// Exactly one whitespace byte separates the header from the pixels, whose bytes may themselves
	// look like whitespace. For "P6\n1 1\n255\n" the pixels start at 11, so a 1 x 1 image needs at
	// least 14 bytes.
	stream.get();
	size_t start = (size_t)stream.tellg();
	size_t count = (size_t)*width * *height;
	if (data.size() < start + count * 3)
		return false;
	pixels->resize(count);
	const unsigned char* bytes = (const unsigned char*)data.data() + start;
	// The bytes 0x12, 0x34, 0x56 become 0x123456, with the top byte left zero.
	for (size_t i = 0; i < count; i++) {
		(*pixels)[i] = (bytes[3 * i] << 16) | (bytes[3 * i + 1] << 8)
			| bytes[3 * i + 2];
	}
	return true;
}


// Walks the tree depth first and appends a Toplevel for each matching window. Containers that only
// arrange others have no app_id, so they add nothing themselves, but their children are still
// visited. A pid of 0 matches every program.
void
collect(const nlohmann::json& node, bool floating, pid_t pid,
	std::vector<SwayServer::Toplevel>* toplevels)
{
	if (node.value("type", "") == "con"
		|| node.value("type", "") == "floating_con") {
		if (node.contains("app_id") && !node["app_id"].is_null()
			&& (pid == 0 || node.value("pid", 0) == pid)) {
			SwayServer::Toplevel toplevel;
			toplevel.appId = node["app_id"].get<std::string>();
			// The name is null while a window has no title, and get would throw on that.
			toplevel.title = node["name"].is_string()
				? node["name"].get<std::string>()
				: "";
			const nlohmann::json& rect = node["rect"];
			toplevel.x = rect.value("x", 0);
			toplevel.y = rect.value("y", 0);
			toplevel.width = rect.value("width", 0);
			toplevel.height = rect.value("height", 0);
			toplevel.focused = node.value("focused", false);
			toplevel.border = node.value("border", "");
			toplevel.floating = floating;
			toplevels->push_back(toplevel);
		}
	}
	for (const char* children : {"nodes", "floating_nodes"}) {
		if (!node.contains(children))
			continue;
		for (const nlohmann::json& child : node[children]) {
			// Once below "floating_nodes", everything further down counts as floating, even when
			// reached through plain "nodes".
			collect(child, floating || strcmp(children, "floating_nodes") == 0,
				pid, toplevels);
		}
	}
}

} // namespace


SwayServer::SwayServer() :
	fPid(-1)
{
}


SwayServer::~SwayServer()
{
	Stop();
}


bool
SwayServer::Start(std::string* error, int width, int height, int scale)
{
	if (!in_path("sway")) {
		*error = "sway is not installed here";
		return false;
	}
	char pattern[] = "/tmp/tuckbox-sway-XXXXXX";
	if (mkdtemp(pattern) == NULL) {
		*error = "no folder for sway";
		return false;
	}
	fFolder = pattern;
	std::string config = fFolder + "/config";
	{
		// The block closes the file, so the configuration is fully written before sway is started
		// to read it.
		std::ofstream file(config);
		file << "xwayland disable\n"
			 << "output HEADLESS-1 resolution " << width << "x" << height
			 << " scale " << scale << "\n"
			 << "default_border none\n"
			 << "default_floating_border none\n"
			 << "focus_on_window_activation focus\n";
	}

	// sway will not run as root: as root, the folder and the compositor
	// belong to nobody (root still reaches the sockets).
	uid_t uid;
	gid_t gid;
	// The folder has to come first: compositor_user sets mode 0700 on the first entry, which would
	// leave the configuration executable and the folder untouched if they were swapped.
	if (!compositor_user({fFolder, config}, &uid, &gid, error))
		return false;

	std::string log = fFolder + "/sway.log";
	fPid = fork();
	if (fPid < 0) {
		*error = "cannot fork";
		return false;
	}
	if (fPid == 0) {
		// The compositor must not outlive a test that crashes.
		prctl(PR_SET_PDEATHSIG, SIGTERM);
		if (!become_compositor(fFolder, log, uid, gid))
			_exit(126);
		// No screen, input device or GPU is needed: the outputs are virtual, starting without
		// input devices is allowed, and pixman draws in software.
		setenv("WLR_BACKENDS", "headless", 1);
		setenv("WLR_LIBINPUT_NO_DEVICES", "1", 1);
		setenv("WLR_RENDERER", "pixman", 1);
		execlp("sway", "sway", "-c", config.c_str(), (char*)NULL);
		_exit(127);
	}
	if (!WaitUntilUp(error)) {
		// WaitUntilUp has already copied the end of the log into *error, which must happen before
		// the folder goes.
		Stop();
		return false;
	}
	setenv("WAYLAND_DISPLAY", fSocket.c_str(), 1);
	unsetenv("DISPLAY");
	unsetenv("TUCKBOX_DISPLAY");
	return true;
}


bool
SwayServer::WaitUntilUp(std::string* error)
{
	long long deadline = now_ms() + kStartTimeoutMs;
	while (now_ms() < deadline) {
		int status;
		if (waitpid(fPid, &status, WNOHANG) == fPid) {
			// The process is reaped and its pid may be reused, so Stop must find nothing to
			// signal.
			fPid = -1;
			*error = "sway ended at start: " + LogTail();
			return false;
		}
		// Both sockets are looked up afresh in each round, as they need not appear together.
		// Message connects to fIpcSocket, so it has to be set before the query below.
		fSocket = find_socket(fFolder, "wayland-", NULL);
		fIpcSocket = find_socket(fFolder, "sway-ipc.", ".sock");
		nlohmann::json outputs;
		// A socket file alone does not show that sway is serving it; an answer listing at least
		// one output does. A query begun shortly before the deadline may run past it by its own
		// timeout.
		if (!fSocket.empty() && !fIpcSocket.empty()
			&& Message(kGetOutputs, "", &outputs) && outputs.is_array()
			&& !outputs.empty())
			return true;
		usleep(20000);
	}
	*error = "sway did not come up in time: " + LogTail();
	return false;
}


std::string
SwayServer::LogTail() const
{
	std::string log = read_file(fFolder + "/sway.log");
	// Keeps the last 2000 bytes: a log of 5000 is cut from offset 3000.
	return log.size() > 2000 ? log.substr(log.size() - 2000) : log;
}


void
SwayServer::Stop()
{
	if (fPid > 0) {
		// The process goes before its folder, as it still writes there. Clearing fPid and fFolder
		// makes a second Stop, such as the destructor's, do nothing.
		stop_process(fPid);
		fPid = -1;
	}
	if (!fFolder.empty()) {
		std::error_code ignored;
		std::filesystem::remove_all(fFolder, ignored);
		fFolder.clear();
	}
}


bool
SwayServer::Message(uint32_t type, const std::string& payload,
	nlohmann::json* reply)
{
	std::string text;
	// Without an answer *reply stays untouched and fLastFailure tells why.
	if (!ipc_request(fIpcSocket, type, payload, &text, &fLastFailure))
		return false;
	*reply = nlohmann::json::parse(text, nullptr, false);
	// Despite its name this also holds the raw text of a successful exchange, so that Command can
	// print sway's own words when it refuses. Text that is not JSON gives a discarded value
	// instead of an exception, and false.
	fLastFailure = text;
	return !reply->is_discarded();
}


std::vector<SwayServer::Toplevel>
SwayServer::Toplevels(pid_t pid)
{
	// A failed query and a screen without windows both give an empty list.
	std::vector<Toplevel> toplevels;
	nlohmann::json tree;
	if (Message(kGetTree, "", &tree))
		collect(tree, false, pid, &toplevels);
	return toplevels;
}


bool
SwayServer::WaitForToplevel(const std::string& title, Toplevel* toplevel,
	int timeoutMs)
{
	// The tree is queried anew in each round, and *toplevel is written only on success. Of several
	// windows with the same title the first in tree order is taken.
	long long deadline = now_ms() + timeoutMs;
	while (now_ms() < deadline) {
		for (const Toplevel& candidate : Toplevels()) {
			// Mapped: sway gives it its size once it has a buffer.
			if (candidate.title == title && candidate.width > 0) {
				*toplevel = candidate;
				return true;
			}
		}
		usleep(20000);
	}
	return false;
}


bool
SwayServer::Command(const std::string& command)
{
	nlohmann::json reply;
	// Sway answers with an array holding a result per command in the string. Only the first is
	// looked at, so with several commands joined in one string the return value speaks for the
	// first.
	if (Message(kRunCommand, command, &reply) && reply.is_array()
		&& !reply.empty() && reply[0].value("success", false))
		return true;
	// What sway said, for the test's failure.
	fprintf(stderr, "sway did not do \"%s\": %s\nsway's log ends: %s\n",
		command.c_str(), fLastFailure.c_str(), LogTail().c_str());
	return false;
}


std::vector<uint32_t>
SwayServer::Screenshot(int x, int y, int width, int height, int* deviceWidth)
{
	std::vector<uint32_t> pixels;
	std::string output = fFolder + "/shot.ppm";
	// The form grim expects: 10, 20, 1 and 1 give "10,20 1x1". These are layout units, so at scale
	// 2 a region 100 wide comes back 200 pixels wide.
	std::string region = std::to_string(x) + "," + std::to_string(y) + " "
		+ std::to_string(width) + "x" + std::to_string(height);
	if (run_program({"/usr/bin/env", "grim", "-t", "ppm", "-g", region, output},
			"", "/dev/null", 10000)
		!= 0)
		return pixels;
	int shotWidth, shotHeight;
	if (!parse_ppm(read_file(output), &pixels, &shotWidth, &shotHeight))
		pixels.clear();
	// Callers need this width to index the result, since a row has that many pixels and not width.
	// It is left unset when grim itself fails.
	if (deviceWidth != NULL)
		*deviceWidth = shotWidth;
	return pixels;
}


bool
SwayServer::WaitForPixel(const Toplevel& toplevel, int x, int y, uint32_t color,
	int timeoutMs)
{
	long long deadline = now_ms() + timeoutMs;
	while (now_ms() < deadline) {
		// x and y count from the window's corner as recorded in toplevel; if the window has moved
		// since, the old place is sampled. At scale 2 the 1 x 1 region yields four pixels and the
		// first is compared.
		std::vector<uint32_t> pixel = Screenshot(toplevel.x + x, toplevel.y + y,
			1, 1);
		// The screenshot's pixels have a zero top byte, so a color with alpha bits set would never
		// match.
		if (!pixel.empty() && pixel[0] == color)
			return true;
		usleep(20000);
	}
	return false;
}
