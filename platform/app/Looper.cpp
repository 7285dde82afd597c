#include <Looper.h>

#include "Delivery.h"
#include "LooperPrivate.h"
#include "MessagePrivate.h"
#include "PortRegistry.h"
#include "support/CheckScope.h"

#include <Application.h>
#include <Message.h>
#include <Messenger.h>

#include <algorithm>
#include <future>
#include <new>
#include <thread>
#include <vector>

#include <pthread.h>
#include <unistd.h>

using BPrivate::LooperCore;
using BPrivate::LooperPrivate;
using BPrivate::MessagePrivate;
using BPrivate::PortRegistry;

// handlers starts with the looper itself, which Init adds. preferred is NULL or one of handlers.
// current is the message being dispatched; it is NULL between messages and once a handler has
// detached it.
struct BLooper::Data {
	std::shared_ptr<LooperCore> core;
	std::vector<BHandler*> handlers;
	BHandler* preferred = NULL;
	BMessage* current = NULL;
};


namespace BPrivate {

std::shared_ptr<LooperCore>
LooperPrivate::Core(const BLooper* looper)
{
	return looper->fData->core;
}


void
LooperPrivate::Init(BLooper* looper, int32 portCapacity)
{
	PortRegistry& registry = PortRegistry::Default();
	auto core = std::make_shared<LooperCore>();
	core->port = registry.CreatePort(
		portCapacity > 0 ? portCapacity : B_LOOPER_PORT_DEFAULT_CAPACITY);
	core->looper = looper;
	core->name = looper->Name() != NULL ? looper->Name() : "";
	core->lock.Lock();
	looper->fData->core = core;
	registry.AddLooper(core);
	looper->AddHandler(looper);
}


void
LooperPrivate::AnswerQuitRequest(BMessage* message, bool quit)
{
	if (message == NULL || !message->IsSourceWaiting())
		return;
	BMessage reply(B_REPLY);
	reply.AddBool("result", quit);
	message->SendReply(&reply);
}


// The named handler, else the preferred one, else the looper. A message for
// a handler that has left the looper is dropped (its waiting sender gets
// B_NO_REPLY) rather than given to someone it was not meant for.
void
LooperPrivate::_Dispatch(BLooper* looper, BMessage* message)
{
	BLooper::Data& data = *looper->fData;
	int32 token = MessagePrivate(message).TargetToken();
	BHandler* handler;
	if (token == B_PREFERRED_TOKEN || token == B_NULL_TOKEN)
		handler = data.preferred != NULL ? data.preferred : looper;
	else
		handler = PortRegistry::Default().HandlerFor(token, looper);
	if (handler == NULL) {
		drop_message(message);
		return;
	}

	BMessage* previous = data.current;
	data.current = message;
	looper->DispatchMessage(message, handler);
	// Read back from data.current instead of reusing message: after DetachCurrentMessage it is
	// NULL, the message belongs to whoever detached it, and it must not be dropped here.
	BMessage* left = data.current;
	data.current = previous;
	drop_message(left);
}


// Returns with the looper locked when it quits (the deleting keeps it),
// a hand-over the compiler does not follow.
void
LooperPrivate::Loop(BLooper* looper) NO_THREAD_SAFETY_ANALYSIS
{
	std::shared_ptr<LooperCore> core = looper->fData->core;
	for (;;) {
		status_t status = B_OK;
		BMessage* message = NULL;
		if (!core->quitting)
			message = core->port->Pop(B_INFINITE_TIMEOUT, &status);
		core->lock.Lock();
		if (core->dead) {
			// The looper was deleted under the loop; touch nothing of it.
			drop_message(message);
			return;
		}
		if (message != NULL && core->quitting) {
			// Quit came from another thread while this one waited for the
			// lock: nothing more is dispatched.
			drop_message(message);
			message = NULL;
		}
		if (message != NULL) {
			// Senders of reports pace them by what they cost here.
			core->port->BeginDispatch(message);
			{
				// What the platform keeps under change watches is checked
				// once per message.
				CheckScope scope;
				_Dispatch(looper, message);
			}
			if (!core->quitting && core->port->IsEmpty())
				looper->DispatchMessagesDone();
		}
		if (core->quitting || status == B_BAD_PORT_ID)
			return;
		core->lock.Unlock();
	}
}

} // namespace BPrivate


BLooper::BLooper(const char* name, int32 /*priority*/, int32 portCapacity) :
	BHandler(name),
	fData(new Data)
{
	// Threads here run at one priority.
	LooperPrivate::Init(this, portCapacity);
}


BLooper::BLooper(BMessage* archive) :
	BHandler(archive),
	fData(new Data)
{
	LooperPrivate::Init(this);
}


