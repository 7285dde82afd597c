#ifndef _MUTEX_H
#define _MUTEX_H

#include "support/ThreadSafety.h"

#include <mutex>

namespace BPrivate {

class MutexLocker;

// A plain mutex the compiler knows as a lock: fields name it in
// GUARDED_BY, functions in REQUIRES. Taken through a MutexLocker.
class CAPABILITY("mutex") Mutex {
public:
	Mutex() = default;
	Mutex(const Mutex&) = delete;
	Mutex& operator=(const Mutex&) = delete;

	void Lock() ACQUIRE() { fMutex.lock(); }
	void Unlock() RELEASE() { fMutex.unlock(); }

private:
	friend class MutexLocker;

	std::mutex fMutex;
};

} // namespace BPrivate

#endif
