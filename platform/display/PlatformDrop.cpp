/*
 * Packs a drag into a sealed string for one recipient and unpacks it at the other end. Opening
 * reverses sealing: the envelope is checked against the recipient before its content is
 * unflattened, and the message, reply target and offset are written only when both steps succeed.
 */
#include "display/PlatformDrop.h"

#include "app/MessagePrivate.h"
#include "app/MessageSeal.h"

#include <Errors.h>

namespace BPrivate {

const char* const kPlatformMessageType = "application/x-vnd.tuckbox-message";


status_t
seal_platform_drop(const BMessage& drag, BPoint where, BPoint offset,
	uint64 recipient, std::string* sealed)
{
	// The drop marks go on a copy, because drag is const and stays the caller's.
	BMessage carried(drag);
	MessagePrivate(&carried).SetDropped(true, where, offset);
	std::string flat;
	status_t status = MessagePrivate(&carried).Flatten(&flat);
	if (status != B_OK)
		return status;
	return MessageSeal::Seal(flat, recipient, sealed);
}


status_t
open_platform_drop(const char* data, size_t size, uint64 recipient,
	std::shared_ptr<BMessage>* message, BMessenger* replyTo, BPoint* offset,
	const char** reason)
{
	std::string flat;
	status_t status = MessageSeal::Open(data, size, recipient, &flat, reason);
	if (status != B_OK)
		return status;
	std::shared_ptr<BMessage> opened = std::make_shared<BMessage>();
	status = opened->Unflatten(flat.data(), flat.size());
	if (status != B_OK) {
		*reason = "no message";
		return status;
	}
	MessagePrivate carried(opened.get());
	*replyTo = carried.ReplyTo();
	*offset = carried.DropOffset();
	*message = opened;
	return B_OK;
}

} // namespace BPrivate
