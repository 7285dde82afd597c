#ifndef _MUTEX_LOCKER_H
#define _MUTEX_LOCKER_H

#include "support/Mutex.h"

#include <mutex>

namespace BPrivate {

class ConditionVariable;

// Holds a Mutex for its scope; it may give it back and take it again
// within (Unlock, Lock), and a ConditionVariable waits on it.
class SCOPED_CAPABILITY MutexLocker {
public:
	explicit MutexLocker(Mutex& mutex) ACQUIRE(mutex) :
		fLock(mutex.fMutex)
	{
	}
	~MutexLocker() RELEASE() {}
	MutexLocker(const MutexLocker&) = delete;
	MutexLocker& operator=(const MutexLocker&) = delete;

	void Unlock() RELEASE() { fLock.unlock(); }
	void Lock() ACQUIRE() { fLock.lock(); }

private:
	friend class ConditionVariable;

	std::unique_lock<std::mutex> fLock;
};

} // namespace BPrivate

#endif
