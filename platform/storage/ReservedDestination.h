#ifndef _RESERVED_DESTINATION_H
#define _RESERVED_DESTINATION_H

#include <SupportDefs.h>

#include <sys/types.h>

#include <string>

namespace BPrivate {

// A destination that a peer named for a move and left empty (a file
// manager answering a direct save). While it is reserved, every move into
// it in this process is a no-replace rename, whatever the mover asked for:
// a file that appeared there after the peer's check is the user's own and
// survives. The reservation also tells whether a move landed there.
// Any thread; moves consult it through BEntry.
class ReservedDestination {
public:
	// folder: the destination folder's device and node; leaf: the name.
	ReservedDestination(dev_t device, ino_t folder, const char* leaf);
	~ReservedDestination();
	ReservedDestination(const ReservedDestination&) = delete;
	ReservedDestination& operator=(const ReservedDestination&) = delete;

	// An entry was moved into the destination while it was reserved.
	bool Landed() const;

	// For BEntry's moves: whether (device, folder, leaf) is reserved, and
	// that a move into it landed.
	static bool IsReserved(dev_t device, ino_t folder, const char* leaf);
	static void NoteLanded(dev_t device, ino_t folder, const char* leaf);

private:
	static ReservedDestination* _Find(dev_t device, ino_t folder,
		const char* leaf);

	dev_t fDevice;
	ino_t fFolder;
	std::string fLeaf;
	bool fLanded = false;
};

} // namespace BPrivate

#endif
