#ifndef _SHELF_PRIVATE_H
#define _SHELF_PRIVATE_H

#include <OS.h>
#include <Shelf.h>

#include <string>

namespace BPrivate {

class ShelfPrivate {
public:
	// What became of the file the shelf was given: B_OK when it keeps it,
	// B_BUSY when another shelf holds it (*holder: that shelf's team, or -1
	// when unknown), another error when the file cannot be used, B_NO_INIT
	// when it was given none.
	static status_t FileStatus(const BShelf* shelf, team_id* holder = NULL);

	// Why a save failed, in the user's words ("the disk is full").
	static std::string Reason(status_t status);
};

} // namespace BPrivate

#endif
