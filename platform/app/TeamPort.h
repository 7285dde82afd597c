#ifndef _TEAM_PORT_H
#define _TEAM_PORT_H

#include <Messenger.h>

#include <string>

class BMessage;

namespace BPrivate {

// The port of a team (process): how messages reach loopers and reply slots
// of another process.
//
// Folder layout (see RuntimeFolder.h for the folder's checks):
//   <runtime>/ports/<pid>    a Unix domain stream socket, one per process
//                            that opened its port, mode 0600
// A socket left by a dead process is stale: its own pid's socket is removed
// before binding (no live process shares our pid), and when a port opens it
// also removes the sockets of pids that no longer run. (A socket whose pid
// now belongs to another program stays until a platform process gets that
// pid; connecting to it fails cleanly meanwhile.)
//
// Connections: a sender opens one connection to each team it sends to and
// writes frames on it; nothing comes back on that connection (replies travel
// as frames to the sender's own port). The receiver accepts a connection
// only from a peer of its own user id (SO_PEERCRED); the sender checks that
// the listening peer is the team it meant and of its own user.
//
// Frame layout, host byte order (both ends share the machine):
//   offset  size  field
//   0       4     magic 'TBpt'
//   4       4     version, 1
//   8       4     port: the looper's port or reply slot within the target
//   12      4     handler token (B_PREFERRED_TOKEN, B_NULL_TOKEN or a token)
//   16      4     size n of the flattened message, at most 64 MiB
//   20      n     the flattened message (support/MessageFormat.h), which
//                 carries its own delivery state (reply address, waiting)
// A frame with a wrong magic, version or size ends the connection; a
// message that does not unflatten is dropped and the connection goes on.
// One reader thread per process reads every connection and posts each
// message into the queue of the port it names; a message for a port or
// handler that does not exist is dropped, and a sender waiting for it gets
// B_NO_REPLY.
class TeamPort {
public:
	// Opens this team's port once (binds the socket and starts the reader);
	// later calls return at once. Called by BApplication and by whatever
	// must be reachable from another process (a remote send, whose replies
	// come back here).
	static status_t Open();
	static bool IsOpen();

	// Writes message as a frame for target's port and token, within
	// timeout (B_TIMED_OUT otherwise). B_BAD_PORT_ID when the team has no
	// port (not running, or never opened one).
	static status_t Send(const BMessenger& target, const BMessage* message,
		bigtime_t timeout);

	// True when the team's port accepts connections.
	static bool IsReachable(team_id team);

	// True when a team we sent to can no longer answer: the connection we
	// send on was closed by its end (nothing ever comes back on it, so
	// anything to read is its end, as when the process died), or a fresh
	// one is refused. A waiting sender asks this between slices of its wait.
	static bool HasGone(team_id team);

	static status_t SocketPath(team_id team, std::string* path);
};

} // namespace BPrivate

#endif
