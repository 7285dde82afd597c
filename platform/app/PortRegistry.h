#ifndef _PORT_REGISTRY_H
#define _PORT_REGISTRY_H

#include "LooperCore.h"
#include "PortQueue.h"
#include "support/Mutex.h"

#include <memory>
#include <unordered_map>
#include <vector>

class BHandler;
class BLooper;

namespace BPrivate {

// Everything of this process that a messenger can address: ports by id,
// loopers by their port, handlers by token (with the looper each belongs
// to). Whatever is not found here is gone; nothing is looked up through a
// raw pointer a messenger kept.
class PortRegistry {
public:
	static PortRegistry& Default();

	// A new port with an id unique within the process, holding capacity
	// messages for ordinary writers (0: any number).
	std::shared_ptr<PortQueue> CreatePort(int32 capacity = 0);
	// Closes the port and forgets it; returns the messages still queued.
	std::deque<BMessage*> RemovePort(port_id id);
	std::shared_ptr<PortQueue> FindPort(port_id id) const;

	void AddLooper(const std::shared_ptr<LooperCore>& core);
	void SetLooperName(port_id port, const char* name);
	void RemoveLooper(port_id port);
	std::shared_ptr<LooperCore> FindLooper(port_id port) const;
	std::shared_ptr<LooperCore> FindLooperByThread(thread_id thread) const;
	std::shared_ptr<LooperCore> FindLooperByName(const char* name) const;

	int32 AddHandler(BHandler* handler);
	void RemoveHandler(int32 token);
	void SetHandlerLooper(int32 token, BLooper* looper, port_id port);
	// The handler with that token when it belongs to looper; else NULL.
	BHandler* HandlerFor(int32 token, const BLooper* looper) const;
	BLooper* LooperOfHandler(int32 token) const;
	// The port of the handler's looper, or -1.
	port_id LooperPortOfHandler(int32 token) const;

	// Locks the looper on port unless it is gone: B_BAD_PORT_ID when it is
	// unknown, B_BAD_VALUE when it was deleted while we waited. Returns with
	// it locked (*core), which the compiler does not follow.
	status_t LockLooper(port_id port, bigtime_t timeout,
		std::shared_ptr<LooperCore>* core) const;

private:
	PortRegistry() = default;

	struct HandlerEntry {
		BHandler* handler;
		BLooper* looper;
		port_id port;
	};

	mutable Mutex fMutex;
	port_id fNextPort GUARDED_BY(fMutex) = 1;
	int32 fNextToken GUARDED_BY(fMutex) = 1;
	std::unordered_map<port_id, std::shared_ptr<PortQueue>> fPorts GUARDED_BY(
		fMutex);
	std::unordered_map<port_id, std::shared_ptr<LooperCore>>
		fLoopers GUARDED_BY(fMutex);
	std::unordered_map<int32, HandlerEntry> fHandlers GUARDED_BY(fMutex);
};

} // namespace BPrivate

#endif
