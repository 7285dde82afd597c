#include <Handler.h>

#include "PortRegistry.h"

#include <Looper.h>
#include <Message.h>
#include <Messenger.h>

using BPrivate::PortRegistry;

namespace {

std::optional<std::string>
copy_name(const char* name)
{
	if (name == NULL)
		return std::nullopt;
	return std::string(name);
}

} // namespace


BHandler::BHandler(const char* name) :
	fToken(PortRegistry::Default().AddHandler(this)),
	fName(copy_name(name)),
	fLooper(NULL),
	fNextHandler(NULL)
{
}


BHandler::BHandler(BMessage* archive) :
	BArchivable(archive),
	fToken(PortRegistry::Default().AddHandler(this)),
	fLooper(NULL),
	fNextHandler(NULL)
{
	const char* name = NULL;
	if (archive != NULL && archive->FindString("_name", &name) == B_OK)
		fName = copy_name(name);
}


BHandler::~BHandler()
{
	// A handler deleted while still in a looper leaves it first, so that
	// the looper never dispatches to freed memory.
	if (fLooper != NULL && fLooper != this)
		fLooper->RemoveHandler(this);
	PortRegistry::Default().RemoveHandler(fToken);
}


BArchivable*
BHandler::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BHandler"))
		return NULL;
	return new BHandler(archive);
}


status_t
BHandler::Archive(BMessage* data, bool deep) const
{
	status_t status = BArchivable::Archive(data, deep);
	if (status != B_OK)
		return status;
	if (fName)
		status = data->AddString("_name", fName->c_str());
	return status;
}


// Passes the message on along the chain; at its end a sender that waits is
// told that nobody understood it.
void
BHandler::MessageReceived(BMessage* message)
{
	if (fNextHandler != NULL) {
		fNextHandler->MessageReceived(message);
		return;
	}
	if (message != NULL && message->IsSourceWaiting()
		&& message->what != B_NO_REPLY) {
		BMessage reply(B_MESSAGE_NOT_UNDERSTOOD);
		message->SendReply(&reply);
	}
}


BLooper*
BHandler::Looper() const
{
	return fLooper;
}


void
BHandler::SetName(const char* name)
{
	fName = copy_name(name);
	if (BLooper* looper = dynamic_cast<BLooper*>(this))
		PortRegistry::Default().SetLooperName(looper->Port(), Name());
}


const char*
BHandler::Name() const
{
	return fName ? fName->c_str() : NULL;
}


void
BHandler::SetNextHandler(BHandler* handler)
{
	if (handler == this)
		return;
	fNextHandler = handler;
}


BHandler*
BHandler::NextHandler() const
{
	return fNextHandler;
}


bool
BHandler::LockLooper()
{
	return LockLooperWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


// Locks through the registry, so that a looper deleted meanwhile is noticed
// instead of touched. Returns with the looper locked, for UnlockLooper.
status_t
BHandler::LockLooperWithTimeout(bigtime_t timeout) NO_THREAD_SAFETY_ANALYSIS
{
	PortRegistry& registry = PortRegistry::Default();
	port_id port = registry.LooperPortOfHandler(fToken);
	if (port < 0)
		return B_BAD_VALUE;
	std::shared_ptr<BPrivate::LooperCore> core;
	status_t status = registry.LockLooper(port, timeout, &core);
	if (status != B_OK)
		return status;
	if (registry.LooperPortOfHandler(fToken) != port) {
		core->lock.Unlock();
		return B_MISMATCHED_VALUES;
	}
	return B_OK;
}


void
BHandler::UnlockLooper()
{
	if (fLooper != NULL)
		fLooper->Unlock();
}


void
BHandler::_SetLooper(BLooper* looper)
{
	BLooper* previous = fLooper;
	fLooper = looper;
	PortRegistry::Default().SetHandlerLooper(fToken, looper,
		looper != NULL ? looper->Port() : -1);
	// A handler in a looper passes what it does not handle to the looper,
	// unless it was given another next handler.
	if (looper != NULL && looper != this && fNextHandler == NULL)
		fNextHandler = looper;
	else if (looper == NULL && previous != NULL && fNextHandler == previous)
		fNextHandler = NULL;
}
