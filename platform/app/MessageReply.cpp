// Replies need the transport of loopers and ports; until it exists a reply
// cannot be delivered.
#include <Message.h>

status_t BMessage::SendReply(uint32, BHandler*) { return B_NO_INIT; }
status_t BMessage::SendReply(BMessage*, BHandler*, bigtime_t) { return B_NO_INIT; }
status_t BMessage::SendReply(BMessage*, BMessenger, bigtime_t) { return B_NO_INIT; }
status_t BMessage::SendReply(uint32, BMessage*) { return B_NO_INIT; }
status_t BMessage::SendReply(BMessage*, BMessage*, bigtime_t, bigtime_t) { return B_NO_INIT; }
