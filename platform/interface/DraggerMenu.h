#ifndef _DRAGGER_MENU_H
#define _DRAGGER_MENU_H

#include <Messenger.h>
#include <Point.h>

#include "support/PrivateMessages.h"

namespace BPrivate {

// The dragger's pop-up menu at the pointer, with "About" and (in a shelf)
// "Remove replicant"; the chosen item's message goes to the dragger.
class DraggerMenu {
public:
	static void Show(const BMessenger& dragger, BPoint screenWhere,
		bool inShelf);
};

} // namespace BPrivate

#endif
