#ifndef _SHELF_FILE_LOCK_H
#define _SHELF_FILE_LOCK_H

#include <OS.h>
#include <SupportDefs.h>

#include "storage/StorageUtils.h"

#include <string>

namespace BPrivate {

// One shelf per shelf file: an exclusive flock on "<file>.lock", held as
// long as the shelf keeps the file (the kernel lets it go when the process
// ends, however it ends). The holder writes its team (process id) into the
// lock file, so that another program can address it.
class ShelfFileLock {
public:
	// B_OK and the lock held, or B_BUSY when another shelf holds it
	// (*holder: its team, or -1 if it has not written it yet).
	status_t Acquire(const std::string& shelfPath, team_id* holder = NULL);
	void Release();
	bool IsHeld() const { return fFile.IsValid(); }

	// The team holding the lock of shelfPath, or -1 when nobody does. Waits
	// up to timeout for a holder that has the lock but has not yet written
	// its team.
	static team_id Holder(const std::string& shelfPath,
		bigtime_t timeout = 2000000);

	static std::string LockPath(const std::string& shelfPath);

private:
	FileDescriptor fFile;
};

} // namespace BPrivate

#endif
