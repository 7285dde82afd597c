#ifndef _VIEW_POOL_H
#define _VIEW_POOL_H

#include <cstddef>

namespace BPrivate {

// Where views and their platform state live: blocks of one size class side
// by side in slabs that are kept for reuse. The rows of a long list are
// then packed together in the order they were made, so that a walk over
// them reads memory in order, and freeing a window's thousands of views
// costs a push on a list each, not the allocator's merging of chunks.
// Any thread may allocate and free (one lock, a leaf). Builds with
// AddressSanitizer use the plain heap, so that it sees every block.
class ViewPool {
public:
	static void* Allocate(size_t size);
	static void Free(void* block, size_t size);

	// The bytes handed out and not freed, and those taken from the heap for
	// slabs: what views take is the heap's count less the slabs plus what
	// is handed out.
	static void GetUsage(size_t* inUse, size_t* slabs);
};

// For what views keep by the row (the lists of their children), so that it
// lies and is freed with them.
template <typename T>
class ViewPoolAllocator {
public:
	typedef T value_type;

	ViewPoolAllocator() = default;
	template <typename U>
	ViewPoolAllocator(const ViewPoolAllocator<U>&)
	{
	}

	T* allocate(size_t count)
	{
		return static_cast<T*>(ViewPool::Allocate(count * sizeof(T)));
	}
	void deallocate(T* block, size_t count)
	{
		ViewPool::Free(block, count * sizeof(T));
	}

	template <typename U>
	bool operator==(const ViewPoolAllocator<U>&) const
	{
		return true;
	}
	template <typename U>
	bool operator!=(const ViewPoolAllocator<U>&) const
	{
		return false;
	}
};

} // namespace BPrivate

#endif
