#ifndef _DRAGGER_MENU_H
#define _DRAGGER_MENU_H

#include <Messenger.h>
#include <Point.h>

namespace BPrivate {

enum {
	kMsgDraggerAbout = '_DAB',
	kMsgDraggerRemove = '_DRM'
};

// The dragger's pop-up menu: a small window titled "Replicant" at the
// pointer, with "About" and (in a shelf) "Remove replicant". A click on an
// item sends its message to the dragger; any click, Escape or losing the
// focus closes the menu.
class DraggerMenu {
public:
	static void Show(const BMessenger& dragger, BPoint screenWhere,
		bool inShelf);
};

} // namespace BPrivate

#endif
