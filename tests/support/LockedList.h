#ifndef _LOCKED_LIST_H
#define _LOCKED_LIST_H

#include <functional>
#include <mutex>
#include <vector>

// What a test's stand-in records on one thread (a window's) and the test
// reads on its own, in the order it was added.
template <typename T>
class LockedList {
public:
	void Add(const T& item)
	{
		std::lock_guard<std::mutex> locker(fLock);
		fItems.push_back(item);
	}

	std::vector<T> Items() const
	{
		std::lock_guard<std::mutex> locker(fLock);
		return fItems;
	}

	// The items for which matches holds.
	std::vector<T> Where(const std::function<bool(const T&)>& matches) const
	{
		std::lock_guard<std::mutex> locker(fLock);
		std::vector<T> result;
		for (const T& item : fItems) {
			if (matches(item))
				result.push_back(item);
		}
		return result;
	}

private:
	mutable std::mutex fLock;
	std::vector<T> fItems;
};

#endif
