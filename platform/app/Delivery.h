#ifndef _DELIVERY_H
#define _DELIVERY_H

#include <Messenger.h>

class BHandler;
class BMessage;

namespace BPrivate {

// This process's team id.
team_id current_team();

// Hands message (which the call takes) to target: a queue push for a target
// in this team (waiting up to timeout for room in a full queue, except on
// the looper's own thread), a frame on its team's port otherwise. On failure the message
// is deleted without owing its sender anything.
status_t deliver_message(BMessage* message, const BMessenger& target,
	bigtime_t timeout);

// Hands input to a looper of this process (the screen's messages to a
// window, a window's own update): never waits and is never refused for a
// full queue. A nonzero mergeKey marks a pointer motion that replaces the
// one queued last with the same key while the looper has not taken it.
status_t deliver_input(BMessage* message, const BMessenger& target,
	uint32 mergeKey = 0);
// deliver_input of a copy of message, whose replies go to the application.
status_t send_input(const BMessage& message, const BMessenger& target,
	uint32 mergeKey = 0);

// Delivers message (taken) as one whose sender waits, and waits on a reply
// slot of its own for the answer, which is copied into reply. A target that
// deletes the message unanswered makes the answer B_NO_REPLY.
status_t deliver_and_wait(BMessage* message, const BMessenger& target,
	BMessage* reply, bigtime_t deliveryTimeout, bigtime_t replyTimeout);

// Deletes a delivered message that no handler will see; a sender still
// waiting for it gets B_NO_REPLY.
void drop_message(BMessage* message);

// Posts a message that arrived from another team to the port it names;
// a port or handler that is gone drops it.
void deliver_incoming(BMessage* message, port_id port, int32 token);

// Deletes a message that never reached its target.
void discard_message(BMessage* message);

// Where the answer to a message sent or replied on behalf of replyTo goes:
// that handler, else the application.
BMessenger reply_address_for(BHandler* replyTo);

// A copy of message for the transport, with no delivery state but the
// reply address; NULL when memory runs out.
BMessage* copy_for_sending(const BMessage* message, const BMessenger& replyTo);

} // namespace BPrivate

#endif
