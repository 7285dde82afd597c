#ifndef _SHELF_SAVER_H
#define _SHELF_SAVER_H

#include <Message.h>
#include <Messenger.h>
#include <Shelf.h>
#include <SupportDefs.h>

#include "support/ConditionVariable.h"
#include "support/PrivateMessages.h"

#include <deque>
#include <memory>
#include <string>
#include <thread>

namespace BPrivate {

// The shelf file's message.
const uint32 kShelfFormat = 'SHLF';

// After writing a file asked for with SaveLater the saver sends the shelf
// kMsgShelfSaved (support/PrivateMessages.h).

// Writes a shelf's file on a thread of its own, so that a change never
// waits on the window's thread for the disk (putting the archives
// together, flattening, writing, syncing).
// Files are written in the order asked; a request still waiting when a
// newer one comes is dropped for it, since only the newest content counts.
// The thread starts with the first request and ends with the object.
class ShelfSaver {
public:
	ShelfSaver();
	// Writes what is still asked for, then ends the thread.
	~ShelfSaver();

	void SaveLater(const std::string& path, ShelfContent content,
		int64 generation, const BMessenger& notify);
	// Waits for the earlier requests, then writes on the calling thread.
	status_t SaveNow(const std::string& path, const ShelfContent& content);

	// Replaces the file at path, atomically, with one flattened message:
	// what 'SHLF', one "replicant" message for each archive of content.
	static status_t Write(const std::string& path, const ShelfContent& content);

private:
	struct Request {
		std::string path;
		ShelfContent content;
		int64 generation;
		BMessenger notify;
	};

	void _Run();

	Mutex fLock;
	ConditionVariable fChanged;
	std::deque<Request> fQueue GUARDED_BY(fLock);
	bool fWriting GUARDED_BY(fLock) = false;
	bool fQuitting GUARDED_BY(fLock) = false;
	std::thread fThread;
};

} // namespace BPrivate

#endif
