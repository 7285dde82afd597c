#ifndef _PLATFORM_DROP_H
#define _PLATFORM_DROP_H

#include <Message.h>
#include <Messenger.h>
#include <Point.h>
#include <SupportDefs.h>

#include <memory>
#include <string>

namespace BPrivate {

// A drag of ours handed from one platform process to another through the
// display: its message flattened with its delivery fields (reply address,
// drag id), marked dropped with the pointer's offset in the drag's
// rectangle, in the channel's sealed envelope (app/MessageSeal.h) for the
// receiving end the transport names by recipient.

// The data type both backends offer it under.
extern const char* const kPlatformMessageType;

// drag sealed for recipient, as dropped where with offset.
status_t seal_platform_drop(const BMessage& drag, BPoint where, BPoint offset,
	uint64 recipient, std::string* sealed);

// The drag inside data when its proof holds for recipient, with where its
// replies go and its offset; reason says why not otherwise.
status_t open_platform_drop(const char* data, size_t size, uint64 recipient,
	std::shared_ptr<BMessage>* message, BMessenger* replyTo, BPoint* offset,
	const char** reason);

} // namespace BPrivate

#endif
