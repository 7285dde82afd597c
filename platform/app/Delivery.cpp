#include "Delivery.h"

#include "MessagePrivate.h"
#include "PortRegistry.h"
#include "TeamPort.h"

#include <AppDefs.h>
#include <Application.h>
#include <Message.h>
#include <OS.h>

#include <new>

#include <unistd.h>

namespace BPrivate {

namespace {

// Short, so that a peer that stopped reading cannot hold up whoever drops
// a message meant for it.
const bigtime_t kNoReplyTimeout = 2000000;

// How often a sender waiting on another team looks whether that team can
// still answer, and how long it then waits for a reply the team may have
// sent just before it went, still on its way through our port's reader.
const bigtime_t kPeerCheckInterval = 200000;
const bigtime_t kLastReplyGrace = 300000;

} // namespace


BMessenger
reply_address_for(BHandler* replyTo)
{
	if (replyTo != NULL)
		return BMessenger(replyTo);
	return be_app_messenger;
}


BMessage*
copy_for_sending(const BMessage* message, const BMessenger& replyTo)
{
	BMessage* copy = new (std::nothrow) BMessage(*message);
	if (copy == NULL)
		return NULL;
	MessagePrivate delivery(copy);
	delivery.ClearDelivery();
	delivery.SetReplyTo(replyTo);
	return copy;
}


team_id
current_team()
{
	// Not cached: a forked child is a team of its own.
	return getpid();
}


void
discard_message(BMessage* message)
{
	if (message == NULL)
		return;
	MessagePrivate(message).SetReplyDone(true);
	delete message;
}


void
drop_message(BMessage* message)
{
	if (message == NULL)
		return;
	MessagePrivate delivery(message);
	if (delivery.IsSourceWaiting() && !delivery.IsReplyDone()) {
		BMessage noReply(B_NO_REPLY);
		message->SendReply(&noReply, (BHandler*)NULL, kNoReplyTimeout);
	}
	discard_message(message);
}


namespace {

// The port of a local target, or NULL with the reason (the message is then
// discarded).
std::shared_ptr<PortQueue>
local_port(BMessage* message, const BMessenger& target, status_t* status)
{
	PortRegistry& registry = PortRegistry::Default();
	std::shared_ptr<PortQueue> port = registry.FindPort(target.Port());
	if (port == NULL) {
		discard_message(message);
		*status = B_BAD_PORT_ID;
		return NULL;
	}
	int32 token = target.HandlerToken();
	if (token != B_PREFERRED_TOKEN && token != B_NULL_TOKEN) {
		std::shared_ptr<LooperCore> core = registry.FindLooper(target.Port());
		if (core == NULL || registry.HandlerFor(token, core->looper) == NULL) {
			discard_message(message);
			*status = B_BAD_HANDLER;
			return NULL;
		}
	}
	MessagePrivate(message).SetWasDelivered(true);
	*status = B_OK;
	return port;
}


// A looper's own thread never waits for room in its own queue: nothing
// would ever make it. Its message is taken beyond the capacity.
bool
is_own_queue(const BMessenger& target)
{
	std::shared_ptr<LooperCore> core = PortRegistry::Default().FindLooper(
		target.Port());
	return core != NULL && core->running && core->thread == find_thread(NULL);
}


status_t
deliver_local(BMessage* message, const BMessenger& target, bigtime_t timeout)
{
	status_t status;
	std::shared_ptr<PortQueue> port = local_port(message, target, &status);
	if (port == NULL)
		return status;
	status = port->Push(message, 0);
	if (status == B_WOULD_BLOCK)
		status = is_own_queue(target) ? port->PushInput(message)
									  : port->Push(message, timeout);
	if (status != B_OK)
		discard_message(message);
	return status;
}

} // namespace


status_t
deliver_input(BMessage* message, const BMessenger& target, uint32 mergeKey)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.Team() != current_team() || target.Port() < 0) {
		discard_message(message);
		return B_BAD_PORT_ID;
	}
	MessagePrivate(message).SetTargetToken(target.HandlerToken());
	status_t status;
	std::shared_ptr<PortQueue> port = local_port(message, target, &status);
	if (port == NULL)
		return status;
	status = port->PushInput(message, mergeKey);
	if (status != B_OK)
		discard_message(message);
	return status;
}


status_t
send_input(const BMessage& message, const BMessenger& target, uint32 mergeKey)
{
	BMessage* copy = copy_for_sending(&message, reply_address_for(NULL));
	if (copy == NULL)
		return B_NO_MEMORY;
	return deliver_input(copy, target, mergeKey);
}


