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

	// What went wrong with the file as it was read (and what became of
	// it), in words for the user; empty when nothing did.
	static std::string Problem(const BShelf* shelf);

	// Why a save failed, in the user's words ("the disk is full").
	static std::string Reason(status_t status);
};

} // namespace BPrivate

#endif
