// Replies: to the slot of a sender that waits, otherwise to the message's
// return address.
#include "Delivery.h"
#include "MessagePrivate.h"

#include <Application.h>
#include <Handler.h>
#include <Message.h>

#include <new>

using BPrivate::MessagePrivate;

using BPrivate::reply_address_for;

namespace {

// Checks that this message can be answered and returns a copy of reply
// ready to go back; the answer counts as given from here on.
status_t
prepare_reply(BMessage* original, const BMessage* reply,
	const BMessenger& replyTo, BMessage** copyOut, BMessenger* target)
{
	if (reply == NULL)
		return B_BAD_VALUE;
	MessagePrivate delivery(original);
	*target = delivery.ReplyTo();
	if (delivery.IsSourceWaiting() && delivery.IsReplyDone())
		return B_DUPLICATE_REPLY;
	if (target->Team() < 0 || target->Port() < 0)
		return B_BAD_REPLY;

	BMessage* copy = BPrivate::copy_for_sending(reply, replyTo);
	if (copy == NULL)
		return B_NO_MEMORY;
	MessagePrivate(copy).SetReply(true);
	// An answer to a drop names the drag it answers (Previous()).
	MessagePrivate(copy).SetDragId(delivery.DragId());
	// Settled even if delivery fails: a second try would fail the same way.
	delivery.SetReplyDone(true);
	*copyOut = copy;
	return B_OK;
}

} // namespace


status_t
BMessage::SendReply(uint32 command, BHandler* replyTo)
{
	BMessage reply(command);
	return SendReply(&reply, replyTo);
}


status_t
BMessage::SendReply(BMessage* reply, BHandler* replyTo, bigtime_t timeout)
{
	return SendReply(reply, reply_address_for(replyTo), timeout);
}


status_t
BMessage::SendReply(BMessage* reply, BMessenger replyTo, bigtime_t timeout)
{
	BMessage* copy;
	BMessenger target;
	status_t status = prepare_reply(this, reply, replyTo, &copy, &target);
	if (status != B_OK)
		return status;
	return BPrivate::deliver_message(copy, target, timeout);
}


status_t
BMessage::SendReply(uint32 command, BMessage* replyToReply)
{
	BMessage reply(command);
	return SendReply(&reply, replyToReply);
}


status_t
BMessage::SendReply(BMessage* reply, BMessage* replyToReply,
	bigtime_t sendTimeout, bigtime_t replyTimeout)
{
	BMessage* copy;
	BMessenger target;
	status_t status = prepare_reply(this, reply, BMessenger(), &copy, &target);
	if (status != B_OK)
		return status;
	return BPrivate::deliver_and_wait(copy, target, replyToReply, sendTimeout,
		replyTimeout);
}