BLooper::~BLooper()
{
	std::shared_ptr<LooperCore> core = fData->core;
	PortRegistry& registry = PortRegistry::Default();
	port_id port = core->port->ID();

	// dead is set under the lock, so a thread that gets the lock later finds it set and backs off,
	// as LockWithTimeout does.
	core->lock.Lock();
	core->dead = true;
	registry.RemoveLooper(port);
	std::deque<BMessage*> left = registry.RemovePort(port);

	std::vector<BHandler*> handlers;
	handlers.swap(fData->handlers);
	fData->preferred = NULL;
	for (BHandler* handler : handlers)
		handler->_SetLooper(NULL);

	// Senders still waiting on what was queued learn that no answer comes.
	for (BMessage* message : left)
		BPrivate::drop_message(message);

	// The deleting thread may hold the lock more than once, from the loop or Quit as well as from
	// above, so a single Unlock could leave other threads blocked. MarkGone comes last because it
	// lets a Quit on another thread return.
	core->lock.UnlockAll();
	core->MarkGone();
}


BArchivable*
BLooper::Instantiate(BMessage* archive)
{
	if (!validate_instantiation(archive, "BLooper"))
		return NULL;
	return new (std::nothrow) BLooper(archive);
}


status_t
BLooper::Archive(BMessage* data, bool deep) const
{
	return BHandler::Archive(data, deep);
}


status_t
BLooper::PostMessage(uint32 command)
{
	BMessage message(command);
	return PostMessage(&message, this);
}


status_t
BLooper::PostMessage(BMessage* message)
{
	return PostMessage(message, this);
}


status_t
BLooper::PostMessage(uint32 command, BHandler* handler, BHandler* replyTo)
{
	BMessage message(command);
	return PostMessage(&message, handler, replyTo);
}


status_t
BLooper::PostMessage(BMessage* message, BHandler* handler, BHandler* replyTo)
{
	if (message == NULL)
		return B_BAD_VALUE;
	int32 token = B_PREFERRED_TOKEN;
	if (handler != NULL) {
		// A handler of another looper, or of none, is refused. Only the token travels with the
		// message, so a handler that leaves before delivery is noticed by _Dispatch and not
		// reached through a stale pointer.
		if (PortRegistry::Default().LooperOfHandler(handler->Token()) != this)
			return B_MISMATCHED_VALUES;
		token = handler->Token();
	}
	BMessenger target;
	target.SetTo(Team(), Port(), token);

	BMessage* copy = new (std::nothrow) BMessage(*message);
	if (copy == NULL)
		return B_NO_MEMORY;
	MessagePrivate delivery(copy);
	delivery.ClearDelivery();
	delivery.SetReplyTo(
		replyTo != NULL ? BMessenger(replyTo) : be_app_messenger);
	return BPrivate::deliver_message(copy, target, B_INFINITE_TIMEOUT);
}


void
BLooper::DispatchMessage(BMessage* message, BHandler* handler)
{
	if (message == NULL || handler == NULL)
		return;
	// Sent to any other handler, B_QUIT_REQUESTED is an ordinary message. The answer goes out
	// before Quit, because Quit deletes the looper at once when no loop is running.
	if (message->what == B_QUIT_REQUESTED && handler == this) {
		bool quit = QuitRequested();
		LooperPrivate::AnswerQuitRequest(message, quit);
		if (quit)
			Quit();
		return;
	}
	handler->MessageReceived(message);
}


void
BLooper::MessageReceived(BMessage* message)
{
	BHandler::MessageReceived(message);
}


BMessage*
BLooper::CurrentMessage() const
{
	return fData->current;
}


BMessage*
BLooper::DetachCurrentMessage()
{
	BMessage* message = fData->current;
	fData->current = NULL;
	return message;
}


bool
BLooper::IsMessageWaiting() const
{
	return !fData->core->port->IsEmpty();
}


void
BLooper::AddHandler(BHandler* handler)
{
	if (handler == NULL || handler->Looper() != NULL)
		return;
	fData->handlers.push_back(handler);
	handler->_SetLooper(this);
}


bool
BLooper::RemoveHandler(BHandler* handler)
{
	if (handler == NULL || handler == this || handler->Looper() != this)
		return false;
	auto& handlers = fData->handlers;
	handlers.erase(std::remove(handlers.begin(), handlers.end(), handler),
		handlers.end());
	if (fData->preferred == handler)
		fData->preferred = NULL;
	handler->_SetLooper(NULL);
	return true;
}


