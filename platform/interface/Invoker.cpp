/*
 * Pairs a message with a target and sends the one to the other. The invoker owns its message and
 * deletes it when it is replaced or the invoker goes. stamp_invocation prepares the copy that
 * controls send, leaving the stored message as it was.
 */
#include <Invoker.h>

#include "InvokerPrivate.h"

#include <Application.h>
#include <Errors.h>
#include <Handler.h>
#include <Looper.h>
#include <Message.h>
#include <OS.h>


BInvoker::BInvoker() :
	fMessage(NULL)
{
}


BInvoker::BInvoker(BMessage* message, const BHandler* handler,
	const BLooper* looper) :
	fMessage(message)
{
	SetTarget(handler, looper);
}


BInvoker::BInvoker(BMessage* message, BMessenger target) :
	fMessage(message),
	fMessenger(target)
{
}


BInvoker::~BInvoker()
{
	delete fMessage;
}


status_t
BInvoker::SetMessage(BMessage* message)
{
	// Setting the same message again must not delete it, or fMessage would point to freed memory.
	if (message == fMessage)
		return B_OK;
	delete fMessage;
	fMessage = message;
	return B_OK;
}


BMessage*
BInvoker::Message() const
{
	return fMessage;
}


uint32
BInvoker::Command() const
{
	return fMessage != NULL ? fMessage->what : 0;
}


status_t
BInvoker::SetTarget(const BHandler* handler, const BLooper* looper)
{
	// The old target goes first, so two NULLs leave none and still return B_OK; Invoke then turns
	// to the application.
	fMessenger = BMessenger();
	if (handler == NULL && looper == NULL)
		return B_OK;
	status_t status;
	fMessenger = BMessenger(handler, looper, &status);
	return status;
}


status_t
BInvoker::SetTarget(BMessenger messenger)
{
	fMessenger = messenger;
	return B_OK;
}


bool
BInvoker::IsTargetLocal() const
{
	return fMessenger.IsTargetLocal();
}


BHandler*
BInvoker::Target(BLooper** looper) const
{
	return fMessenger.Target(looper);
}


BMessenger
BInvoker::Messenger() const
{
	return fMessenger;
}


status_t
BInvoker::Invoke(BMessage* message)
{
	if (message == NULL)
		message = fMessage;
	if (message == NULL)
		return B_BAD_VALUE;
	if (fMessenger.IsValid())
		return fMessenger.SendMessage(message);
	// No target: the application, as the kits have it.
	if (be_app == NULL)
		return B_BAD_VALUE;
	return BMessenger(be_app).SendMessage(message);
}


status_t
BPrivate::stamp_invocation(BInvoker* invoker, BMessage* message,
	const void* source, const char* ownField, BMessage* copy)
{
	if (message == NULL)
		message = invoker->Message();
	if (message == NULL)
		return B_BAD_VALUE;
	*copy = *message;
	// Adding to a name that exists appends a second value, so old fields are removed first. This
	// matters when the message passed in was itself stamped before.
	copy->RemoveName("when");
	copy->RemoveName("source");
	copy->RemoveName(ownField);
	copy->AddInt64("when", system_time());
	copy->AddPointer("source", source);
	return B_OK;
}
