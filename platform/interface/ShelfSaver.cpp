/*
 * Writes a shelf's content to its file, on a background thread or on the caller's. SaveLater
 * leaves at most one request waiting under fLock; _Run takes it, writes it and reports the status
 * to the request's messenger. SaveNow waits until nothing is queued or being written and then
 * writes by itself, and both ways end in Write.
 */
#include "interface/ShelfSaver.h"

#include "app/Delivery.h"

#include "storage/StorageUtils.h"
#include "support/MutexLocker.h"

#include <pthread.h>
#include <vector>

namespace BPrivate {

ShelfSaver::ShelfSaver()
{
}

ShelfSaver::~ShelfSaver()
{
	{
		MutexLocker guard(fLock);
		fQuitting = true;
	}
	fChanged.NotifyAll();
	if (fThread.joinable())
		fThread.join();
}

void
ShelfSaver::SaveLater(const std::string& path, ShelfContent content,
	int64 generation, const BMessenger& notify)
{
	MutexLocker guard(fLock);
	if (!fQueue.empty()) {
		// Its result would be stale before it is known.
		fQueue.pop_back();
	}
	fQueue.push_back(Request{path, std::move(content), generation, notify});
	if (!fThread.joinable())
		fThread = std::thread(&ShelfSaver::_Run, this);
	fChanged.NotifyAll();
}

status_t
ShelfSaver::SaveNow(const std::string& path, const ShelfContent& content)
{
	{
		MutexLocker guard(fLock);
		// An empty queue is not enough: _Run takes a request off before writing it, and that older
		// content could then land on top of this one.
		fChanged.Wait(guard,
			[this]() REQUIRES(fLock) { return fQueue.empty() && !fWriting; });
	}
	return Write(path, content);
}

status_t
ShelfSaver::Write(const std::string& path, const ShelfContent& content)
{
	BMessage shelf(kShelfFormat);
	for (const std::shared_ptr<const BMessage>& archive : content) {
		status_t status = shelf.AddMessage("replicant", archive.get());
		if (status != B_OK)
			return status;
	}
	ssize_t size = shelf.FlattenedSize();
	if (size < 0)
		return (status_t)size;
	std::vector<char> buffer(size);
	status_t status = shelf.Flatten(buffer.data(), size);
	if (status != B_OK)
		return status;
	return replace_file(path, buffer.data(), buffer.size());
}

void
ShelfSaver::_Run()
{
	pthread_setname_np(pthread_self(), "shelf saver");
	MutexLocker guard(fLock);
	for (;;) {
		fChanged.Wait(guard,
			[this]() REQUIRES(fLock) { return !fQueue.empty() || fQuitting; });
		if (fQueue.empty())
			return;
		Request request = std::move(fQueue.front());
		fQueue.pop_front();
		fWriting = true;
		// The disk work runs unlocked, so SaveLater can queue meanwhile. fWriting was set under
		// the lock, so SaveNow goes on waiting.
		guard.Unlock();

		status_t status = Write(request.path, request.content);
		BMessage saved(kMsgShelfSaved);
		saved.AddInt32("status", status);
		// The number comes back as it was given, so the receiver can match the status to the
		// content it asked to save.
		saved.AddInt64("generation", request.generation);
		// The window may be joining this thread: never wait on its queue.
		send_input(saved, request.notify);

		guard.Lock();
		fWriting = false;
		fChanged.NotifyAll();
	}
}

} // namespace BPrivate
