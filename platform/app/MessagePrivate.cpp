/*
 * Reads and changes the delivery state that a BMessage keeps in its MessageData, and walks or
 * flattens its contents. The yes-or-no states are bits in one flags word, while the target, reply
 * address, drop points and drag id have members of their own. Setters write straight into the
 * message, so separate MessagePrivate objects made for the same message see each other's changes.
 * The debt of an answer is tracked beside the flags, and the setters for waiting and done keep it
 * in step.
 */
#include "MessagePrivate.h"

#include "MessageData.h"
#include "support/MessageFormat.h"

using namespace BPrivate::MessageFormat;

namespace BPrivate {

namespace {

void
set_flag(uint32& flags, uint32 flag, bool on)
{
	if (on)
		flags |= flag;
	else
		flags &= ~flag;
}

} // namespace


int32
MessagePrivate::TargetToken() const
{
	return fMessage->fData->targetToken;
}

void
MessagePrivate::SetTargetToken(int32 token)
{
	fMessage->fData->targetToken = token;
}

BMessenger
MessagePrivate::ReplyTo() const
{
	return fMessage->fData->replyTo;
}

void
MessagePrivate::SetReplyTo(const BMessenger& replyTo)
{
	fMessage->fData->replyTo = replyTo;
}


bool
MessagePrivate::IsSourceWaiting() const
{
	return (fMessage->fData->flags & kFlagSourceWaiting) != 0;
}


// Marking a message as waited for makes this object owe the answer.
void
MessagePrivate::SetSourceWaiting(bool waiting)
{
	set_flag(fMessage->fData->flags, kFlagSourceWaiting, waiting);
	// If the reply is already done, the waiting flag is still set but no answer is owed.
	fMessage->fData->replyOwed = waiting && !IsReplyDone();
}


bool
MessagePrivate::IsReplyDone() const
{
	return (fMessage->fData->flags & kFlagReplyDone) != 0;
}


void
MessagePrivate::SetReplyDone(bool done)
{
	set_flag(fMessage->fData->flags, kFlagReplyDone, done);
	// Setting done to false clears the flag but does not bring the debt back;
	// SetSourceWaiting(true) does that.
	if (done)
		fMessage->fData->replyOwed = false;
}


bool
MessagePrivate::IsReply() const
{
	return (fMessage->fData->flags & kFlagIsReply) != 0;
}

void
MessagePrivate::SetReply(bool reply)
{
	set_flag(fMessage->fData->flags, kFlagIsReply, reply);
}

bool
MessagePrivate::WasDelivered() const
{
	return (fMessage->fData->flags & kFlagDelivered) != 0;
}

void
MessagePrivate::SetWasDelivered(bool delivered)
{
	set_flag(fMessage->fData->flags, kFlagDelivered, delivered);
}

bool
MessagePrivate::IsSourceRemote() const
{
	return (fMessage->fData->flags & kFlagSourceRemote) != 0;
}

void
MessagePrivate::SetSourceRemote(bool remote)
{
	set_flag(fMessage->fData->flags, kFlagSourceRemote, remote);
}

bool
MessagePrivate::WasDropped() const
{
	return (fMessage->fData->flags & kFlagDropped) != 0;
}


void
MessagePrivate::SetDropped(bool dropped, BPoint dropPoint, BPoint offset)
{
	set_flag(fMessage->fData->flags, kFlagDropped, dropped);
	// Points passed along with dropped == false are ignored and the stored ones reset, so no old
	// position outlives the flag.
	fMessage->fData->dropPoint = dropped ? dropPoint : BPoint();
	fMessage->fData->dropOffset = dropped ? offset : BPoint();
}


BPoint
MessagePrivate::DropPoint() const
{
	return fMessage->fData->dropPoint;
}

BPoint
MessagePrivate::DropOffset() const
{
	return fMessage->fData->dropOffset;
}


uint64
MessagePrivate::DragId() const
{
	return fMessage->fData->dragId;
}


void
MessagePrivate::SetDragId(uint64 id)
{
	fMessage->fData->dragId = id;
	// The stored previous message belonged to the old id and must not be kept for the new one.
	fMessage->fData->previous.reset();
}


// Leaves what and the fields alone. Clearing replyOwed matters as much as the flags, since
// otherwise this object would still owe an answer to the old sender.
void
MessagePrivate::ClearDelivery()
{
	MessageData& data = *fMessage->fData;
	data.flags = 0;
	data.targetToken = B_NULL_TOKEN;
	data.replyTo = BMessenger();
	data.dropPoint = BPoint();
	data.dropOffset = BPoint();
	data.dragId = 0;
	data.previous.reset();
	data.replyOwed = false;
}


status_t
MessagePrivate::Flatten(std::string* out) const
{
	if (out == NULL)
		return B_BAD_VALUE;
	return write_flattened_message(*fMessage->fData, fMessage->what, out);
}


status_t
for_each_message_value(const BMessage& message,
	const MessageValueVisitor& visit)
{
	char* name;
	type_code type;
	int32 count;
	// With B_ANY_TYPE the index runs over fields of all types, and the first index GetInfo()
	// refuses ends the walk. Values visited before a failed FindData() have already reached the
	// visitor.
	for (int32 i = 0;
		 message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 j = 0; j < count; j++) {
			const void* data;
			ssize_t size;
			status_t status = message.FindData(name, type, j, &data, &size);
			if (status != B_OK)
				return status;
			visit(name, type, j, count, data, size);
		}
	}
	return B_OK;
}

} // namespace BPrivate
