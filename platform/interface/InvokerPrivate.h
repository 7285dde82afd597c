#ifndef _INVOKER_PRIVATE_H
#define _INVOKER_PRIVATE_H

#include <Invoker.h>
#include <Message.h>

namespace BPrivate {

// What a control or a menu item sends when invoked: a copy of message (of
// the invoker's own when NULL), so that the fields set here do not pile up
// in it, with "when" and "source" set afresh and the invoker's own field
// removed for the caller to add. B_BAD_VALUE when there is no message.
status_t stamp_invocation(BInvoker* invoker, BMessage* message,
	const void* source, const char* ownField, BMessage* copy);

} // namespace BPrivate

#endif
