#ifndef _STATABLE_H
#define _STATABLE_H

#include <SupportDefs.h>

#include <sys/stat.h>
#include <time.h>

struct node_ref;

// What entries and nodes tell about the node they stand for.
class BStatable {
public:
	virtual ~BStatable();

	virtual status_t GetStat(struct stat* st) const = 0;

	bool IsFile() const;
	bool IsDirectory() const;
	bool IsSymLink() const;

	status_t GetNodeRef(node_ref* ref) const;
	status_t GetSize(off_t* size) const;
	status_t GetModificationTime(time_t* mtime) const;

private:
	// The node's identity and kind: GetStat's, unless the object knows
	// them for good (a node that is open stays the same node).
	virtual status_t _GetIdentity(node_ref* ref, mode_t* mode) const;
};

#endif