void
BLooper::_RemoveHandlers(const std::vector<BHandler*>& handlers)
{
	// Sorted, not hashed: a closing window of many views removes them all
	// at once, and one allocation holds them.
	std::vector<BHandler*> gone;
	gone.reserve(handlers.size());
	for (BHandler* handler : handlers) {
		if (handler != NULL && handler != this && handler->Looper() == this)
			gone.push_back(handler);
	}
	std::sort(gone.begin(), gone.end());
	gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
	auto isGone = [&gone](BHandler* handler) {
		return std::binary_search(gone.begin(), gone.end(), handler);
	};
	auto& list = fData->handlers;
	list.erase(std::remove_if(list.begin(), list.end(), isGone), list.end());
	if (isGone(fData->preferred))
		fData->preferred = NULL;
	for (BHandler* handler : gone)
		handler->_SetLooper(NULL);
}


int32
BLooper::CountHandlers() const
{
	return (int32)fData->handlers.size();
}


BHandler*
BLooper::HandlerAt(int32 index) const
{
	if (index < 0 || index >= CountHandlers())
		return NULL;
	return fData->handlers[index];
}


int32
BLooper::IndexOf(BHandler* handler) const
{
	const auto& handlers = fData->handlers;
	auto found = std::find(handlers.begin(), handlers.end(), handler);
	return found == handlers.end() ? -1 : (int32)(found - handlers.begin());
}


BHandler*
BLooper::PreferredHandler() const
{
	return fData->preferred;
}


void
BLooper::SetPreferredHandler(BHandler* handler)
{
	// Accepts NULL, which makes the looper the default target again, or a handler of this looper;
	// anything else is silently ignored.
	if (handler != NULL && handler->Looper() != this)
		return;
	fData->preferred = handler;
}


thread_id
BLooper::Run()
{
	std::shared_ptr<LooperCore> core = fData->core;
	if (core->running.exchange(true))
		return B_BAD_THREAD_STATE;

	std::promise<thread_id> started;
	std::future<thread_id> threadID = started.get_future();
	std::string name = Name() != NULL ? Name() : "looper";
	try {
		std::thread([this, core, &started, name]() NO_THREAD_SAFETY_ANALYSIS {
			core->thread = find_thread(NULL);
			pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
			started.set_value(core->thread);
			LooperPrivate::Loop(this);
			// Deleted already only if someone deleted a running looper
			// instead of quitting it; never twice.
			if (!core->dead)
				delete this;
			else
				core->lock.UnlockAll();
		}).detach();
	} catch (...) {
		core->running = false;
		return B_NO_MORE_THREADS;
	}
	thread_id thread = threadID.get();
	// The lock the constructor took.
	Unlock();
	return thread;
}


// From the looper's own thread the loop ends after the message at hand and
// deletes the looper; from another thread this waits until it is deleted.
// (The looper lock goes from one call to another, as the kits define it;
// the compiler does not follow it there.)
void
BLooper::Quit() NO_THREAD_SAFETY_ANALYSIS
{
	std::shared_ptr<LooperCore> core = fData->core;
	if (!core->lock.IsOwnedByCaller())
		Lock();
	if (!core->running) {
		delete this;
		return;
	}
	core->quitting = true;
	if (core->thread == find_thread(NULL))
		return;
	core->lock.UnlockAll();
	core->port->Wake();
	core->WaitGone();
}


bool
BLooper::QuitRequested()
{
	return true;
}


bool
BLooper::Lock()
{
	return LockWithTimeout(B_INFINITE_TIMEOUT) == B_OK;
}


// Gives back what Lock took in another call.
void
BLooper::Unlock() NO_THREAD_SAFETY_ANALYSIS
{
	fData->core->lock.Unlock();
}


bool
BLooper::IsLocked() const
{
	return fData->core->lock.IsOwnedByCaller();
}


// Returns with the lock held, for Unlock to give back.
status_t
BLooper::LockWithTimeout(bigtime_t timeout) NO_THREAD_SAFETY_ANALYSIS
{
	std::shared_ptr<LooperCore> core = fData->core;
	status_t status = core->lock.Lock(timeout);
	if (status != B_OK)
		return status == B_WOULD_BLOCK ? B_TIMED_OUT : status;
	if (core->dead) {
		core->lock.Unlock();
		return B_BAD_VALUE;
	}
	return B_OK;
}


thread_id
BLooper::Thread() const
{
	return fData->core->thread;
}


team_id
BLooper::Team() const
{
	return BPrivate::current_team();
}


BLooper*
BLooper::LooperForThread(thread_id thread)
{
	std::shared_ptr<LooperCore> core
		= PortRegistry::Default().FindLooperByThread(thread);
	return core != NULL ? core->looper : NULL;
}


thread_id
BLooper::LockingThread() const
{
	return fData->core->lock.Owner();
}


int32
BLooper::CountLocks() const
{
	return fData->core->lock.Count();
}


int32
BLooper::CountLockRequests() const
{
	return fData->core->lock.CountRequests();
}


port_id
BLooper::Port() const
{
	return fData->core->port->ID();
}


void
BLooper::DispatchMessagesDone()
{
}
