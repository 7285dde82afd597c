#include "interface/ViewPool.h"

#include "support/MutexLocker.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VIEW_POOL_PLAIN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIEW_POOL_PLAIN_HEAP 1
#endif
#endif

namespace BPrivate {

namespace {

const size_t kGranule = 16;
// Larger blocks come from the heap as they are.
const size_t kLargestPooled = 1024;
// Below the heap's threshold for mapping memory of its own: slabs stay in
// the heap, where its statistics count them.
const size_t kSlabSize = 60 * 1024;

struct FreeBlock {
	FreeBlock* next;
};

struct SizeClass {
	FreeBlock* freed = NULL;
	char* next = NULL;
	char* end = NULL;
};

class Pool {
public:
	void* Allocate(size_t size)
	{
		MutexLocker locker(fLock);
		SizeClass& sizeClass = fClasses[_Class(size)];
		size_t blockSize = (_Class(size) + 1) * kGranule;
		fInUse += blockSize;
		if (FreeBlock* block = sizeClass.freed) {
			sizeClass.freed = block->next;
			return block;
		}
		if (sizeClass.next == NULL
			|| sizeClass.end - sizeClass.next < (ptrdiff_t)blockSize) {
			char* slab = static_cast<char*>(::operator new(kSlabSize));
			fSlabs.push_back(slab);
			sizeClass.next = slab;
			sizeClass.end = slab + kSlabSize;
		}
		void* block = sizeClass.next;
		sizeClass.next += blockSize;
		return block;
	}

	void Free(void* block, size_t size)
	{
		MutexLocker locker(fLock);
		fInUse -= (_Class(size) + 1) * kGranule;
		SizeClass& sizeClass = fClasses[_Class(size)];
		FreeBlock* freed = static_cast<FreeBlock*>(block);
		freed->next = sizeClass.freed;
		sizeClass.freed = freed;
	}

	void GetUsage(size_t* inUse, size_t* slabs)
	{
		MutexLocker locker(fLock);
		*inUse = fInUse;
		*slabs = fSlabs.size() * kSlabSize;
	}

private:
	static size_t _Class(size_t size)
	{
		return size == 0 ? 0 : (size - 1) / kGranule;
	}

	Mutex fLock;
	SizeClass fClasses[kLargestPooled / kGranule] GUARDED_BY(fLock);
	// Kept for the life of the process: views may be freed at its very end.
	std::vector<char*> fSlabs GUARDED_BY(fLock);
	size_t fInUse GUARDED_BY(fLock) = 0;
};

Pool&
pool()
{
	// Never destroyed: views of static objects are freed after exit.
	static Pool* sPool = new Pool;
	return *sPool;
}

} // namespace


void*
ViewPool::Allocate(size_t size)
{
#ifndef VIEW_POOL_PLAIN_HEAP
	if (size <= kLargestPooled)
		return pool().Allocate(size);
#endif
	return ::operator new(size);
}


void
ViewPool::GetUsage(size_t* inUse, size_t* slabs)
{
	*inUse = 0;
	*slabs = 0;
#ifndef VIEW_POOL_PLAIN_HEAP
	pool().GetUsage(inUse, slabs);
#endif
}


void
ViewPool::Free(void* block, size_t size)
{
	if (block == NULL)
		return;
#ifndef VIEW_POOL_PLAIN_HEAP
	if (size <= kLargestPooled) {
		pool().Free(block, size);
		return;
	}
#endif
	::operator delete(block);
}

} // namespace BPrivate
