#ifndef _CONDITION_VARIABLE_H
#define _CONDITION_VARIABLE_H

#include "support/MutexLocker.h"

#include <chrono>
#include <condition_variable>

namespace BPrivate {

// A condition waited for with a Mutex held through its MutexLocker: the
// mutex is given back while waiting and held again on return.
//
// A predicate reads what the mutex guards; the compiler checks it only
// when it says so itself: [this]() REQUIRES(fLock) { ... }.
class ConditionVariable {
public:
	ConditionVariable() = default;
	ConditionVariable(const ConditionVariable&) = delete;
	ConditionVariable& operator=(const ConditionVariable&) = delete;

	void NotifyOne() { fCondition.notify_one(); }
	void NotifyAll() { fCondition.notify_all(); }

	void Wait(MutexLocker& locker) { fCondition.wait(locker.fLock); }

	template <typename Predicate>
	void Wait(MutexLocker& locker, Predicate ready) NO_THREAD_SAFETY_ANALYSIS
	{
		fCondition.wait(locker.fLock, ready);
	}

	// False once the time is up.
	template <typename Rep, typename Period>
	bool WaitFor(MutexLocker& locker, std::chrono::duration<Rep, Period> time)
	{
		return fCondition.wait_for(locker.fLock, time)
			== std::cv_status::no_timeout;
	}

	// What the predicate says as the wait ends, ready or not in time.
	template <typename Rep, typename Period, typename Predicate>
	bool WaitFor(MutexLocker& locker, std::chrono::duration<Rep, Period> time,
		Predicate ready) NO_THREAD_SAFETY_ANALYSIS
	{
		return fCondition.wait_for(locker.fLock, time, ready);
	}

private:
	std::condition_variable fCondition;
};

} // namespace BPrivate

#endif
