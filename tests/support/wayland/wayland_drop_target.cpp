// A stand-in for a file manager's folder window on Wayland, taking drops as
// one does: a window of its own (a green square, titled "drop target")
// whose data device takes text/uri-list with the move action preferred;
// at the drop it reads the list, moves each local file named into FOLDER
// (rename, under its own name) and finishes the drop. It says on standard
// output what happens: "ready" once its window is on the screen, then
// "enter types=T1,T2,..." (the types offered, in order), "left", and at a
// drop "moved NAME" for each file moved, "failed NAME" for one it could not
// move, and "finished ACTION". A line "refuse" on standard input makes it
// take nothing from then on (the source sees its drop refused), "accept"
// takes again; each is answered "ok". A line "peek FILE" makes it act as a
// program that reads what it may of another's drag: it takes the
// platform's private type too, asks for it as the drag enters ("early
// bytes=N": what it got before any drop) and at the drop under a recipient
// of its own, writing what it got to FILE ("peeked bytes=N").
// Usage: wayland_drop_target FOLDER

#include "SquareWindow.h"
#include "StandInGlobals.h"

#include <wayland-client.h>

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kSize = 200;
const char* const kPlatformType = "application/x-vnd.tuckbox-message";
// The recipient a peeking program names for itself.
const char* const kPeekType
	= "application/x-vnd.tuckbox-message;for=0000000000000001";

struct Target : StandInGlobals {
	wl_display* display = NULL;
	wl_data_device* device = NULL;
	std::map<wl_data_offer*, std::vector<std::string>> offers;
	wl_data_offer* entered = NULL;
	uint32_t action = 0;
	bool refusing = false;
	std::string peekFile;
	bool shown = false;
	std::string folder;
};


void
say(const std::string& line)
{
	printf("%s\n", line.c_str());
	fflush(stdout);
}


// The local path of a file URI ("file:///p" or "file://localhost/p"),
// percent-decoded; empty for any other.
std::string
path_of(std::string uri)
{
	for (const char* prefix : {"file://localhost/", "file:///"}) {
		if (uri.rfind(prefix, 0) == 0) {
			uri = uri.substr(strlen(prefix) - 1);
			std::string path;
			for (size_t i = 0; i < uri.size(); i++) {
				if (uri[i] == '%' && i + 2 < uri.size()) {
					path += (char)strtol(uri.substr(i + 1, 2).c_str(), NULL,
						16);
					i += 2;
				} else
					path += uri[i];
			}
			return path;
		}
	}
	return std::string();
}


// The whole of what the source writes for type (it writes as it can).
std::string
receive(Target* target, wl_data_offer* offer, const char* type = kPeekType)
{
	int ends[2];
	if (pipe(ends) != 0)
		return std::string();
	wl_data_offer_receive(offer, type, ends[1]);
	close(ends[1]);
	wl_display_flush(target->display);
	std::string text;
	char buffer[4096];
	ssize_t got;
	while ((got = read(ends[0], buffer, sizeof(buffer))) != 0) {
		if (got < 0 && errno == EINTR)
			continue;
		if (got < 0)
			break;
		text.append(buffer, got);
	}
	close(ends[0]);
	return text;
}


void
said(void* data, wl_callback* callback, uint32_t serial)
{
	say(*(std::string*)data);
	delete (std::string*)data;
	wl_callback_destroy(callback);
}


// Says line once the compositor has taken every request made before.
void
say_when_taken(Target* target, const std::string& line)
{
	wl_callback* callback = wl_display_sync(target->display);
	static const wl_callback_listener listener = {said};
	wl_callback_add_listener(callback, &listener, new std::string(line));
}


// #pragma mark - the offer


void
offered(void* data, wl_data_offer* offer, const char* type)
{
	((Target*)data)->offers[offer].push_back(type);
}


void
source_actions(void* data, wl_data_offer* offer, uint32_t actions)
{
}


void
action(void* data, wl_data_offer* offer, uint32_t chosen)
{
	((Target*)data)->action = chosen;
}


void
forget(Target* target, wl_data_offer* offer)
{
	if (offer == NULL || target->offers.erase(offer) == 0)
		return;
	wl_data_offer_destroy(offer);
}


// #pragma mark - the data device


void
offer_introduced(void* data, wl_data_device* device, wl_data_offer* offer)
{
	Target* target = (Target*)data;
	target->offers[offer];
	static const wl_data_offer_listener listener = {offered, source_actions,
		action};
	wl_data_offer_add_listener(offer, &listener, target);
}


void
entered(void* data, wl_data_device* device, uint32_t serial,
	wl_surface* surface, wl_fixed_t x, wl_fixed_t y, wl_data_offer* offer)
{
	Target* target = (Target*)data;
	forget(target, target->entered);
	target->entered = offer;
	target->action = 0;
	if (offer == NULL)
		return;
	std::string line = "enter types=";
	bool files = false;
	const std::vector<std::string>& types = target->offers[offer];
	for (size_t i = 0; i < types.size(); i++) {
		line += (i > 0 ? "," : "") + types[i];
		files = files || types[i] == "text/uri-list"
			|| (types[i] == kPlatformType && !target->peekFile.empty());
	}
	bool peeking = !target->peekFile.empty();
	if (!files || target->refusing) {
		wl_data_offer_accept(offer, serial, NULL);
		wl_data_offer_set_actions(offer, 0, 0);
	} else if (peeking) {
		wl_data_offer_accept(offer, serial, kPlatformType);
		wl_data_offer_set_actions(offer, WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY,
			WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY);
	} else {
		wl_data_offer_accept(offer, serial, "text/uri-list");
		wl_data_offer_set_actions(offer,
			WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
				| WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE,
			WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE);
	}
	// The source's answer to a request comes after the compositor has
	// taken the requests before it: once a test reads the line, the answer
	// given here stands.
	if (peeking && files && !target->refusing) {
		say(line);
		say("early bytes=" + std::to_string(receive(target, offer).size()));
		return;
	}
	say_when_taken(target, line);
}


