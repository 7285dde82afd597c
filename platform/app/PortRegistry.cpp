/*
 * Maps numbers to live objects, with one mutex over three tables: ports, loopers and handlers.
 * Ports and looper cores go out as shared pointers, so one already found outlives its removal from
 * the table. Handlers are raw pointers, and HandlerFor gives one out only for the looper it is
 * registered with. Closing a queue and waiting for a looper's lock happen with fMutex released, so
 * neither holds up other lookups.
 */
#include "PortRegistry.h"

#include <Handler.h>
#include <Looper.h>

#include "support/MutexLocker.h"


namespace BPrivate {

namespace {

int32
next_id(int32 id)
{
	// Ids run from 1 to INT32_MAX: 5 gives 6 and INT32_MAX gives 1. Comparing before adding avoids
	// signed overflow.
	return id >= INT32_MAX || id < 1 ? 1 : id + 1;
}

} // namespace


PortRegistry&
PortRegistry::Default()
{
	// Never destroyed: looper threads and the port reader may still run
	// while the process exits.
	static PortRegistry* registry = new PortRegistry;
	return *registry;
}


std::shared_ptr<PortQueue>
PortRegistry::CreatePort(int32 capacity)
{
	MutexLocker guard(fMutex);
	// Ids go round after INT32_MAX; one still in use is skipped.
	while (fPorts.count(fNextPort) != 0)
		fNextPort = next_id(fNextPort);
	auto port = std::make_shared<PortQueue>(fNextPort, capacity);
	// Moving on at once keeps a removed port's id out of use until the numbers come round, so a
	// stale id does not soon reach a new port.
	fNextPort = next_id(fNextPort);
	fPorts[port->ID()] = port;
	return port;
}


std::deque<BMessage*>
PortRegistry::RemovePort(port_id id)
{
	std::shared_ptr<PortQueue> port;
	{
		MutexLocker guard(fMutex);
		auto found = fPorts.find(id);
		if (found == fPorts.end())
			return {};
		// Once erased, the port cannot be found by id; a writer that still holds the pointer gets
		// B_BAD_PORT_ID from Push after Close.
		port = found->second;
		fPorts.erase(found);
	}
	return port->Close();
}


std::shared_ptr<PortQueue>
PortRegistry::FindPort(port_id id) const
{
	MutexLocker guard(fMutex);
	auto found = fPorts.find(id);
	return found == fPorts.end() ? NULL : found->second;
}


void
PortRegistry::AddLooper(const std::shared_ptr<LooperCore>& core)
{
	MutexLocker guard(fMutex);
	fLoopers[core->port->ID()] = core;
}


void
PortRegistry::SetLooperName(port_id port, const char* name)
{
	// The name is written under fMutex because FindLooperByName compares it under the same mutex.
	MutexLocker guard(fMutex);
	auto found = fLoopers.find(port);
	if (found != fLoopers.end())
		found->second->name = name != NULL ? name : "";
}


void
PortRegistry::RemoveLooper(port_id port)
{
	MutexLocker guard(fMutex);
	fLoopers.erase(port);
}


std::shared_ptr<LooperCore>
PortRegistry::FindLooper(port_id port) const
{
	MutexLocker guard(fMutex);
	auto found = fLoopers.find(port);
	return found == fLoopers.end() ? NULL : found->second;
}


std::shared_ptr<LooperCore>
PortRegistry::FindLooperByThread(thread_id thread) const
{
	MutexLocker guard(fMutex);
	for (const auto& entry : fLoopers) {
		if (entry.second->thread == thread && !entry.second->dead)
			return entry.second;
	}
	return NULL;
}


std::shared_ptr<LooperCore>
PortRegistry::FindLooperByName(const char* name) const
{
	MutexLocker guard(fMutex);
	// The map has no set order, so when two loopers share a name either may be returned.
	for (const auto& entry : fLoopers) {
		const LooperCore& core = *entry.second;
		if (!core.dead && core.thread >= 0 && core.name == name)
			return entry.second;
	}
	return NULL;
}


int32
PortRegistry::AddHandler(BHandler* handler)
{
	MutexLocker guard(fMutex);
	while (fHandlers.count(fNextToken) != 0)
		fNextToken = next_id(fNextToken);
	int32 token = fNextToken;
	fNextToken = next_id(fNextToken);
	// Without a looper the handler is not yet reachable through HandlerFor; SetHandlerLooper makes
	// it so.
	fHandlers[token] = HandlerEntry{handler, NULL, -1};
	return token;
}


void
PortRegistry::RemoveHandler(int32 token)
{
	MutexLocker guard(fMutex);
	fHandlers.erase(token);
}


void
PortRegistry::SetHandlerLooper(int32 token, BLooper* looper, port_id port)
{
	MutexLocker guard(fMutex);
	auto found = fHandlers.find(token);
	if (found != fHandlers.end()) {
		found->second.looper = looper;
		found->second.port = looper != NULL ? port : -1;
	}
}


BHandler*
PortRegistry::HandlerFor(int32 token, const BLooper* looper) const
{
	MutexLocker guard(fMutex);
	auto found = fHandlers.find(token);
	// The test for a NULL looper matters: a handler without a looper also stores NULL and would
	// otherwise match.
	if (found == fHandlers.end() || looper == NULL
		|| found->second.looper != looper)
		return NULL;
	return found->second.handler;
}


BLooper*
PortRegistry::LooperOfHandler(int32 token) const
{
	MutexLocker guard(fMutex);
	auto found = fHandlers.find(token);
	return found == fHandlers.end() ? NULL : found->second.looper;
}


port_id
PortRegistry::LooperPortOfHandler(int32 token) const
{
	MutexLocker guard(fMutex);
	auto found = fHandlers.find(token);
	return found == fHandlers.end() ? -1 : found->second.port;
}


status_t
PortRegistry::LockLooper(port_id port, bigtime_t timeout,
	std::shared_ptr<LooperCore>* coreOut) const NO_THREAD_SAFETY_ANALYSIS
{
	// The shared pointer keeps the core and its lock alive during the wait, even if RemoveLooper
	// runs meanwhile.
	std::shared_ptr<LooperCore> core = FindLooper(port);
	if (core == NULL)
		return B_BAD_PORT_ID;
	status_t status = core->lock.Lock(timeout);
	if (status != B_OK)
		return status;
	// The looper may have died during the wait, so this is tested with the lock held. The caller
	// gets no core here, so the lock is given back first.
	if (core->dead) {
		core->lock.Unlock();
		return B_BAD_VALUE;
	}
	*coreOut = core;
	return B_OK;
}

} // namespace BPrivate