void
deliver_incoming(BMessage* message, port_id port, int32 token)
{
	PortRegistry& registry = PortRegistry::Default();
	MessagePrivate delivery(message);
	delivery.SetTargetToken(token);
	std::shared_ptr<PortQueue> queue = registry.FindPort(port);
	if (queue != NULL && token != B_PREFERRED_TOKEN && token != B_NULL_TOKEN) {
		std::shared_ptr<LooperCore> core = registry.FindLooper(port);
		if (core == NULL || registry.HandlerFor(token, core->looper) == NULL)
			queue = NULL;
	}
	delivery.SetWasDelivered(true);
	// The team port's reader serves every port: it never waits on one.
	if (queue == NULL || queue->PushInput(message) != B_OK)
		drop_message(message);
}


status_t
deliver_message(BMessage* message, const BMessenger& target, bigtime_t timeout)
{
	if (message == NULL)
		return B_BAD_VALUE;
	if (target.Team() < 0 || target.Port() < 0) {
		discard_message(message);
		return B_BAD_PORT_ID;
	}
	MessagePrivate(message).SetTargetToken(target.HandlerToken());
	if (target.Team() == current_team())
		return deliver_local(message, target, timeout);

	status_t status = TeamPort::Send(target, message, timeout);
	// The peer has its own copy now, which owes whatever this one owed.
	discard_message(message);
	return status;
}


namespace {

// Waits on slot for the reply of another team; B_BAD_PORT_ID once that team
// is gone (died, or closed its end) and no reply came.
BMessage*
pop_remote_reply(PortQueue& slot, team_id team, bigtime_t timeout,
	status_t* status)
{
	bigtime_t deadline = B_INFINITE_TIMEOUT;
	if (timeout != B_INFINITE_TIMEOUT)
		deadline = system_time() + max_c(timeout, (bigtime_t)0);
	auto left = [deadline](bigtime_t most) {
		if (deadline == B_INFINITE_TIMEOUT)
			return most;
		return min_c(most, max_c(deadline - system_time(), (bigtime_t)0));
	};
	for (;;) {
		BMessage* answer = slot.Pop(left(kPeerCheckInterval), status);
		if (answer != NULL
			|| (*status != B_TIMED_OUT && *status != B_WOULD_BLOCK))
			return answer;
		if (left(1) == 0)
			return NULL;
		if (TeamPort::HasGone(team)) {
			answer = slot.Pop(left(kLastReplyGrace), status);
			if (answer == NULL)
				*status = B_BAD_PORT_ID;
			return answer;
		}
	}
}

} // namespace


status_t
deliver_and_wait(BMessage* message, const BMessenger& target, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout)
{
	if (message == NULL || reply == NULL) {
		discard_message(message);
		return B_BAD_VALUE;
	}
	PortRegistry& registry = PortRegistry::Default();
	team_id team = current_team();
	if (target.Team() == team) {
		// Waiting on our own loop would wait for ever.
		std::shared_ptr<LooperCore> core = registry.FindLooper(target.Port());
		if (core != NULL && core->running
			&& core->thread == find_thread(NULL)) {
			discard_message(message);
			return B_MESSAGE_TO_SELF;
		}
	} else {
		status_t status = TeamPort::Open();
		if (status != B_OK) {
			discard_message(message);
			return status;
		}
	}

	std::shared_ptr<PortQueue> slot = registry.CreatePort();
	struct SlotCloser {
		port_id id;
		~SlotCloser()
		{
			for (BMessage* late : PortRegistry::Default().RemovePort(id))
				drop_message(late);
		}
	} closer{slot->ID()};

	BMessenger replyAddress;
	replyAddress.SetTo(team, slot->ID(), B_NULL_TOKEN);
	MessagePrivate delivery(message);
	delivery.SetReplyTo(replyAddress);
	delivery.SetSourceWaiting(true);

	status_t status = deliver_message(message, target, deliveryTimeout);
	if (status != B_OK)
		return status;

	BMessage* answer = target.Team() == team
		? slot->Pop(replyTimeout, &status)
		: pop_remote_reply(*slot, target.Team(), replyTimeout, &status);
	if (answer == NULL)
		return status == B_WOULD_BLOCK ? B_TIMED_OUT : status;
	*reply = *answer;
	drop_message(answer);
	return B_OK;
}

} // namespace BPrivate