void
left(void* data, wl_data_device* device)
{
	Target* target = (Target*)data;
	say("left");
	forget(target, target->entered);
	target->entered = NULL;
}


void
moved(void* data, wl_data_device* device, uint32_t time, wl_fixed_t x,
	wl_fixed_t y)
{
}


// Reads the whole list and moves the files; or, peeking, keeps what it got
// of the private type.
void
dropped(void* data, wl_data_device* device)
{
	Target* target = (Target*)data;
	wl_data_offer* offer = target->entered;
	target->entered = NULL;
	if (offer == NULL)
		return;
	if (!target->peekFile.empty()) {
		std::string taken = receive(target, offer);
		FILE* file = fopen(target->peekFile.c_str(), "wb");
		if (file != NULL) {
			fwrite(taken.data(), 1, taken.size(), file);
			fclose(file);
		}
		say("peeked bytes=" + std::to_string(taken.size()));
		wl_data_offer_finish(offer);
		forget(target, offer);
		return;
	}
	std::string text = receive(target, offer, "text/uri-list");
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		std::string uri = text.substr(start, end - start);
		if (!uri.empty() && uri.back() == '\r')
			uri.pop_back();
		start = end + 1;
		std::string path = path_of(uri);
		if (path.empty())
			continue;
		std::string name = path.substr(path.rfind('/') + 1);
		if (target->action == WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE
			&& rename(path.c_str(), (target->folder + "/" + name).c_str()) == 0)
			say("moved " + name);
		else
			say("failed " + name);
	}
	say(std::string("finished ")
		+ (target->action == WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE ? "move"
				: target->action == WL_DATA_DEVICE_MANAGER_DND_ACTION_COPY
				? "copy"
				: "none"));
	wl_data_offer_finish(offer);
	forget(target, offer);
}


void
selection(void* data, wl_data_device* device, wl_data_offer* offer)
{
	forget((Target*)data, offer);
}


// A command from standard input; false at its end.
bool
command(Target* target)
{
	static std::string pending;
	char buffer[256];
	ssize_t got = read(STDIN_FILENO, buffer, sizeof(buffer));
	if (got <= 0)
		return got < 0 && errno == EINTR;
	pending.append(buffer, got);
	size_t end;
	while ((end = pending.find('\n')) != std::string::npos) {
		std::string line = pending.substr(0, end);
		pending.erase(0, end + 1);
		if (line == "refuse" || line == "accept") {
			target->refusing = line == "refuse";
			say("ok");
		} else if (line.rfind("peek ", 0) == 0) {
			target->peekFile = line.substr(5);
			say("ok");
		}
	}
	return true;
}

} // namespace


int
main(int argc, char** argv)
{
	if (argc != 2) {
		fprintf(stderr, "usage: wayland_drop_target FOLDER\n");
		return 2;
	}
	Target target;
	target.folder = argv[1];
	wl_display* display = wl_display_connect(NULL);
	if (display == NULL) {
		fprintf(stderr, "wayland_drop_target: no compositor\n");
		return 1;
	}
	target.display = display;
	if (!target.Bind(display)) {
		fprintf(stderr, "wayland_drop_target: missing globals\n");
		return 1;
	}
	target.device = wl_data_device_manager_get_data_device(target.manager,
		target.seat);
	static const wl_data_device_listener deviceListener = {offer_introduced,
		entered, left, moved, dropped, selection};
	wl_data_device_add_listener(target.device, &deviceListener, &target);
	std::unique_ptr<SquareWindow> window(
		new SquareWindow(target.compositor, target.shm, target.wmBase, kSize,
			0xff00ff00, "drop target", "drop-target"));

	while (true) {
		while (wl_display_prepare_read(display) != 0)
			wl_display_dispatch_pending(display);
		wl_display_flush(display);
		pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0},
			{STDIN_FILENO, POLLIN, 0}};
		if (poll(fds, 2, -1) < 0 && errno != EINTR) {
			wl_display_cancel_read(display);
			return 1;
		}
		if ((fds[0].revents & POLLIN) != 0) {
			if (wl_display_read_events(display) < 0)
				return 1;
		} else
			wl_display_cancel_read(display);
		if (wl_display_dispatch_pending(display) < 0)
			return 1;
		if (window->IsConfigured() && !target.shown) {
			target.shown = true;
			wl_display_roundtrip(display);
			say("ready");
		}
		if ((fds[1].revents & (POLLIN | POLLHUP)) != 0 && !command(&target))
			break;
	}
	window.reset();
	wl_data_device_release(target.device);
	target.Release();
	wl_display_disconnect(display);
	return 0;
}
