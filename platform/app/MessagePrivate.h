#ifndef _MESSAGE_PRIVATE_H
#define _MESSAGE_PRIVATE_H

#include <Message.h>

#include <functional>
#include <string>

namespace BPrivate {

// Delivery state of a message, for the platform's transport (loopers,
// messengers, ports, the screen's drops). All of it travels in the flattened
// form, so a message that crossed processes keeps it.
class MessagePrivate {
public:
	explicit MessagePrivate(BMessage* message) :
		fMessage(message)
	{
	}
	explicit MessagePrivate(const BMessage* message) :
		fMessage(const_cast<BMessage*>(message))
	{
	}

	// The handler the message is addressed to inside its looper
	// (B_PREFERRED_TOKEN or B_NULL_TOKEN when none was named).
	int32 TargetToken() const;
	void SetTargetToken(int32 token);

	// Where replies go.
	BMessenger ReplyTo() const;
	void SetReplyTo(const BMessenger& replyTo);

	// The sender waits synchronously for a reply at ReplyTo().
	// SetSourceWaiting(true) on the delivered object (and Unflatten of a
	// message whose sender waits) makes that object owe the answer: deleted
	// unanswered, it sends B_NO_REPLY through SendReply. Copies made with the
	// copy constructor or assignment carry the flag but owe nothing.
	bool IsSourceWaiting() const;
	void SetSourceWaiting(bool waiting);
	// A reply has been sent (or the message was deleted unanswered after
	// B_NO_REPLY went out): no second automatic B_NO_REPLY.
	bool IsReplyDone() const;
	void SetReplyDone(bool done);

	bool IsReply() const;
	void SetReply(bool reply);
	bool WasDelivered() const;
	void SetWasDelivered(bool delivered);
	bool IsSourceRemote() const;
	void SetSourceRemote(bool remote);

	bool WasDropped() const;
	void SetDropped(bool dropped, BPoint dropPoint, BPoint offset);
	BPoint DropPoint() const;
	BPoint DropOffset() const;

	// The drag (DragRecords) this message is, or, on a reply, the drag it
	// answers; 0 for none. A reply to a message takes that message's.
	uint64 DragId() const;
	void SetDragId(uint64 id);

	// Resets every delivery flag (a copy that is to be sent afresh).
	void ClearDelivery();

	// The flattened form in one pass (FlattenedSize and Flatten each build
	// it). The length is out->size(); support/MessageFormat.h has
	// announced_size for reading it back from a stream.
	status_t Flatten(std::string* out) const;

private:
	BMessage* fMessage;
};

// Calls visit with every value of every field, fields in order; stops at
// and returns the first value that cannot be read back (B_OK otherwise).
typedef std::function<void(const char* name, type_code type, int32 index,
	int32 count, const void* data, ssize_t size)>
	MessageValueVisitor;
status_t for_each_message_value(const BMessage& message,
	const MessageValueVisitor& visit);

} // namespace BPrivate

#endif
