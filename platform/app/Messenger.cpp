/*
 * Turns a signature, a team or a handler and looper into a target of three numbers (team, port and
 * handler token) and sends messages there. Both SetTo overloads here first reset the messenger and
 * store the numbers only after their checks, so a failed call leaves it as default-constructed.
 * Local targets are looked up in the PortRegistry at each use, so a looper that has gone is
 * noticed. Each send ends in a copy of the message given to deliver_message or, when the caller
 * waits for the reply, to deliver_and_wait.
 */
#include <Messenger.h>

#include "Delivery.h"
#include "MessagePrivate.h"
#include "PortRegistry.h"
#include "RosterRecord.h"
#include "TeamPort.h"

#include <Application.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>

#include <new>
#include <strings.h>
#include <tuple>

using BPrivate::MessagePrivate;
using BPrivate::PortRegistry;

BMessenger::BMessenger(const char* signature, team_id team, status_t* result) :
	BMessenger()
{
	status_t status = SetTo(signature, team);
	if (result != NULL)
		*result = status;
}


BMessenger::BMessenger(const BHandler* handler, const BLooper* looper,
	status_t* result) :
	BMessenger()
{
	status_t status = SetTo(handler, looper);
	if (result != NULL)
		*result = status;
}


// Orders by team, then port, then token: (5, 2, 9) comes before (5, 3, 1), because the ports
// differ and the tokens are not reached.
bool
BMessenger::operator<(const BMessenger& other) const
{
	return std::tie(fTeam, fPort, fHandlerToken)
		< std::tie(other.fTeam, other.fPort, other.fHandlerToken);
}


// The application's messenger: its team, port and looper token, as the
// roster keeps them.
status_t
BMessenger::SetTo(const char* signature, team_id team)
{
	*this = BMessenger();
	if (signature == NULL)
		return B_BAD_VALUE;
	BPrivate::RosterRecord record;
	// A team of 0 or more decides which record is read; the signature is then only checked against
	// it. With a negative team the signature does the search.
	status_t status = team >= 0
		? BPrivate::RosterRecord::FindByTeam(team, &record)
		: BPrivate::RosterRecord::FindBySignature(signature, &record);
	// An application that is not in the roster is reported as B_BAD_VALUE; other roster errors
	// pass through unchanged.
	if (status != B_OK)
		return status == B_NAME_NOT_FOUND ? B_BAD_VALUE : status;
	if (strcasecmp(record.signature.c_str(), signature) != 0)
		return B_MISMATCHED_VALUES;
	SetTo(record.team, record.port, record.token);
	return B_OK;
}


status_t
BMessenger::SetTo(const BHandler* handler, const BLooper* looper)
{
	*this = BMessenger();
	PortRegistry& registry = PortRegistry::Default();
	if (handler != NULL) {
		// The port is -1 for an unknown token and for a handler that has no looper, so both end as
		// B_BAD_HANDLER.
		port_id port = registry.LooperPortOfHandler(handler->Token());
		if (port < 0)
			return B_BAD_HANDLER;
		// The looper argument is only a cross-check here: the handler's own looper sets the port.
		if (looper != NULL && looper->Port() != port)
			return B_MISMATCHED_VALUES;
		SetTo(BPrivate::current_team(), port, handler->Token());
		return B_OK;
	}
	if (looper == NULL)
		return B_BAD_VALUE;
	SetTo(BPrivate::current_team(), looper->Port(), B_PREFERRED_TOKEN);
	return B_OK;
}


bool
BMessenger::IsTargetLocal() const
{
	return fTeam == BPrivate::current_team();
}


BHandler*
BMessenger::Target(BLooper** looperOut) const
{
	// Cleared before any return, so the caller never reads a stale looper when the target is
	// remote or gone.
	if (looperOut != NULL)
		*looperOut = NULL;
	if (!IsTargetLocal())
		return NULL;
	PortRegistry& registry = PortRegistry::Default();
	std::shared_ptr<BPrivate::LooperCore> core = registry.FindLooper(fPort);
	if (core == NULL || core->dead)
		return NULL;
	if (looperOut != NULL)
		*looperOut = core->looper;
	// No single handler is named by these tokens. The caller gets NULL but can tell this from a
	// lost target by looperOut, which is set.
	if (fHandlerToken == B_PREFERRED_TOKEN || fHandlerToken == B_NULL_TOKEN)
		return NULL;
	// Passing the looper makes a handler that has since moved to another looper count as not
	// found.
	return registry.HandlerFor(fHandlerToken, core->looper);
}


bool
BMessenger::LockTarget() const
{
	return LockTargetWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


status_t
BMessenger::LockTargetWithTimeout(bigtime_t timeout) const
{
	if (!IsTargetLocal())
		return B_BAD_VALUE;
	std::shared_ptr<BPrivate::LooperCore> core;
	// On success the looper stays locked after core goes out of scope; the caller has to unlock
	// it.
	status_t status = PortRegistry::Default().LockLooper(fPort, timeout, &core);
	return status == B_WOULD_BLOCK ? B_TIMED_OUT : status;
}


using BPrivate::copy_for_sending;
using BPrivate::reply_address_for;


status_t
BMessenger::SendMessage(uint32 command, BHandler* replyTo) const
{
	// The message may live on the stack because the overload it is passed to sends a copy.
	BMessage message(command);
	return SendMessage(&message, replyTo);
}


status_t
BMessenger::SendMessage(BMessage* message, BHandler* replyTo,
	bigtime_t timeout) const
{
	return SendMessage(message, reply_address_for(replyTo), timeout);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessenger replyTo,
	bigtime_t timeout) const
{
	if (message == NULL)
		return B_BAD_VALUE;
	// The caller keeps its own message. The copy is handed over below and not touched here again,
	// whatever the status.
	BMessage* copy = copy_for_sending(message, replyTo);
	if (copy == NULL)
		return B_NO_MEMORY;
	return BPrivate::deliver_message(copy, *this, timeout);
}


status_t
BMessenger::SendMessage(uint32 command, BMessage* reply) const
{
	BMessage message(command);
	return SendMessage(&message, reply);
}


status_t
BMessenger::SendMessage(BMessage* message, BMessage* reply,
	bigtime_t deliveryTimeout, bigtime_t replyTimeout) const
{
	if (message == NULL || reply == NULL)
		return B_BAD_VALUE;
	// An unset messenger serves as the reply address, since the answer comes back through reply
	// and not to a handler.
	BMessage* copy = copy_for_sending(message, BMessenger());
	if (copy == NULL)
		return B_NO_MEMORY;
	return BPrivate::deliver_and_wait(copy, *this, reply, deliveryTimeout,
		replyTimeout);
}


bool
BMessenger::IsValid() const
{
	if (fTeam < 0 || fPort < 0)
		return false;
	// For another team only the team's reachability is tested; its port and token are not checked.
	if (!IsTargetLocal())
		return BPrivate::TeamPort::IsReachable(fTeam);
	PortRegistry& registry = PortRegistry::Default();
	if (registry.FindPort(fPort) == NULL)
		return false;
	// With these tokens an existing port is enough, even if no looper is registered on it.
	if (fHandlerToken == B_PREFERRED_TOKEN || fHandlerToken == B_NULL_TOKEN)
		return true;
	return registry.LooperPortOfHandler(fHandlerToken) == fPort;
}
